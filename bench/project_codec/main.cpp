// Opening a large project: inflating it through the compression object,
// walking the chain and decoding every record, against plain zlib inflation
// of the same file into memory; then opening a large generated project to
// the scene and saving it (SceneBench.cpp). Every file is read whole with one
// read on both sides. Prints the times, each case's ratio (`codec ratio:`,
// `scene ratio:`, `save ratio:`) and `ratio:` for the worst.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "WholeFile.h"
#include "controls/project/ProjectBody.h"
#include "controls/project/ProjectWriter.h"
#include "platform/zlib/ZlibIF.h"

bool RunSceneBench(const std::filesystem::path& dir, int runs, double& sceneRatio, double& saveRatio);

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

void AppendChunk(records::RecordWriter& w, uint8_t kind, int32_t count, const Bytes& data, int32_t tag = 0) {
  kevor::ChunkHeader h;
  h.Kind = kind;
  h.Count = count;
  h.Tag = tag;
  h.DataPos = static_cast<int32_t>(w.nextPosition() + kevor::ChunkHeader::kSize);
  h.NextPos = static_cast<int32_t>(h.DataPos + data.size());
  records::WriteRecord(w, h);
  w.bytes(data);
}

template <class T>
Bytes Encode(const std::vector<T>& values) {
  records::RecordWriter w;
  records::WriteRecords(w, values);
  return w.take();
}

// Text mesh data of about `size` bytes: vertex lines as an exporter writes them.
Bytes MeshText(std::mt19937& rng, size_t size) {
  std::uniform_real_distribution<float> d(-20, 20);
  std::string s = "xof 0302txt 0064\nMesh {\n";
  char line[96];
  while (s.size() < size - 16) {
    std::snprintf(line, sizeof line, " %.4f;%.4f;%.4f;,\n", d(rng), d(rng), d(rng));
    s += line;
  }
  s += "}\n";
  return Bytes(s.begin(), s.end());
}

// Picture data of `size` bytes: smooth gradients with noise, as photos compress.
Bytes Picture(std::mt19937& rng, size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>((i / 3) % 256 + rng() % 16);
  return b;
}

Bytes MakeModelPart(std::mt19937& rng) {
  records::RecordWriter w;
  for (int i = 1; i <= 50; ++i) AppendChunk(w, kevor::kChunkPicture, 100 * 1024, Picture(rng, 100 * 1024), i);
  for (int i = 1; i <= 200; ++i) {
    Bytes mesh = MeshText(rng, 20 * 1024);
    AppendChunk(w, kevor::kChunkMesh, static_cast<int32_t>(mesh.size()), mesh, i % 50 + 1);
  }
  std::vector<kevor::CameraPositionRecord> views(12);
  for (auto& v : views) v.Name = "Blick";
  AppendChunk(w, kevor::kChunkViewpoints, 12, Encode(views));
  for (int f = 1; f <= 5; ++f) {
    kevor::FloorRecord floor;
    floor.Key1 = f;
    floor.Name = "Etage " + std::to_string(f);
    floor.Plan = Picture(rng, 40 * 1024);
    floor.FloorBox = {0, 3.0f * f, 0, 20, 3.0f * f + 3, 15};
    records::RecordWriter fw;
    records::WriteRecord(fw, floor);
    AppendChunk(w, kevor::kChunkFloor, static_cast<int32_t>(floor.Plan.size()), fw.take());
  }
  std::vector<kevor::RoomRecord> rooms(40);
  records::RecordWriter sizes;
  for (size_t i = 0; i < rooms.size(); ++i) {
    rooms[i].Name = "Raum " + std::to_string(i + 1);
    rooms[i].Key1 = static_cast<int32_t>(i % 5 + 1);
    rooms[i].PointCount = 8;
    rooms[i].Points.resize(8, kevor::RoomPoint{1, 0, 2});
    sizes.i32(8);
  }
  AppendChunk(w, kevor::kChunkRoomSizes, 40, sizes.take());
  AppendChunk(w, kevor::kChunkRooms, 40, Encode(rooms));
  return w.take();
}

std::vector<kevor::FurnishingGroup> MakeFurnishing() {
  std::vector<kevor::FurnishingGroup> groups(100);
  int n = 0;
  for (auto& g : groups) {
    g.Path = "\\OBJECTS\\MOEBEL\\OBJEKT" + std::to_string(++n) + ".DMO";
    g.Name = "Objekt " + std::to_string(n);
    g.Description = "Beschreibung";
    g.InstanceCount = 5;
    g.Instances.resize(5);
    for (auto& i : g.Instances) i.Id = "ABCDEFGHIJKLMNOPQRSTUVWX";
  }
  return groups;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kv_bench_project_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string bodyPath = (dir / "body").string();
  const std::string zuvPath = (dir / "project.zuv").string();
  const std::string inflatedPath = (dir / "1.~").string();

  std::mt19937 rng(42);
  const Bytes model = MakeModelPart(rng);
  kevor::MeshOverride colour;
  colour.Changed = 1;
  colour.Color = 0x00808080;
  colour.TexturePath = "C:\\TEXTURES\\A.BMP";
  const std::vector<kevor::MeshOverride> overrides(200, colour);
  const Bytes body = kevor::WriteProjectBody(model, MakeFurnishing(), overrides);
  std::ofstream(bodyPath, std::ios::binary).write(reinterpret_cast<const char*>(body.data()), std::streamsize(body.size()));

  zlibocx::ZlibIF zip;
  zip.InputFileName = bodyPath;
  zip.OutputFileName = zuvPath;
  if (zip.Compress() != zlibocx::kStatusOk) return 1;
  std::printf("project body %zu bytes, file %ju bytes\n", body.size(), static_cast<uintmax_t>(fs::file_size(zuvPath)));

  const int runs = 15;
  std::vector<double> ours, raw;
  size_t checksum = 0;
  for (int run = 0; run < runs; ++run) {
    auto t0 = Clock::now();
    zip.InputFileName = zuvPath;
    zip.OutputFileName = inflatedPath;
    if (zip.Decompress() != zlibocx::kStatusOk) return 1;
    const Bytes inflated = ReadWholeFile(inflatedPath);
    kevor::ProjectContents p = kevor::ReadProjectBody(inflated);
    checksum += p.Meshes.size() + p.FurnishingGroups.size() + p.MeshOverrides.size() + p.Rooms.size();
    fs::remove(inflatedPath);
    auto t1 = Clock::now();
    ours.push_back(Seconds(t1 - t0));

    auto t2 = Clock::now();
    const Bytes packed = ReadWholeFile(zuvPath);
    Bytes plain(body.size());
    uLongf n = plain.size();
    if (uncompress(plain.data(), &n, packed.data(), packed.size()) != Z_OK) return 1;
    checksum += n;
    auto t3 = Clock::now();
    raw.push_back(Seconds(t3 - t2));
  }
  std::sort(ours.begin(), ours.end());
  std::sort(raw.begin(), raw.end());
  const double oursMedian = ours[runs / 2], rawMedian = raw[runs / 2];
  std::printf("open (inflate + walk + decode): %.2f ms\n", oursMedian * 1000);
  std::printf("raw zlib inflation:             %.2f ms\n", rawMedian * 1000);
  std::printf("codec ratio: %.2f\n", oursMedian / rawMedian);
  std::printf("(checksum %zu)\n", checksum);
  double sceneRatio = 0, saveRatio = 0;
  const bool scene = RunSceneBench(dir, 7, sceneRatio, saveRatio);
  fs::remove_all(dir);
  if (!scene) return 1;
  std::printf("ratio: %.2f\n", std::max({oursMedian / rawMedian, sceneRatio, saveRatio}));
  return 0;
}
