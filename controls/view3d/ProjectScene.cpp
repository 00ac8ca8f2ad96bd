/*
 * Turns a compressed project file into a 3D scene, and writes the scene's furnishing back into it.
 * ReadProject inflates the file into memory and parses its chunks. BuildScene then writes the
 * pictures into the working folder, parses each mesh's .x data against the pictures written before
 * it, makes textured mesh builders, copies the tables into the record and applies the mesh
 * overrides; ReadChunks runs these two in that order. CentreModel moves the meshes and tables so
 * the model box sits about the origin, and the placement helpers turn furnishing instances into
 * placed objects with footprints. WriteProject copies the placed objects back into their instances
 * and writes a new compressed body.
 */
#include "controls/view3d/ProjectScene.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <optional>

#include "controls/project/CataloguePaths.h"
#include "controls/project/InflateCaps.h"
#include "controls/project/ProjectBody.h"
#include "controls/project/ProjectWriter.h"
#include "controls/project/WorkingFiles.h"
#include "controls/project/WorldObject.h"
#include "controls/services/Mod_Global.h"
#include "platform/base/ParallelFor.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/pictures/BmpCodec.h"
#include "platform/pictures/Image.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/TextureImage.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"

namespace kevor::project {

using rm::FAILED;
using rm::SUCCEEDED;

namespace {

// Pads to five digits with zeros, so 42 gives "00042"; a number with more digits is written whole.
std::string Number5(int32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05d", n);
  return buf;
}

// The bitmap a 'd' chunk becomes, and the texture an 'e' chunk asks for.
std::string PictureName(int32_t tag, int32_t mode) {
  // Ground modes 1 to 3 map to one fixed file each, whatever the tag. Any other mode names the
  // file by its tag, so tag 7 gives "DMO00007.BMP".
  switch (mode) {
    case 1: return "RASEN.BMP";
    case 2: return "WASSER.BMP";
    case 3: return "GRUBE.BMP";
    default: return "DMO" + Number5(tag) + ".BMP";
  }
}

// The winter ground pictures (lawn, water, pit under snow and ice), 128 x 128.
std::vector<uint8_t> WinterGround(int32_t mode) {
  // Mode 1 and mode 2 each have their own base colour, and every other mode gets the third.
  const uint32_t base = mode == 1 ? 0xF4F6FA : mode == 2 ? 0xC8DCEC : 0xDCDCE0;
  // A row is 128 pixels of 3 bytes, 384 bytes in all, which is already a multiple of 4, so the
  // rows need no padding.
  const int size = 128, stride = size * 3;
  std::vector<uint8_t> b = {'B', 'M'};
  // Appends the low n bytes of v, least significant first, as BMP headers store them.
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // The file size is the 14-byte file header plus the 40-byte info header (54 bytes) plus 384 x
  // 128 pixel bytes, 49206 in all.
  put(54 + stride * size, 4);
  put(0, 4);
  // The pixel data starts right after the two headers at offset 54; the next field is the info
  // header's size, 40.
  put(54, 4);
  put(40, 4);
  // Width and height are 128; a positive height stores the rows bottom-up.
  put(size, 4);
  put(size, 4);
  // One plane and 24 bits per pixel, then no compression and the size of the pixel data.
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(stride * size, 4);
  // Horizontal and vertical resolution in pixels per metre, followed by no palette and no
  // important colours.
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // k runs from 0 to 8, and subtracting k x 0x010101 lowers each of the three bytes by k when
      // no byte of the base is below k. Example: x = 1, y = 0 gives 31 % 9 = 4.
      const uint32_t shade = static_cast<uint32_t>((x * 31 + y * 17) % 9) * 0x010101;
      put(base - shade, 3);
    }
  return b;
}

// Entries 1..n that both the count and the table have.
template <class T>
int32_t InUse(int32_t count, const Table1<T>& table) {
  // Clamps the announced count to the table's size and to zero: count 5 with 3 entries gives 3,
  // and count -1 gives 0.
  return std::max(0, std::min(count, table.Size()));
}
template <class T>
int32_t InUse(int32_t count, const std::vector<T>& v) {
  // The same clamp against a vector's size.
  return std::max(0, std::min<int32_t>(count, static_cast<int32_t>(v.size())));
}

template <class T>
void CopyTable(Table1<T>& table, std::vector<T> from) {
  // An empty source resets the table instead of storing an empty vector. Otherwise the vector
  // becomes the table's items, and the count fields are left to the caller.
  if (from.empty()) {
    table.Reset();
    return;
  }
  table.Items() = std::move(from);
}

// The bitmaps a walk has written, by file name, for the meshes that follow
// them: each name's texture images with the positions of their pictures (an
// empty image where the bitmap cannot be a texture).
class PictureHistory {
 public:
  // Entries for a name are added in walk order, so each list's indices only grow; Latest relies on
  // this when it scans from the back.
  void Add(const std::string& name, size_t index, std::shared_ptr<const rm::TextureImage> image) {
    entries_[name].push_back({index, std::move(image)});
  }
  // The image of `name` once the first `before` pictures are written.
  std::shared_ptr<const rm::TextureImage> At(const std::string& name, size_t before) const {
    // Example: if "A" was added at 2 and 7, before 5 gives the image of 2, before 8 the image of
    // 7, and before 2 nothing.
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : Latest(it->second, before);
  }
  // The lookup of .x data that stands behind the first `before` pictures.
  rm::XTextureLookup Lookup(size_t before) const {
    // The lookup keeps a pointer to this history, so the history must outlive it.
    return [this, before](std::string_view name) -> std::shared_ptr<const rm::TextureImage> {
      // The file names are upper-case ASCII: an ASCII name needs no full case folding.
      if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return At(text::AsciiUpper(name), before);
      }
      // A non-ASCII name is compared with every file by the platform's name rule, in map order.
      // The first file whose list has an image before the cut wins.
      for (const auto& [file, list] : entries_)
        if (winfs::SameName(file, name))
          if (auto image = Latest(list, before)) return image;
      return nullptr;
    };
  }

 private:
  struct Entry {
    size_t index;
    std::shared_ptr<const rm::TextureImage> image;
  };
  // Scans from the newest entry back and returns the first one written before `before`, even when
  // its image is empty. So a later picture of the same name that could not become a texture hides
  // an earlier one.
  static std::shared_ptr<const rm::TextureImage> Latest(const std::vector<Entry>& list, size_t before) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (it->index < before) return it->image;
    return nullptr;
  }
  std::map<std::string, std::vector<Entry>> entries_;
};

// Mesh override j on mesh j: its colour, and the texture from the catalogue.
void ApplyOverride(KEVOR_3DRecord& r, MeshOverride& o, rm::Direct3DRMMeshBuilder& mesh, const std::string& work) {
  // Only an override marked changed (1) applies, and its colour is set even when it has no
  // texture.
  if (o.Changed != 1) return;
  mesh.SetColor(static_cast<rm::D3DCOLOR>(o.Color));
  if (o.TexturePath.empty()) return;
  // Read beneath the catalogue root without following a link.
  const winfs::Beneath source = TextureBeneath(r.DatabasePath, o.TexturePath);
  // A path that does not resolve beneath the catalogue, or a file under 101 bytes, clears the
  // override's texture path, and the override keeps it cleared.
  const auto bytes = source.ok() ? winfs::ReadBeneath(source) : std::nullopt;
  if (!bytes || bytes->size() < 101) {
    o.TexturePath.clear();
    return;
  }
  // Each copy gets a fresh number, so the third gives CMT00003.BMP, and any old file of that name
  // is deleted before writing.
  ++r.TextureCounter;
  const std::string copy = work + "\\CMT" + Number5(r.TextureCounter) + ".BMP";
  winfs::Kill(copy);
  winfs::WriteFileBytes(copy, *bytes);
  std::shared_ptr<rm::Direct3DRMTexture> texture;
  // No renderer, a failed load or no texture also clears the path, and the mesh keeps only its
  // colour.
  if (!r.D3DRM || FAILED(r.D3DRM->LoadTexture(copy, texture)) || !texture) {
    o.TexturePath.clear();
    return;
  }
  mesh.SetTexture(texture);
}

}  // namespace

namespace {

// The working folder without the files an earlier project left there.
void ClearWorkingFolder(const std::string& work, WorkingFiles& files) {
  // Only files are removed: 1.~, 2.~, TMPPIC$.JPG and every .BMP or .X file, compared in upper
  // case. Folders and other files stay.
  for (const auto& e : winfs::ListFolder(work)) {
    const std::string upper = text::UCase(e.name);
    if (!e.folder && (upper == "1.~" || upper == "2.~" || upper == "TMPPIC$.JPG" || upper.ends_with(".BMP") ||
                      upper.ends_with(".X")))
      files.Remove(e.name);
  }
}

// Pictures are decoded side by side, then written in walk order: a later
// picture of a name replaces the file, one that does not decode leaves it.
// The meshes take their textures from memory (`history`), each from the
// pictures that stand before it. Returns the pictures' file names in order.
std::vector<std::string> WritePictures(const KEVOR_3DRecord& r, const ProjectContents& c, WorkingFiles& files,
                                       PictureHistory& history) {
  struct DecodedPicture {
    std::vector<uint8_t> file;
    std::shared_ptr<const rm::TextureImage> image;
  };
  // There is one name slot per picture, filled even when the picture does not decode, so the
  // indexes match the walk positions.
  std::vector<std::string> names(c.Pictures.size());
  // A batch at a time, so that only one batch's bitmap files are held at once.
  constexpr size_t kPictureBatch = 16;
  for (size_t first = 0; first < names.size(); first += kPictureBatch) {
    const size_t count = std::min(kPictureBatch, names.size() - first);
    std::vector<DecodedPicture> decoded(count);
    // Each task writes only its own name slot and decoded slot, so the tasks never write to the
    // same place.
    kvbase::ParallelFor(count, [&](size_t k) {
      const ProjectPicture& p = c.Pictures[first + k];
      // In winter, the ground modes 1 to 3 use the generated snow and ice bitmaps instead of the
      // project's bytes.
      const bool ground = p.Mode >= 1 && p.Mode <= 3;
      names[first + k] = PictureName(p.Tag, p.Mode);
      const auto bitmap =
          pictures::LoadBitmapPixels(ground && r.UseLandscape == LANDSCAPE_WINTER ? WinterGround(p.Mode) : p.Bytes);
      // A picture that does not decode leaves an empty slot; its file is not written and nothing
      // is added to the history.
      if (!bitmap) return;
      DecodedPicture& d = decoded[k];
      // The file written is the decoded bitmap encoded again by EncodeBmp24.
      d.file = pictures::EncodeBmp24(*bitmap);
      auto image = std::make_shared<rm::TextureImage>();
      // The image is kept only when the bitmap converts to a texture; otherwise the history
      // records an empty image for the file.
      if (rm::TextureFromImage(*bitmap, *image)) d.image = std::move(image);
    });
    // Writing in index order after the parallel decode makes a later picture of the same name
    // replace the earlier file. Its history entry carries its walk position, first + k.
    for (size_t k = 0; k < count; ++k) {
      DecodedPicture& d = decoded[k];
      // A failed write leaves the name out of the history, so no mesh gets a texture from that
      // picture.
      if (!d.file.empty() && files.Write(names[first + k], d.file))
        history.Add(names[first + k], first + k, std::move(d.image));
    }
  }
  return names;
}

struct ParsedMesh {
  // Starts as not found, so a mesh with no data, or a scene with no renderer, counts as unparsed
  // and its builder loads nothing.
  rm::HRESULT result = rm::D3DRMERR_NOTFOUND;
  rm::XFileMesh mesh;
};

// The .x data of all meshes, read side by side.
std::vector<ParsedMesh> ParseMeshes(const KEVOR_3DRecord& r, const ProjectContents& c, const PictureHistory& history) {
  std::vector<ParsedMesh> parsed(c.Meshes.size());
  if (r.D3DRM)
    kvbase::ParallelFor(c.Meshes.size(), [&](size_t i) {
      const ProjectMesh& m = c.Meshes[i];
      // Each mesh resolves the textures its .x data names against the pictures written before it
      // in the walk, and only those, m.PicturesBefore of them.
      if (!m.Bytes.empty()) parsed[i].result = rm::ReadXFile(m.Bytes, history.Lookup(m.PicturesBefore), parsed[i].mesh);
    });
  return parsed;
}

// The meshes made in order, named and numbered. Meshes that name one
// picture share its texture, made once; a later picture of that name starts
// a new one.
void MakeMeshes(KEVOR_3DRecord& r, const ProjectContents& c, std::vector<ParsedMesh>& parsed,
                const std::vector<std::string>& pictureNames, const PictureHistory& history, const std::string& work,
                ReadState& state) {
  // Textures made so far, by picture file name. An entry may be empty when no image stood behind
  // the name, and then the name is not tried again until a newer picture of it arrives.
  std::map<std::string, std::shared_ptr<rm::Direct3DRMTexture>> textures;
  size_t reached = 0;
  for (size_t i = 0; i < c.Meshes.size(); ++i) {
    const ProjectMesh& m = c.Meshes[i];
    // Pictures passed on the way to this mesh drop their names from the cache. Example: with
    // pictures A, B, A, a mesh after two pictures uses A's texture from picture 0, and a mesh
    // after all three drops A and makes a new one from picture 2.
    for (; reached < m.PicturesBefore && reached < pictureNames.size(); ++reached)
      textures.erase(pictureNames[reached]);
    // n is the walk number. A mesh whose builder cannot be made is skipped, so state.meshes can be
    // shorter than c.Meshes while the numbers keep their gaps.
    const int32_t n = static_cast<int32_t>(i + 1);
    MeshEntry e;
    if (r.D3DRM) r.D3DRM->CreateMeshBuilder(e.mesh);
    if (!e.mesh) continue;
    if (SUCCEEDED(parsed[i].result)) e.mesh->LoadParsed(std::move(parsed[i].mesh));
    // The parsed data is released as soon as it is loaded.
    parsed[i] = {};
    e.mesh->SetPerspective(true);
    e.hasBox = SUCCEEDED(e.mesh->GetBox(e.box));
    // The name is cut to 255 characters and at the first NUL, then trimmed; an empty name becomes
    // "Mesh n".
    std::string name = e.mesh->GetName().substr(0, 255);
    name = text::Trim(name.substr(0, name.find('\0')));
    if (name.empty()) name = "Mesh " + std::to_string(n);
    e.name = name;
    e.mesh->SetName(name);
    e.mesh->SetAppData(n);
    // A positive tag means the mesh uses the picture of that tag and mode, taken from the history
    // at this mesh's place in the walk.
    if (m.Tag > 0) {
      const std::string file = PictureName(m.Tag, m.Mode);
      auto it = textures.find(file);
      if (it == textures.end()) {
        std::shared_ptr<rm::Direct3DRMTexture> texture;
        if (auto image = history.At(file, m.PicturesBefore)) {
          texture = std::make_shared<rm::Direct3DRMTexture>(std::move(image));
          texture->SetName(work + "\\" + file);
        }
        it = textures.emplace(file, texture).first;
      }
      e.mesh->SetTexture(it->second);
    }
    state.meshes.push_back(std::move(e));
  }
}

// Viewpoints, floors, rooms and furnishing into the record. Tables that
// were announced without their records get empty entries.
void TakeTables(KEVOR_3DRecord& r, ProjectContents& c, ReadState& state) {
  // Viewpoints are taken only when the file had some, and then they replace the record's table and
  // count.
  if (!c.CameraPositions.empty()) {
    r.CameraPositionCount = static_cast<int32_t>(c.CameraPositions.size());
    CopyTable(r.CameraPositions, std::move(c.CameraPositions));
  }
  // Floors are appended after any the record already counts, and the table grows one entry at a
  // time.
  for (auto& f : c.Floors) {
    ++r.FloorCount;
    r.Floors.Grow(r.FloorCount);
    r.Floors[r.FloorCount] = std::move(f);
  }
  if (!c.RoomSizes.empty()) {
    r.RoomCount = static_cast<int32_t>(c.RoomSizes.size());
    // Room sizes without room records give one placeholder room per size, each with one point.
    if (c.Rooms.empty()) {
      std::vector<RoomRecord> empty(c.RoomSizes.size());
      for (auto& room : empty) room.Points.resize(1);
      CopyTable(r.Rooms, std::move(empty));
    } else {
      CopyTable(r.Rooms, std::move(c.Rooms));
    }
  }
  // The furnishing count is always set from the announced sizes, and is zero when none were
  // announced. Groups without records get placeholders with one instance each.
  r.FurnishingGroupCount = static_cast<int32_t>(c.FurnishingSizes.size());
  if (c.FurnishingGroups.empty()) {
    std::vector<FurnishingGroup> empty(c.FurnishingSizes.size());
    for (auto& g : empty) g.Instances.resize(1);
    CopyTable(r.FurnishingGroups, std::move(empty));
  } else {
    CopyTable(r.FurnishingGroups, std::move(c.FurnishingGroups));
  }
  // Groups count as already centred only when there were groups to centre.
  state.furnishingCentred = c.FurnishingCentred && !c.FurnishingSizes.empty();
  // Declined furnishing is kept aside with its own centring flag, so it can be moved with the
  // model and written back later.
  r.FurnishingNotLoaded = c.FurnishingDeclined;
  r.KeptFurnishing = std::move(c.DeclinedGroups);
  state.keptCentred = c.DeclinedCentred;
}

}  // namespace

int32_t ReadProject(const std::string& path, const ReadOptions& options, ProjectFileRead& read) {
  // An absent or empty file gives kErrMissing. No zip control, no inflated body, or a body under
  // 100 bytes gives kErrShort.
  if (winfs::FileLen(path).value_or(0) == 0) return kErrMissing;
  std::optional<zlibocx::ByteBuffer> body;
  if (auto zip = Mod_Global::ZipControl)
    body = InflateCappedToMemory(*zip, winfs::Resolve(path).string(), ProjectInflateCap());
  if (!body || body->size() < 100) return kErrShort;
  // The inflated body is kept in `read` next to the contents parsed from its bytes.
  read.body = std::move(*body);
  ProjectReadOptions parse;
  parse.acceptFurnishing = options.acceptFurnishing;
  read.contents = ReadProjectBody(read.body.bytes(), parse);
  // A body with no meshes gives kErrNoMesh; otherwise the result is 0.
  return read.contents.Meshes.empty() ? kErrNoMesh : 0;
}

int32_t BuildScene(KEVOR_3DRecord& r, ProjectFileRead read, const ReadOptions& options, ReadState& state) {
  ProjectContents& c = read.contents;
  r.PanoramaProject = c.PanoramaProject;
  r.ObjectTextureCounter = 0;

  const std::string& work = options.workFolder;
  WorkingFiles files(work);
  // The renderer searches the working folder, where the pictures are about to be written.
  if (r.D3DRM) r.D3DRM->SetSearchPath(work);
  // Files left by an earlier project are removed before this project's pictures are written under
  // the same kinds of names.
  ClearWorkingFolder(work, files);

  PictureHistory history;
  // The order matters: the meshes' texture lookup reads the history that the pictures fill, and
  // the builders need the parsed data.
  const std::vector<std::string> pictureNames = WritePictures(r, c, files, history);
  std::vector<ParsedMesh> parsed = ParseMeshes(r, c, history);
  MakeMeshes(r, c, parsed, pictureNames, history, work, state);
  TakeTables(r, c, state);

  // Each mesh override on its mesh: colour, and texture from the catalogue.
  r.MeshOverrideCount = static_cast<int32_t>(state.meshes.size());
  CopyTable(r.MeshOverrides, std::move(c.MeshOverrides));
  r.MeshOverrides.Grow(r.MeshOverrideCount);
  for (int32_t j = 1; j <= InUse(r.MeshOverrideCount, state.meshes); ++j)
    ApplyOverride(r, r.MeshOverrides[j], *state.meshes[static_cast<size_t>(j - 1)].mesh, work);

  // If no mesh was made, the result is kErrNoMesh, even when the file had mesh chunks.
  return state.meshes.empty() ? kErrNoMesh : 0;
}

int32_t ReadChunks(KEVOR_3DRecord& r, const std::string& path, const ReadOptions& options, ReadState& state) {
  ProjectFileRead read;
  // Any read error stops before the scene is touched.
  if (const int32_t e = ReadProject(path, options, read)) return e;
  return BuildScene(r, std::move(read), options, state);
}

void CentreModel(KEVOR_3DRecord& r, ReadState& state) {
  rm::D3DRMBOX& box = r.ModelBox;
  // The box starts inverted at plus and minus a million, so any mesh box widens it. Meshes without
  // a box, and any mesh named LANDSCAPE in any case, are left out.
  box = {{1000000, 1000000, 1000000}, {-1000000, -1000000, -1000000}};
  for (const MeshEntry& e : state.meshes)
    if (e.hasBox && text::UCase(e.name) != "LANDSCAPE") rm::Widen(box, e.box);

  // Moves the rooms, the furnishing, the floors and, when asked, the viewpoints by the same offset
  // as the meshes. Groups stored already centred are not moved.
  auto moveTables = [&r, &state](float dx, float dy, float dz, bool viewpoints) {
    for (int32_t k = 1; k <= InUse(r.RoomCount, r.Rooms); ++k) {
      RoomRecord& room = r.Rooms[k];
      for (int32_t i = 0; i < InUse(room.PointCount, room.Points); ++i) {
        RoomPoint& p = room.Points[static_cast<size_t>(i)];
        p.X -= dx, p.Y -= dy, p.Z -= dz;
      }
    }
    if (viewpoints)
      for (int32_t j = 1; j <= InUse(r.CameraPositionCount, r.CameraPositions); ++j) {
        CameraPositionRecord& v = r.CameraPositions[j];
        v.X -= dx, v.Y -= dy, v.Z -= dz;
      }
    const auto moveGroup = [&](FurnishingGroup& group) {
      for (int32_t i = 0; i < InUse(group.InstanceCount, group.Instances); ++i) {
        auto& pos = group.Instances[static_cast<size_t>(i)].Position;
        pos[0] -= dx, pos[1] -= dy, pos[2] -= dz;
      }
    };
    if (!state.furnishingCentred)
      for (int32_t g = 1; g <= InUse(r.FurnishingGroupCount, r.FurnishingGroups); ++g) moveGroup(r.FurnishingGroups[g]);
    if (!state.keptCentred)
      for (FurnishingGroup& group : r.KeptFurnishing) moveGroup(group);
    for (int32_t f = 1; f <= InUse(r.FloorCount, r.Floors); ++f) {
      FloorRecord& floor = r.Floors[f];
      floor.FloorBox[0] -= dx, floor.FloorBox[1] -= dy, floor.FloorBox[2] -= dz;
      floor.FloorBox[3] -= dx, floor.FloorBox[4] -= dy, floor.FloorBox[5] -= dz;
      floor.LevelPoint[0] -= dx, floor.LevelPoint[1] -= dy, floor.LevelPoint[2] -= dz;
    }
  };

  // First step: shift everything by the box minimum, then keep the box as a size from 0. Example:
  // min (10, 0, 20) and max (30, 5, 60) shift by (10, 0, 20), and the box becomes 0 to (20, 5,
  // 40).
  const rm::D3DVECTOR m = box.min;
  for (const MeshEntry& e : state.meshes) e.mesh->Translate(-m.x, -m.y, -m.z);
  moveTables(m.x, m.y, m.z, true);

  box.max = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
  box.min = {0, 0, 0};
  // Second step: shift by half the size, (10, 2.5, 20) in the example, so the model sits about the
  // origin; the viewpoints are left out of this step.
  const rm::D3DVECTOR h{box.max.x / 2, box.max.y / 2, box.max.z / 2};
  for (const MeshEntry& e : state.meshes) {
    e.mesh->Translate(-h.x, -h.y, -h.z);
    // The landscape mesh is shown only when a landscape is chosen; every other mesh is always
    // shown.
    if (r.ContentFrame && (r.UseLandscape != 0 || text::UCase(e.name) != "LANDSCAPE"))
      r.ContentFrame->AddVisual(e.mesh);
  }
  moveTables(h.x, h.y, h.z, false);
}

void CentreViewpoints(KEVOR_3DRecord& r) {
  // After CentreModel, ModelBox.max holds the model's size, so this applies the half-size shift
  // that CentreModel left out for the viewpoints.
  for (int32_t j = 1; j <= InUse(r.CameraPositionCount, r.CameraPositions); ++j) {
    CameraPositionRecord& v = r.CameraPositions[j];
    v.X -= r.ModelBox.max.x / 2;
    v.Y -= r.ModelBox.max.y / 2;
    v.Z -= r.ModelBox.max.z / 2;
  }
}

std::string ViewpointText(const CameraPositionRecord& v, int32_t j) {
  std::string name = text::Trim(v.Name);
  // A blank name gets a numbered one: language code 1 gives "Location 3" for j = 3, and any other
  // code gives the other text.
  if (name.empty()) name = (Mod_Global::LanguageCode == 1 ? "Location " : "Standort ") + std::to_string(j);
  return name;
}

std::string RoomText(const RoomRecord& room, int32_t n) {
  std::string name = text::Trim(room.Name);
  // The same numbered fallback for rooms.
  if (name.empty()) name = (Mod_Global::LanguageCode == 1 ? "Room " : "Raum ") + std::to_string(n);
  return name;
}

std::string GroupFile(const std::string& databasePath, const FurnishingGroup& g) {
  // Empty when the group's path cannot be joined beneath the catalogue root.
  return JoinBeneath(databasePath, g.Path).value_or(std::string());
}

winfs::Beneath GroupBeneath(const std::string& databasePath, const FurnishingGroup& g) {
  return CatalogueBeneath(databasePath, g.Path);
}

bool FetchableGroup(const winfs::Beneath& file) {
  // Needs at least two parts, the first OBJECTS and the last ending in .DMO, both in any case, and
  // a shown path shorter than PATH_MAX.
  return file.ok() && file.parts.size() >= 2 && text::UCase(file.parts.front()) == "OBJECTS" &&
         text::UCase(file.parts.back()).ends_with(".DMO") && file.shown().native().size() < PATH_MAX;
}

bool CatalogueFileMissing(const winfs::Beneath& file) {
  struct stat st {};
  // The file also counts as missing when the entry is not a regular file or is under 100 bytes.
  return !winfs::StatBeneath(file, &st) || !S_ISREG(st.st_mode) || st.st_size < 100;
}

void TakeInKeptFurnishing(KEVOR_3DRecord& r) {
  // Acts only after furnishing was declined at reading. The kept groups go after the groups in
  // use, entries past the count are dropped, and the flag is cleared so a later write stores them
  // all.
  if (!r.FurnishingNotLoaded) return;
  const int32_t n = InUse(r.FurnishingGroupCount, r.FurnishingGroups);
  std::vector<FurnishingGroup> all(r.FurnishingGroups.Items().begin(), r.FurnishingGroups.Items().begin() + n);
  all.insert(all.end(), std::make_move_iterator(r.KeptFurnishing.begin()),
             std::make_move_iterator(r.KeptFurnishing.end()));
  r.KeptFurnishing.clear();
  r.FurnishingNotLoaded = false;
  r.FurnishingGroupCount = static_cast<int32_t>(all.size());
  CopyTable(r.FurnishingGroups, std::move(all));
}

void PlaceGroup(KEVOR_3DRecord& r, FurnishingGroup& g, const std::string& file, WorldObject& object) {
  for (int32_t i = 0; i < InUse(g.InstanceCount, g.Instances); ++i)
    PlaceInstance(r, g, g.Instances[static_cast<size_t>(i)], file, object);
}

PlacedObject& PlaceInstance(KEVOR_3DRecord& r, const FurnishingGroup& g, FurnishingInstance& inst,
                            const std::string& file, WorldObject& object) {
  // An instance gets an ID once, and WriteProject finds its placed object again by that ID.
  if (inst.Id.empty()) inst.Id = Mod_Global::CreateUniqueID();
  ++r.PlacedObjectCount;
  // The object is appended at the next 1-based slot, which is reset first.
  r.PlacedObjects.Grow(r.PlacedObjectCount);
  PlacedObject& p = r.PlacedObjects[r.PlacedObjectCount];
  p = PlacedObject{};
  // The clone is sized to the instance's box from the origin, turned about y by minus its angle
  // and placed relative to the content frame. Without a clone, the data is still recorded.
  p.Frame = object.GetClone({{0, 0, 0}, {inst.Size[0], inst.Size[1], inst.Size[2]}}, 0);
  if (p.Frame) {
    if (r.ContentFrame) r.ContentFrame->AddChild(p.Frame);
    p.Frame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 1, 0, -inst.Angle);
    p.Frame->SetPosition(r.ContentFrame, inst.Position[0], inst.Position[1], inst.Position[2]);
  }
  p.Description = g.Description;
  p.Name = g.Name;
  p.Price = g.Price;
  p.Flag = g.Flag;
  p.FloorKey1 = inst.FloorKey1;
  p.FloorKey2 = inst.FloorKey2;
  p.Angle = inst.Angle;
  p.Position = {inst.Position[0], inst.Position[1], inst.Position[2]};
  p.Size = {inst.Size[0], inst.Size[1], inst.Size[2]};
  p.Id = inst.Id;
  p.File = file;
  BuildFootprint(p, object);
  return p;
}

void BuildFootprint(PlacedObject& p, const WorldObject& object) {
  // A value that is no 32-bit integer leaves its target as it was.
  auto toInt = [](double v, int32_t& out) {
    if (auto i = text::CheckedToI4(v)) out = *i;
  };
  // An object without outline lines gets the rectangle of its size in x and z. Example: x 120 and
  // z 60 give (0,0)-(120,0), (120,0)-(120,60), (120,60)-(0,60) and (0,0)-(0,60).
  if (object.MLinieCount() < 1) {
    int32_t W = 0, D = 0;
    toInt(p.Size.x, W);
    toInt(p.Size.z, D);
    p.LineCount = 4;
    p.Lines.Resize(4);
    p.Lines[1] = {0, 0, W, 0};
    p.Lines[2] = {W, 0, W, D};
    p.Lines[3] = {W, D, 0, D};
    p.Lines[4] = {0, 0, 0, D};
    p.FootprintBox.Min = {0, 0, 0};
    p.FootprintBox.Max = {p.Size.x, p.Size.z, 0};
    return;
  }
  p.LineCount = object.MLinieCount();
  p.Lines.Resize(p.LineCount);
  for (int32_t n = 1; n <= p.LineCount; ++n) {
    FootprintLine& l = p.Lines[n];
    object.GetMLinie(n, l.X1, l.Y1, l.X2, l.Y2);
  }
  rm::D3DVECTOR mn{static_cast<float>(p.Lines[1].X1), static_cast<float>(p.Lines[1].Y1), 0};
  rm::D3DVECTOR mx = mn;
  for (int32_t n = 1; n <= p.LineCount; ++n) {
    const FootprintLine& l = p.Lines[n];
    for (auto [x, y] : {std::pair{l.X1, l.Y1}, std::pair{l.X2, l.Y2}}) {
      mn.x = std::min<float>(mn.x, static_cast<float>(x));
      mn.y = std::min<float>(mn.y, static_cast<float>(y));
      mx.x = std::max<float>(mx.x, static_cast<float>(x));
      mx.y = std::max<float>(mx.y, static_cast<float>(y));
    }
  }
  // The lines are moved so the minimum of the bounds becomes 0. Lines spanning x 10 to 50 and y -5
  // to 15 become 0 to 40 and 0 to 20, with box max (40, 20, 0).
  for (int32_t n = 1; n <= p.LineCount; ++n) {
    FootprintLine& l = p.Lines[n];
    toInt(l.X1 - static_cast<double>(mn.x), l.X1);
    toInt(l.X2 - static_cast<double>(mn.x), l.X2);
    toInt(l.Y1 - static_cast<double>(mn.y), l.Y1);
    toInt(l.Y2 - static_cast<double>(mn.y), l.Y2);
  }
  p.FootprintBox.Max = {mx.x - mn.x, mx.y - mn.y, 0};
  p.FootprintBox.Min = {0, 0, 0};
}

bool WriteProject(KEVOR_3DRecord& r, automation::Dispatch& zip, const std::string& name) {
  // The old file is read first, and the instances below are updated even when this read fails.
  const auto loaded = InflateCappedToMemory(zip, winfs::Resolve(r.ProjectFile).string(), ProjectInflateCap());

  // The instances take the places, sizes and turns of their objects in the scene.
  const int32_t groups = InUse(r.FurnishingGroupCount, r.FurnishingGroups);
  const int32_t placed = InUse(r.PlacedObjectCount, r.PlacedObjects);
  for (int32_t g = 1; g <= groups; ++g) {
    FurnishingGroup& group = r.FurnishingGroups[g];
    for (int32_t i = 0; i < InUse(group.InstanceCount, group.Instances); ++i) {
      FurnishingInstance& inst = group.Instances[static_cast<size_t>(i)];
      // The first placed object with the instance's ID gives its angle, position and size; an
      // instance with no placed object keeps its values.
      for (int32_t k = 1; k <= placed; ++k) {
        const PlacedObject& p = r.PlacedObjects[k];
        if (p.Id != inst.Id) continue;
        inst.Angle = p.Angle;
        inst.Position = {p.Position.x, p.Position.y, p.Position.z};
        inst.Size = {p.Size.x, p.Size.y, p.Size.z};
        break;
      }
    }
  }

  // The old file must inflate to at least 100 bytes and its model part must hold meshes, or
  // nothing is written.
  if (!loaded || loaded->size() < 100) return false;
  const std::span<const uint8_t> old = loaded->bytes();
  if (ReadProjectBody(old.first(FindModelPart(old).length)).Meshes.empty()) return false;
  const auto& allGroups = r.FurnishingGroups.Items();
  const auto& allOverrides = r.MeshOverrides.Items();
  // Only the groups and overrides in use are written, and declined furnishing tells the writer
  // Kept instead of Written.
  const std::vector<FurnishingGroup> written(allGroups.begin(), allGroups.begin() + groups);
  const std::vector<MeshOverride> overrides(allOverrides.begin(),
                                            allOverrides.begin() + InUse(r.MeshOverrideCount, r.MeshOverrides));
  const std::vector<uint8_t> body =
      WriteProjectBody(old, written, overrides, r.FurnishingNotLoaded ? FurnishingPart::Kept : FurnishingPart::Written);

  // The platform's replacing write: the old file stays whole until the new
  // one is on disk, and keeps its mode.
  const auto packed = CompressToMemory(zip, body);
  // Returns false when compression gives nothing or the file write fails.
  return packed && packed->size() > 0 &&
         winfs::WriteFileBytes(name, {reinterpret_cast<const char*>(packed->data()), packed->size()},
                               winfs::Flush::ToDisk);
}

}  // namespace kevor::project
