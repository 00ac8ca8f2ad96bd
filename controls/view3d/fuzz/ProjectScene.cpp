// A project body, and the same bytes as a catalogue object file, read into a
// record and a scene without a device: the chunk walk with its pictures and
// meshes, the centring, and the object's clones and footprint.
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "controls/project/InflateCaps.h"
#include "controls/project/WorldObject.h"
#include "controls/services/Mod_Global.h"
#include "controls/view3d/ProjectScene.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/zlib/ZlibIF.h"

namespace {

// Runs once per process through the static initializer. It sets the app path, the zip codec and
// both inflate caps to 1 << 20, that is 1048576 bytes, before any input is read.
std::filesystem::path Folder() {
  static const std::filesystem::path dir = [] {
    auto d = winfs::UserBase() / "fuzz";
    std::filesystem::create_directories(d);
    kevor::Mod_Global::SetAppPath(winfs::ToWindows(d));
    kevor::Mod_Global::SetZipControl(std::make_shared<zlibocx::ZlibIF>());
    kevor::SetProjectInflateCap(1 << 20);
    kevor::SetObjectInflateCap(1 << 20);
    return d;
  }();
  return dir;
}

// The input is compressed at level 1 because the readers inflate what they open. compressBound
// sizes the buffer, and compress2 shrinks n to the bytes actually written.
void WriteCompressed(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  uLongf n = compressBound(static_cast<uLong>(size));
  std::vector<uint8_t> packed(n);
  compress2(packed.data(), &n, data, static_cast<uLong>(size), 1);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), std::streamsize(n));
}

}  // namespace

// Each input is read twice: once as a project through the chunk walk and centring, and once as a
// catalogue object.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto dir = Folder();
  const auto file = dir / "in.zuv";
  WriteCompressed(file, data, size);
  const std::string name = winfs::ToWindows(file);

  kevor::KEVOR_3DRecord r;
  rm::Direct3DRMCreate(r.D3DRM);
  r.D3DRM->CreateFrame(nullptr, r.ContentFrame);
  r.DatabasePath = winfs::ToWindows(dir / "db");
  // The input length varies the run: size % 3 sets UseLandscape, and even sizes accept the
  // furnishing question.
  r.UseLandscape = size % 3;
  kevor::project::ReadOptions options;
  options.workFolder = winfs::ToWindows(dir / "work");
  options.acceptFurnishing = [size](int32_t) { return size % 2 == 0; };
  kevor::project::ReadState state;
  // Centring runs only after a successful read, when state holds the meshes.
  if (kevor::project::ReadChunks(r, name, options, state) == 0) {
    kevor::project::CentreModel(r, state);
    kevor::project::CentreViewpoints(r);
  }

  kevor::WorldObject object;
  int32_t counter = 0;
  object.SetWorkFolder(options.workFolder);
  // The object read runs whatever the project read returned.
  object.Load(name, counter);
  object.GetClone({{0, 0, 0}, {1, 2, 3}}, 0.5f);
  // One instance with size 1, 2, 3 lets PlaceGroup build one placed object and its footprint.
  kevor::FurnishingGroup g;
  g.InstanceCount = 1;
  g.Instances.resize(1);
  g.Instances[0].Size = {1, 2, 3};
  kevor::project::PlaceGroup(r, g, name, object);
  return 0;
}
