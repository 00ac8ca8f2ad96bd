/*
 * Turns a packed catalogue object file into one frame of mesh builders and hands out scaled,
 * turned copies of those meshes. ReadObjectBody splits the inflated bytes into pictures, meshes,
 * size, info and outline lines. Meshes are built in file order, and the pictures before each mesh
 * are registered first, so a mesh's texture names resolve only against those pictures. ObjectBox_
 * grows over the mesh boxes and is what ScaleFactors measures against for both clone methods.
 */
#include "controls/project/WorldObject.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "controls/project/CataloguePaths.h"
#include "controls/project/InflateCaps.h"
#include "controls/project/WorkingFiles.h"
#include "controls/services/Mod_Global.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/text/Strings.h"
#include "platform/win/Clock.h"

namespace kevor {

using rm::FAILED;
using rm::SUCCEEDED;

namespace {

constexpr float kPi = 3.1415927f;

// "yymmddhhnnss-": the time stamp in the names of one load's texture copies.
std::string LoadStamp() {
  win::SYSTEMTIME t;
  win::GetLocalTime(&t);
  char buf[32];
  // Each field has two digits, with the year taken mod 100, so every copy from one load shares
  // this prefix.
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d-", t.wYear % 100, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return buf;
}

std::string Number5(int32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05d", n);
  return buf;
}

void DeleteUnpackFiles(const std::string& unpack) {
  for (const auto& e : winfs::ListFolder(unpack)) {
    if (e.folder) continue;
    const std::string upper = text::UCase(e.name);
    // The names are upper-cased first, so these kinds match in any case; folders and other files
    // stay.
    const bool known = upper == "1.~" || upper == "2.~" || upper.ends_with(".BMP") || upper.ends_with(".DMO") ||
                       upper.ends_with(".X");
    if (known) winfs::Kill(unpack + "\\" + e.name);
  }
}

std::string Native(const std::string& winPath) { return winfs::Resolve(winPath).string(); }

}  // namespace

WorldObject::WorldObject() {
  Clear();
  rm::Direct3DRMCreate(D3DRM_);
}

WorldObject::~WorldObject() { Clear(); }

void WorldObject::Clear() {
  ObjectFrame_.reset();
  AppData_ = 0;
  Name_.clear();
}

std::string WorldObject::WorkFolder() const {
  return WorkFolder_.empty() ? Mod_Global::AddBackslash(Mod_Global::AppPath) + "KV3DTMP" : WorkFolder_;
}

void WorldObject::GetMLinie(int32_t nIndex, int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2) const {
  // nIndex 1 reads MLinie_[0], and the bound check keeps the vector index in range.
  if (nIndex < 1 || nIndex > MLinieCount()) return;
  const OutlineLine& l = MLinie_[static_cast<size_t>(nIndex - 1)];
  X1 = l.X1;
  Y1 = l.Y1;
  X2 = l.X2;
  Y2 = l.Y2;
}

bool WorldObject::OriginalSizeUsable() const {
  for (float v : {OriginalSizeX(), OriginalSizeY(), OriginalSizeZ()})
    if (!std::isfinite(v) || v <= 0) return false;
  return true;
}

void WorldObject::Load(const std::string& FileName, int32_t& XCounter) {
  LoadFrom(Native(FileName), FileName, XCounter);
}

// The opened file is read through its descriptor's name, so nothing can
// swap it for a link in between.
void WorldObject::Load(const std::string& FileName, int32_t& XCounter, const winfs::Beneath& from) {
  const int fd = winfs::OpenBeneath(from, O_RDONLY);
  // When OpenBeneath fails, the input is empty, so LoadFrom skips inflation and adds no meshes but
  // still sets File_. The descriptor is closed only after LoadFrom returns, because the /proc path
  // works only while it is open.
  LoadFrom(fd >= 0 ? "/proc/self/fd/" + std::to_string(fd) : std::string(), FileName, XCounter);
  if (fd >= 0) ::close(fd);
}

void WorldObject::LoadFrom(const std::string& input, const std::string& FileName, int32_t& XCounter) {
  std::shared_ptr<rm::Direct3DRMMaterial> material;
  if (D3DRM_ && SUCCEEDED(D3DRM_->CreateMaterial(0.15f, material))) {
    material->SetAmbient(0.5f, 0.5f, 0.5f);
    material->SetEmissive(0.1f, 0.1f, 0.1f);
    material->SetSpecular(0.04f, 0.04f, 0.04f);
    material->SetPower(0.1f);
  }
  // The box starts inverted, with min far above max, so the first mesh box widened into it sets
  // both ends.
  ObjectBox_ = {{100000, 100000, 100000}, {-100000, -100000, -100000}};
  const std::string stamp = LoadStamp();

  const std::string work = WorkFolder();
  WorkingFiles files(work);
  // The pictures stay in memory: the meshes take them by name from there, so
  // no unpack folder is written. One left behind by an earlier run goes.
  const std::string unpack = work + "\\DMOTMP";
  // Only a folder named exactly DMOTMP is cleared, and only of the file kinds that
  // DeleteUnpackFiles knows, before it is removed.
  if (files.HasFolder("DMOTMP")) {
    DeleteUnpackFiles(unpack);
    winfs::RmDir(unpack);
  }

  if (!ObjectFrame_ && D3DRM_) D3DRM_->CreateFrame(nullptr, ObjectFrame_);
  MLinie_.clear();

  std::optional<zlibocx::ByteBuffer> body;
  // With no zip control or an empty input, body stays empty, so no meshes are added, but File_ is
  // still set below.
  if (auto zip = Mod_Global::ZipControl; zip && !input.empty()) body = InflateCappedToMemory(*zip, input, ObjectInflateCap());
  if (body) {
    const ObjectContents contents = ReadObjectBody(body->bytes());

    // Pictures count as the chain reaches them, so a mesh sees only the
    // pictures that stand before it.
    std::vector<Picture> pictures;  // one per kind-2 chunk; unnamed ones with an empty name
    // written counts the pictures already registered and persists across calls, so each picture is
    // handled once and a smaller n does nothing.
    size_t written = 0;
    auto writePicturesUpTo = [&](size_t n) {
      for (; written < n && written < contents.Pictures.size(); ++written) {
        const ObjectPicture& p = contents.Pictures[written];
        // XCounter rises for every picture, named or not, so copy names stay distinct across loads
        // that share the counter.
        ++XCounter;
        Picture entry;
        const std::string copy = stamp + Number5(XCounter) + ".BMP";
        entry.copyPath = work + "\\" + copy;
        entry.bytes = p.Bytes;
        if (p.Name) {
          const std::string name = text::Trim(*p.Name);
          // The name as the file system takes it ends at a NUL; the .x
          // references compare against the whole name.
          const std::string fileName = name.substr(0, name.find('\0'));
          if (IsWorkingFileName(fileName)) {
            entry.fileName = fileName;
            // unpackName is set only when the copy was written, so ApplyFaceTexture matches only
            // pictures that have a copy in the working folder.
            if (files.Write(copy, p.Bytes)) entry.unpackName = name;
          }
        }
        // Every picture is pushed, even an unnamed or refused one, so the indices here match
        // contents.Pictures and PicturesBefore.
        pictures.push_back(std::move(entry));
      }
    };

    for (const ObjectMesh& m : contents.Meshes) {
      writePicturesUpTo(m.PicturesBefore);
      std::shared_ptr<rm::Direct3DRMMeshBuilder> mesh;
      if (!D3DRM_ || FAILED(D3DRM_->CreateMeshBuilder(mesh))) continue;
      // A name the .x file gives is the latest picture of that name so far.
      const size_t before = pictures.size();
      mesh->LoadFromMemory(m.Bytes, [&](std::string_view name) -> std::shared_ptr<const rm::TextureImage> {
        for (size_t i = before; i-- > 0;)
          if (!pictures[i].fileName.empty() && winfs::SameName(pictures[i].fileName, name)) return Image(pictures[i]);
        return nullptr;
      });
      mesh->SetPerspective(true);
      ApplyFaceTexture(*mesh, pictures, m.PicturesBefore, material);
      mesh->SetName(Mod_Global::LanguageCode == 1 ? "3D-Object" : "3D-Objekt");
      mesh->SetAppData(-2);
      if (ObjectFrame_) ObjectFrame_->AddVisual(mesh);
      rm::D3DRMBOX b;
      if (SUCCEEDED(mesh->GetBox(b))) rm::Widen(ObjectBox_, b);
    }
    writePicturesUpTo(contents.Pictures.size());  // pictures behind the last mesh still count
    if (contents.Size) Size_ = *contents.Size;
    if (contents.Info) Info_ = contents.Info;
    MLinie_ = contents.Lines;
  }
  File_ = FileName;
}

std::shared_ptr<const rm::TextureImage> WorldObject::Image(Picture& p) {
  // The image is decoded on first use and cached. A failed decode returns null and is not cached,
  // so it is tried again next time.
  if (!p.image) {
    auto image = std::make_shared<rm::TextureImage>();
    if (!rm::DecodeBmp(p.bytes, *image)) return nullptr;
    p.image = std::move(image);
  }
  return p.image;
}

void WorldObject::ApplyFaceTexture(rm::Direct3DRMMeshBuilder& mesh, std::vector<Picture>& pictures, size_t usable,
                                   const std::shared_ptr<rm::Direct3DRMMaterial>& material) {
  if (mesh.GetFaceCount() < 1) return;
  std::shared_ptr<rm::Direct3DRMFace> face;
  std::shared_ptr<rm::Direct3DRMTexture> texture;
  if (FAILED(mesh.GetFace(0, face)) || FAILED(face->GetTexture(texture)) || !texture) return;
  // The name is cut to 255 characters, then at the first NUL, and then trimmed before it is
  // compared with each unpackName.
  std::string name = texture->GetName().substr(0, 255);
  name = text::Trim(name.substr(0, name.find('\0')));
  // Only pictures before this mesh are checked, and each match sets the texture again, so the last
  // matching copy stays.
  for (size_t i = 0; i < usable && i < pictures.size(); ++i) {
    Picture& p = pictures[i];
    if (p.unpackName.empty() || !winfs::SameName(p.unpackName, name)) continue;
    // The texture of the copy, from the bytes just written to it.
    if (auto image = Image(p)) {
      auto copy = std::make_shared<rm::Direct3DRMTexture>(std::move(image));
      copy->SetName(Native(p.copyPath));
      mesh.SetTexture(copy);
      mesh.SetMaterial(material);
    }
  }
}

rm::D3DVECTOR WorldObject::ScaleFactors(const rm::D3DRMBOX& BBox) const {
  // For example, an object 2 wide fitted into a BBox 4 wide gives a factor of 2. An axis with zero
  // extent gives 1 instead of a division by zero.
  auto factor = [](float wanted, float extent) { return extent == 0 ? 1.0f : wanted / extent; };
  return {factor(BBox.max.x - BBox.min.x, ObjectBox_.max.x - ObjectBox_.min.x),
          factor(BBox.max.y - BBox.min.y, ObjectBox_.max.y - ObjectBox_.min.y),
          factor(BBox.max.z - BBox.min.z, ObjectBox_.max.z - ObjectBox_.min.z)};
}

namespace {

// The object's meshes, each as a mesh builder.
std::vector<std::shared_ptr<rm::Direct3DRMMeshBuilder>> Meshes(const std::shared_ptr<rm::Direct3DRMFrame>& frame) {
  std::vector<std::shared_ptr<rm::Direct3DRMMeshBuilder>> out;
  if (!frame) return out;
  for (const auto& v : frame->Visuals()) {
    std::shared_ptr<rm::Direct3DRMMeshBuilder> mb;
    if (SUCCEEDED(v->QueryMeshBuilder(mb)) && mb) out.push_back(mb);
  }
  return out;
}

}  // namespace

std::shared_ptr<rm::Direct3DRMFrame> WorldObject::GetClone(const rm::D3DRMBOX& BBox, float WI) {
  const rm::D3DVECTOR s = ScaleFactors(BBox);
  std::shared_ptr<rm::Direct3DRMFrame> result;
  if (!D3DRM_ || FAILED(D3DRM_->CreateFrame(nullptr, result))) return result;
  for (const auto& visual : Meshes(ObjectFrame_)) {
    std::shared_ptr<rm::Direct3DRMMeshBuilder> scaled, turned;
    std::shared_ptr<rm::Direct3DRMFrame> holder, turner;
    if (FAILED(D3DRM_->CreateMeshBuilder(scaled)) || FAILED(D3DRM_->CreateMeshBuilder(turned)) ||
        FAILED(D3DRM_->CreateFrame(nullptr, holder)) || FAILED(D3DRM_->CreateFrame(holder, turner)))
      continue;
    // Each source mesh is copied into scaled, which sits in turner under holder. turned then
    // gathers holder's frame tree into one mesh builder.
    scaled->AddMeshBuilder(visual, 0);
    scaled->Scale(s.x, s.y, s.z);
    turner->AddVisual(scaled);
    if (WI != 0) {
      turner->SetOrientation(holder, -std::sin(WI), 0, std::cos(WI), 0, 1, 0);
      turner->SetPosition(holder, 0, 0, 0);
    }
    turned->AddFrame(holder);
    result->AddVisual(turned);
  }
  // The box of all the clone's meshes together, as one mesh gathered from
  // the frame would have it.
  const auto meshes = Meshes(result);
  std::optional<rm::D3DRMBOX> all;
  for (const auto& mb : meshes) {
    rm::D3DRMBOX m;
    if (FAILED(mb->GetBox(m))) continue;
    if (!all) all = m;
    rm::Widen(*all, m);
  }
  if (all) {
    const rm::D3DRMBOX& b = *all;
    // x and z are centred and the base moves to y = 0. For example, a box from x = 2 to 6 gives dx
    // = -4, so the box then spans -2 to 2.
    const float dx = -(b.min.x + (b.max.x - b.min.x) / 2), dy = -b.min.y, dz = -(b.min.z + (b.max.z - b.min.z) / 2);
    for (const auto& mb : meshes) mb->Translate(dx, dy, dz);
  }
  return result;
}

void WorldObject::GetCloneEx(std::shared_ptr<rm::Direct3DRMFrame>& DFrame, const rm::D3DRMBOX& BBox, float pX,
                             float pY, float PZ, float Pa) {
  const rm::D3DVECTOR s = ScaleFactors(BBox);
  const bool scaled = s.x != 1 || s.y != 1 || s.z != 1;
  const rm::D3DRMBOX& ob = ObjectBox_;
  const float hx = (ob.max.x - ob.min.x) / 2, hz = (ob.max.z - ob.min.z) / 2;
  if (!D3DRM_) return;
  if (!DFrame) D3DRM_->CreateFrame(nullptr, DFrame);
  if (!DFrame) return;
  rm::D3DVECTOR target{pX, pY, PZ};
  if (scaled) {
    // The shift keeps the scaled copy's low x and z edges where the unscaled copy's would be. For
    // example, width 2 with factor 2 gives target.x = pX + 1, so the copy spans pX - 1 to pX + 3.
    target.x = pX - (hx - (ob.max.x - ob.min.x) * s.x / 2);
    target.z = PZ - (hz - (ob.max.z - ob.min.z) * s.z / 2);
  }
  const float a = Pa / 180 * kPi;
  const float sa = std::sin(a), ca = std::cos(a);
  for (const auto& visual : Meshes(ObjectFrame_)) {
    std::shared_ptr<rm::Direct3DRMMeshBuilder> mb;
    if (FAILED(D3DRM_->CreateMeshBuilder(mb))) continue;
    mb->AddMeshBuilder(visual, 0);
    mb->Translate(-ob.min.x, -ob.min.y, -ob.min.z);
    if (Pa != 0) {
      for (uint32_t i = 0; i < mb->GetVertexCount(); ++i) {
        rm::D3DVECTOR v;
        mb->GetVertex(i, v);
        // Each vertex turns about (hx, hz), the box centre after the shift by -min, in the x-z
        // plane; y is left unchanged.
        const float x = hx + sa * (v.z - hz) + ca * (v.x - hx);
        const float z = hz - sa * (v.x - hx) + ca * (v.z - hz);
        mb->SetVertex(i, x, v.y, z);
      }
    }
    mb->Translate(-hx, 0, -hz);
    // Scaling after the centring at x = z = 0 scales about the box centre, and the base at y = 0
    // stays in place.
    if (scaled) mb->Scale(s.x, s.y, s.z);
    mb->Translate(target.x, target.y, target.z);
    DFrame->AddVisual(mb);
  }
}

}  // namespace kevor
