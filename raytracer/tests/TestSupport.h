// Helpers shared by the renderer tests: scenes from text, temporary files.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raytracer/SceneReader.h"

namespace kvrender::test {

// Parses the scene text from memory into the given scene and returns the reader's result. The
// process-wide reader defaults (texture and transform list) and the scene's object, light and
// image lists are reset first, so each call starts from the same state whatever earlier tests
// read.
inline int ReadText(RenderScene& scene, const std::string& text) {
  SceneFile f;
  f.openMemory(text);
  ReaderDefaults& d = ProcessReaderDefaults();
  SetDefaultTexture(d.texture);
  ClearTransformList(d.transform);
  scene.objects.clear();
  scene.lights.clear();
  scene.images.clear();
  return ReadSceneFrom(scene, f);
}

// Creates a uniquely named directory under /tmp and removes it with all its contents on
// destruction. Both write overloads store data in binary mode and return the full path.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/kvrender-test-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string write(const std::string& name, const std::string& data) const {
    std::ofstream(file(name), std::ios::binary) << data;
    return file(name);
  }
  std::string write(const std::string& name, const std::vector<uint8_t>& data) const {
    std::ofstream(file(name), std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                      static_cast<std::streamsize>(data.size()));
    return file(name);
  }

 private:
  std::filesystem::path path_;
};

// Returns every byte of the file in order. A file that cannot be opened yields an empty vector.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace kvrender::test
