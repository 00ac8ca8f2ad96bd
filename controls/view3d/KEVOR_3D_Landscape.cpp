// The landscape around the model (sky cylinder, sky above, ground), the sun
// light, the scene background and the backdrop frame.
#include <cmath>
#include <string>

#include "controls/view3d/KEVOR_3D.h"
#include "controls/view3d/LandscapeAssets.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/fs/Files.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMTexture.h"

namespace kevor {

using widgets::Try;

namespace {

constexpr float kPi = 3.1415927f;
// The sky cylinder spans y from -900 to 1200, so it is 2100 units tall, and the top plane sits at
// its upper edge.
constexpr float kSkyRadius = 1800, kSkyLow = -900, kSkyHigh = 1200;
// The planes reach ±1850 in x and z, 50 units past the 1800 cylinder radius. The ground at -850
// lies 50 units above the cylinder's lower edge.
constexpr float kPlaneHalf = 1850, kGroundY = -850;

// One corner of a square plane: its x and z position plus its texture u and v.
struct PlaneCorner {
  float x, z, u, v;
};
// The two tables hold the same four corners in reverse order, which flips the winding of the face
// built from them. The mapping is the same in both: u is 1 on the -x side and v is 1 on the -z
// side.
constexpr PlaneCorner kTopCorners[4] = {
    {-kPlaneHalf, kPlaneHalf, 1, 0}, {-kPlaneHalf, -kPlaneHalf, 1, 1}, {kPlaneHalf, -kPlaneHalf, 0, 1}, {kPlaneHalf, kPlaneHalf, 0, 0}};
constexpr PlaneCorner kGroundCorners[4] = {
    {kPlaneHalf, kPlaneHalf, 0, 0}, {kPlaneHalf, -kPlaneHalf, 0, 1}, {-kPlaneHalf, -kPlaneHalf, 1, 1}, {-kPlaneHalf, kPlaneHalf, 1, 0}};

// Opaque white, used for every landscape face so that the texture shows untinted.
const rm::D3DCOLOR kLandscapeColour = rm::D3DRMCreateColorRGBA(1, 1, 1, 1);

// Name, application data and texture that mark a landscape mesh.
void MarkLandscape(rm::Direct3DRMMeshBuilder& mesh, const std::shared_ptr<rm::Direct3DRMTexture>& texture) {
  mesh.SetTexture(texture);
  mesh.SetAppData(-1);
  mesh.SetName("BOUNDINGBOX");
}

// Builds one quad at height y from the four corners, each corner carrying its own texture
// coordinates. Null is returned only when the mesh builder cannot be created.
std::shared_ptr<rm::Direct3DRMMeshBuilder> Plane(rm::Direct3DRM& d3drm, float y, const PlaneCorner (&corners)[4],
                                                 const std::shared_ptr<rm::Direct3DRMMaterial>& material) {
  std::shared_ptr<rm::Direct3DRMMeshBuilder> mesh;
  d3drm.CreateMeshBuilder(mesh);
  if (!mesh) return nullptr;
  rm::D3DRMFACECORNER face[4];
  for (int i = 0; i < 4; ++i) {
    const int32_t v = mesh->AddVertex(corners[i].x, y, corners[i].z);
    mesh->SetTextureCoordinates(static_cast<uint32_t>(v), corners[i].u, corners[i].v);
    face[i] = {static_cast<uint32_t>(v), -1};
  }
  std::shared_ptr<rm::Direct3DRMFace> f;
  // If the face is not created, the mesh is still returned, with its vertices but with no material
  // or colour set.
  mesh->AddFace(face, &f);
  if (f) {
    f->SetMaterial(material);
    f->SetColor(kLandscapeColour);
  }
  return mesh;
}

}  // namespace

bool KEVOR_3D::ConvertLandscapePicture(const std::string& resource, const std::string& target) {
  // A target that already exists with a size above zero counts as done. The conversion therefore
  // happens once per file, and later calls reuse the bitmap.
  const auto size = winfs::FileLen(target);
  if (size && *size > 0) return true;
  // The resource is written to this temporary JPEG, loaded through PicImport and saved as the
  // target. The result is false when the resource is empty, the write fails, or the save does not
  // report Ok.
  const std::string jpeg = work_.File("FELD_DUMMY.JPG");
  const auto bytes = view3d::LandscapeAssets::LoadRes(resource);
  if (bytes.empty()) return false;
  if (!winfs::WriteFileBytes(jpeg, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    return false;
  bool ok = false;
  Try([&] {
    PicImport->SetPicture(pictures::LoadPicture(jpeg));
    if (PicImport->Picture()) ok = pictures::SavePicture(*PicImport->Picture(), target) == pictures::Status::Ok;
  });
  return ok;
}

void KEVOR_3D::BuildLandscape() {
  // UseLandscape selects the picture set. For example, 3 turns the resources PANORAMA3, TOP3 and
  // DOWN3 into BX_PANORAMA3.BMP, BX_TOP3.BMP and BX_DOWN3.BMP in the work folder.
  const std::string n = std::to_string(UseLandscape);
  const std::string jpeg = work_.File("FELD_DUMMY.JPG");
  winfs::Kill(jpeg);
  const std::string panorama = work_.File("BX_PANORAMA" + n + ".BMP");
  const std::string top = work_.File("BX_TOP" + n + ".BMP");
  const std::string ground = work_.File("BX_DOWN" + n + ".BMP");
  ConvertLandscapePicture("PANORAMA" + n, panorama);
  ConvertLandscapePicture("TOP" + n, top);
  Try([&] { PicImport->SetPicture(nullptr); });
  winfs::Kill(jpeg);
  ConvertLandscapePicture("DOWN" + n, ground);
  Try([&] { PicImport->SetPicture(nullptr); });
  winfs::Kill(jpeg);
  // The bitmaps are produced even without a device or content frame; only the meshes below need
  // those.
  if (!D3DRM || !ContentFrame) return;

  // A texture that fails to load stays null. The list at the end uses that null to keep the mesh
  // out of the scene.
  auto texture = [&](const std::string& path) {
    std::shared_ptr<rm::Direct3DRMTexture> t;
    D3DRM->LoadTexture(path, t);
    return t;
  };
  const auto skyTexture = texture(panorama), topTexture = texture(top), groundTexture = texture(ground);

  // The three meshes are built only while LandscapeSky is null. Otherwise only their textures are
  // replaced.
  if (!LandscapeSky) {
    std::shared_ptr<rm::Direct3DRMMaterial> material;
    D3DRM->CreateMaterial(10, material);
    if (material) {
      material->SetEmissive(-1, -1, -1);
      material->SetSpecular(-1, -1, -1);
      material->SetAmbient(10, 10, 10);
      material->SetPower(1);
    }
    std::shared_ptr<rm::Direct3DRMMeshBuilder> sky;
    D3DRM->CreateMeshBuilder(sky);
    if (sky) {
      sky->AddNormal(0, 0, 0);
      auto vertex = [&](int degrees, float y) {
        // Degrees become radians, and x = R·sin a, z = R·cos a puts 0° on +z and 90° on +x. u runs
        // from 0 to 1 around the circle (degrees/360); v is 0 on the lower edge and -1 on the
        // upper.
        const float a = static_cast<float>(degrees) * kPi / 180.0f;
        const int32_t v = sky->AddVertex(kSkyRadius * std::sin(a), y, kSkyRadius * std::cos(a));
        sky->SetTextureCoordinates(static_cast<uint32_t>(v), static_cast<float>(degrees) / 360.0f,
                                   y == kSkyLow ? 0.0f : -1.0f);
        return static_cast<uint32_t>(v);
      };
      uint32_t lowerLeft = vertex(0, kSkyLow), upperLeft = vertex(0, kSkyHigh);
      // 36 quads of 10° each. The last step creates new vertices at 360°, which sit on the 0° ones
      // but carry u = 1, so the texture wraps once without reusing u = 0.
      for (int a = 0; a < 360; a += 10) {
        const uint32_t upperRight = vertex(a + 10, kSkyHigh), lowerRight = vertex(a + 10, kSkyLow);
        const rm::D3DRMFACECORNER corners[4] = {{lowerLeft, 0}, {upperLeft, 0}, {upperRight, 0}, {lowerRight, 0}};
        std::shared_ptr<rm::Direct3DRMFace> f;
        sky->AddFace(corners, &f);
        if (f) {
          f->SetMaterial(material);
          f->SetColor(kLandscapeColour);
        }
        // The right edge becomes the next quad's left edge, so neighbouring quads share their
        // vertices.
        lowerLeft = lowerRight;
        upperLeft = upperRight;
      }
      MarkLandscape(*sky, skyTexture);
    }
    // If the builder could not be created, LandscapeSky stays null and the next call builds all
    // three meshes again. The two planes share the sky's material.
    LandscapeSky = sky;
    LandscapeTop = Plane(*D3DRM, kSkyHigh, kTopCorners, material);
    if (LandscapeTop) MarkLandscape(*LandscapeTop, topTexture);
    LandscapeGround = Plane(*D3DRM, kGroundY, kGroundCorners, material);
    if (LandscapeGround) MarkLandscape(*LandscapeGround, groundTexture);
  } else {
    if (LandscapeSky) LandscapeSky->SetTexture(skyTexture);
    if (LandscapeTop) LandscapeTop->SetTexture(topTexture);
    if (LandscapeGround) LandscapeGround->SetTexture(groundTexture);
  }
  // A mesh whose picture is missing stays out of the scene: a bare white
  // cylinder would hide the view's background.
  const std::pair<std::shared_ptr<rm::Direct3DRMMeshBuilder>, bool> meshes[] = {
      {LandscapeSky, skyTexture != nullptr}, {LandscapeTop, topTexture != nullptr}, {LandscapeGround, groundTexture != nullptr}};
  for (const auto& [mesh, textured] : meshes)
    if (mesh && textured) ContentFrame->AddVisual(mesh);
}

// Releasing the references makes the next BuildLandscape create new meshes; this function does not
// detach them from ContentFrame.
void KEVOR_3D::DropLandscape() {
  LandscapeSky.reset();
  LandscapeTop.reset();
  LandscapeGround.reset();
}

void KEVOR_3D::PlaceSunLight() {
  if (!RMViewport || !LightFrame || !WorldFrame) return;
  // The light sits at twice the largest model extent. For example, extent 100 and LightAngle 90
  // give R = 200 and t = π/2, so the position is (200, 80, 0) relative to WorldFrame.
  const float R = LargestModelExtent() * 2;
  const float t = static_cast<float>(LightAngle) * kPi / 180.0f;
  // REPLACE resets the orientation to a 135° (90° + 45°) tilt about x before AFTER adds the turn
  // about y, so repeated calls do not pile up rotations.
  LightFrame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 1, 0, 0, kPi / 2 + 45 * kPi / 180.0f);
  LightFrame->AddRotation(rm::D3DRMCOMBINE_AFTER, 0, 1, 0, t);
  LightFrame->SetPosition(WorldFrame, R * std::sin(t), R / 2.5f, R * std::cos(t));
}

void KEVOR_3D::ApplyBackColor() {
  if (!SceneFrame) return;
  // The colour is read low byte first as red, then green, then blue, each scaled to 0..1. For
  // example, 0x0000FF gives (1, 0, 0).
  const uint32_t c = Surface().BackColor();
  SceneFrame->SetSceneBackgroundRGB(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                                    static_cast<float>((c >> 16) & 0xFF) / 255.0f);
}

void KEVOR_3D::CreateBackdrop() {
  // The backdrop is created once. It is hung under CameraFrame only when that frame exists at
  // creation time.
  if (BackdropFrame || !D3DRM) return;
  D3DRM->CreateFrame(nullptr, BackdropFrame);
  if (BackdropFrame && CameraFrame) CameraFrame->AddChild(BackdropFrame);
}

}  // namespace kevor
