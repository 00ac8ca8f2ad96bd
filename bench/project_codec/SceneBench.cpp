// Opening a large generated project to the scene (inflate, chunk walk,
// pictures as bitmaps, .x meshes, textures, centring and the placement of
// the furnishing from the catalogue; no rendering) against plain zlib
// inflation of the same file into memory.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "WholeFile.h"
#include "controls/project/WorldObject.h"
#include "controls/services/Mod_Global.h"
#include "controls/view3d/ProjectScene.h"
#include "platform/fs/Paths.h"
#include "platform/zlib/ZlibIF.h"
#include "tools/demo_house/DemoContent.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kevor::demo::Vec3;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Writes n bytes to dir/name, truncating any old file, then flushes both the file and its folder
// to disk. It returns false if any step failed, but it still closes every descriptor it opened.
bool WriteDurably(const fs::path& dir, const char* name, const uint8_t* data, size_t n) {
  const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  // A write may take fewer bytes than asked, so the loop resumes from done. For example, n = 10
  // could take 6 and then 4. A return of 0 or -1 ends the loop with ok false.
  for (size_t done = 0; ok && done < n;) {
    const ssize_t w = ::write(fd, data + done, n - done);
    ok = w > 0;
    if (ok) done += static_cast<size_t>(w);
  }
  // The call comes before `&& ok` so that fsync and close run even after a failed write.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // Syncing the folder makes the new directory entry itself durable, not just the file's bytes.
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = folder >= 0 && ::fsync(folder) == 0 && ok;
  if (folder >= 0) ::close(folder);
  return ok;
}

// A large house: 40 pictures, 240 textured meshes of 12 boxes each, 4
// floors with rooms and viewpoints, 40 furnishing groups of 5 instances
// from a catalogue of 8 objects, and an override per mesh.
kevor::demo::ProjectSpec LargeProject() {
  using namespace kevor::demo;
  ProjectSpec p;
  for (int i = 1; i <= 40; ++i)
    p.pictures.push_back({i, 0, 0, Bitmap(128, 128, [i](int x, int y) {
                            // Red is the low byte of x*i, green the low byte of y*3, and blue x^y,
                            // which stays below 128 here. For example, x = 100 and i = 3 give red
                            // 300 & 0xFF = 44.
                            return static_cast<uint32_t>(((x * i) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 | (x ^ y));
                          })});
  for (int m = 0; m < 240; ++m) {
    std::vector<std::pair<Vec3, Vec3>> boxes;
    for (int b = 0; b < 12; ++b) {
      // Meshes lie in 20 columns 10 apart (m % 20) and 12 rows (m / 20). Each box shifts x by b
      // and climbs in steps of 30 through b % 4. For example, m = 25 and b = 5 give x = 55, z =
      // 10, y = 30.
      const float x = static_cast<float>((m % 20) * 10 + b), z = static_cast<float>((m / 20) * 10), y = static_cast<float>(b % 4) * 30;
      boxes.push_back({{x, y, z}, {x + 0.5f, y + 28, z + 9}});
    }
    // The tag runs 1..40, so each mesh's texture name points at one of the 40 pictures; tag 7
    // gives "DMO00007.BMP".
    const int tag = m % 40 + 1;
    char name[32];
    std::snprintf(name, sizeof name, "DMO%05d.BMP", tag);
    p.meshes.push_back({BoxesX("Teil" + std::to_string(m), boxes, name, 10), tag});
  }
  for (int f = 0; f < 4; ++f) {
    kevor::FloorRecord floor;
    floor.Key1 = f + 1;
    floor.Name = "Etage " + std::to_string(f + 1);
    floor.Plan = PlanMetafile(200, 120, {{0, 0, 200, 120}, {0, 0, 100, 60}});
    // Floors are stacked 30 units apart: floor f = 2 spans y 60 to 90.
    floor.FloorBox = {0, 30.0f * f, 0, 200, 30.0f * f + 30, 120};
    floor.LevelPoint = {100, 30.0f * f, 60};
    p.floors.push_back(floor);
    for (int k = 0; k < 10; ++k) {
      kevor::RoomRecord room;
      room.Name = "Raum " + std::to_string(k + 1);
      room.Key1 = f + 1;
      // Eight identical points, with PointCount kept equal to the vector's size.
      room.Points.assign(8, kevor::RoomPoint{10, 30.0f * f, 20});
      room.PointCount = 8;
      p.rooms.push_back(room);
    }
    kevor::CameraPositionRecord v;
    v.Name = "Blick " + std::to_string(f + 1);
    v.Y = 30.0f * f + 16;
    p.viewpoints.push_back(v);
  }
  for (int g = 0; g < 40; ++g) {
    kevor::FurnishingGroup group;
    // The paths cycle through O0..O7, the eight catalogue files RunSceneBench writes; g = 11 gives
    // O3.DMO.
    group.Path = "\\OBJECTS\\BENCH\\O" + std::to_string(g % 8) + ".DMO";
    group.Name = "Objekt " + std::to_string(g);
    group.InstanceCount = 5;
    group.Instances.resize(5);
    for (int i = 0; i < 5; ++i) {
      auto& inst = group.Instances[static_cast<size_t>(i)];
      inst.Position = {static_cast<float>(g * 4), 0, static_cast<float>(i * 20)};
      inst.Size = {8, 7, 6};
      inst.Angle = 0.3f * static_cast<float>(i);
      // The ids are unique across all 200 instances, BENCH0 to BENCH199.
      inst.Id = "BENCH" + std::to_string(g * 5 + i);
    }
    p.groups.push_back(std::move(group));
  }
  kevor::MeshOverride o;
  o.Changed = 1;
  o.Color = static_cast<int32_t>(0xFF808080u);
  // One identical override for each of the 240 meshes.
  p.overrides.assign(p.meshes.size(), o);
  return p;
}

}  // namespace

// Prints the medians, `scene ratio:` and `save ratio:`; false when something failed.
bool RunSceneBench(const fs::path& dir, int runs, double& sceneRatio, double& saveRatio) {
  using namespace kevor;
  const fs::path zuv = dir / "large.zuv", db = dir / "DATABASE", work = dir / "work";
  const demo::Bytes body = demo::ProjectBody(LargeProject());
  if (!demo::WriteCompressed(zuv, body)) return false;
  std::printf("large project: body %zu bytes, file %ju bytes\n", body.size(), static_cast<uintmax_t>(fs::file_size(zuv)));
  // Odd n writes a table and even n a bed, under DATABASE/OBJECTS/BENCH, where the group paths
  // point.
  for (int n = 0; n < 8; ++n)
    if (!demo::WriteCompressed(db / "OBJECTS" / "BENCH" / ("O" + std::to_string(n) + ".DMO"),
                               demo::ObjectBody(n % 2 ? demo::TableObject() : demo::BedObject())))
      return false;
  fs::create_directories(work);
  // The global settings are made once, before any timed run.
  Mod_Global::SetAppPath(winfs::ToWindows(dir));
  Mod_Global::SetZipControl(std::make_shared<zlibocx::ZlibIF>());
  const std::string file = winfs::ToWindows(zuv);

  std::vector<double> ours, raw;
  // Both sides add to the checksum, which is printed at the end.
  size_t checksum = 0;
  for (int run = 0; run < runs; ++run) {
    // The scene is freed after the clock stops, as the raw side's buffers are.
    std::optional<KEVOR_3DRecord> scene;
    auto t0 = Clock::now();
    {
      KEVOR_3DRecord& r = scene.emplace();
      rm::Direct3DRMCreate(r.D3DRM);
      r.D3DRM->CreateFrame(nullptr, r.ContentFrame);
      r.DatabasePath = winfs::ToWindows(db);
      project::ReadOptions options;
      options.workFolder = winfs::ToWindows(work);
      project::ReadState state;
      // A failed read ends the whole benchmark with false.
      if (project::ReadChunks(r, file, options, state) != 0) return false;
      project::CentreModel(r, state);
      project::CentreViewpoints(r);
      // The groups are indexed from 1 through FurnishingGroupCount inclusive.
      for (int32_t g = 1; g <= r.FurnishingGroupCount; ++g) {
        const std::string object = project::GroupFile(r.DatabasePath, r.FurnishingGroups[g]);
        WorldObject o;
        o.SetWorkFolder(options.workFolder);
        // Each group's catalogue object is loaded into a fresh WorldObject within the timed span.
        o.Load(object, r.ObjectTextureCounter);
        project::PlaceGroup(r, r.FurnishingGroups[g], object, o);
      }
      checksum += state.meshes.size() + static_cast<size_t>(r.PlacedObjectCount);
    }
    auto t1 = Clock::now();
    ours.push_back(Seconds(t1 - t0));
    scene.reset();

    auto t2 = Clock::now();
    const std::vector<uint8_t> packed = ReadWholeFile(zuv.string());
    // Sized to exactly body.size(), since the file holds that body compressed.
    std::vector<uint8_t> plain(body.size());
    uLongf n = plain.size();
    if (uncompress(plain.data(), &n, packed.data(), packed.size()) != Z_OK) return false;
    checksum += n;
    auto t3 = Clock::now();
    raw.push_back(Seconds(t3 - t2));
  }
  std::sort(ours.begin(), ours.end());
  std::sort(raw.begin(), raw.end());
  // The median is element size / 2 of the sorted times, so runs must be at least 1. With 5 runs
  // this is index 2, the middle; with 4 it is index 2, the upper of the two middle values.
  const double o = ours[ours.size() / 2], w = raw[raw.size() / 2];
  std::printf("open to the scene (read + .x meshes + textures + placement): %.2f ms\n", o * 1000);
  std::printf("raw zlib inflation of the same file:                          %.2f ms\n", w * 1000);
  // Above 1 means opening costs more than plain inflation; o = 0.12 s and w = 0.03 s give 4.00.
  sceneRatio = o / w;
  std::printf("scene ratio: %.2f\n", sceneRatio);

  // Saving the opened project against deflating the saved body at the same level.
  KEVOR_3DRecord r;
  rm::Direct3DRMCreate(r.D3DRM);
  r.D3DRM->CreateFrame(nullptr, r.ContentFrame);
  r.DatabasePath = winfs::ToWindows(db);
  // Only this record, used for saving, gets ProjectFile set to the opened file.
  r.ProjectFile = file;
  project::ReadOptions options;
  options.workFolder = winfs::ToWindows(work);
  project::ReadState state;
  // The project is read once, outside any clock, and furnishing is not placed this time.
  if (project::ReadChunks(r, file, options, state) != 0) return false;
  project::CentreModel(r, state);
  zlibocx::ZlibIF zip;
  const std::string target = winfs::ToWindows(dir / "saved.zuv");
  std::vector<double> save, deflate;
  // Both sides wait on the disk (fsync), whose time varies most on a busy
  // machine: three times the runs for a steady median.
  for (int run = 0; run < 3 * runs; ++run) {
    auto t0 = Clock::now();
    if (!project::WriteProject(r, zip, target)) return false;
    auto t1 = Clock::now();
    save.push_back(Seconds(t1 - t0));

    // The file just saved is read back and inflated before t2, so the deflate side gets the exact
    // body the save produced without timing that step.
    const std::vector<uint8_t> packed = ReadWholeFile(winfs::Resolve(target).string());
    // Twice the generated body's size leaves room for a saved body of a different length; the
    // resize to n trims it.
    std::vector<uint8_t> saved(body.size() * 2);
    uLongf n = saved.size();
    if (uncompress(saved.data(), &n, packed.data(), packed.size()) != Z_OK) return false;
    saved.resize(n);
    auto t2 = Clock::now();
    // compressBound gives the worst-case output size; compress2 then lowers m to the real length.
    uLongf m = compressBound(static_cast<uLong>(saved.size()));
    std::vector<uint8_t> out(m);
    // It uses the same compression level as the zip object used by the save, so both sides deflate
    // alike.
    if (compress2(out.data(), &m, saved.data(), static_cast<uLong>(saved.size()), zip.CompressionLevel) != Z_OK)
      return false;
    // Written and flushed to disk, file and folder, as the save is.
    if (!WriteDurably(dir, "deflated", out.data(), m)) return false;
    auto t3 = Clock::now();
    deflate.push_back(Seconds(t3 - t2));
    checksum += m;
  }
  std::sort(save.begin(), save.end());
  std::sort(deflate.begin(), deflate.end());
  // The medians are taken over 3 * runs samples each.
  const double sv = save[save.size() / 2], df = deflate[deflate.size() / 2];
  std::printf("save (inflate old, keep model, write chunks, deflate, write, sync): %.2f ms\n", sv * 1000);
  std::printf("zlib deflate of the same body at the same level, write, sync:      %.2f ms\n", df * 1000);
  // Above 1 means saving costs more than a bare deflate, write and sync of the same body.
  saveRatio = sv / df;
  std::printf("save ratio: %.2f\n", saveRatio);
  std::printf("(checksum %zu)\n", checksum);
  return true;
}
