// One rendering job from start to end: read and prepare the scene, open the
// picture, render, and release everything, reporting each stage.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/fs/ReplacingFile.h"
#include "raytracer/RenderLoop.h"
#include "raytracer/RenderScene.h"

namespace kvrender {

struct JobHooks {
  std::function<void(int32_t stage)> stage;  // stage numbers 1 to 7
  RowHook rows;                              // each finished row; true stops the job
};

class RenderJob {
 public:
  // Runs one job. `inFile` unset means no scene was ever named; an empty
  // `outFile` (or unset) switches the output format to none for good.
  void RenderStart(RenderScene& scene, const std::optional<std::string>& inFile,
                   const std::optional<std::string>& outFile, const JobHooks& hooks);

 private:
  void RunStages(RenderScene& scene, const std::optional<std::string>& inFile,
                 const std::optional<std::string>& outFile, const JobHooks& hooks,
                 const std::function<void(int32_t)>& stage);
  void FinishRender(RenderScene& scene);
  // The picture is written beside its name, never through a link there, and
  // takes the name when the job ends.
  bool OpenOutput(const std::string& file);
  // Closes the picture that was replaced off this thread: its last
  // reference goes there, and with it the freeing of its blocks, which
  // otherwise falls to the rename at the job's end.
  void DropReplaced();

  // What a job has created; FinishRender releases exactly that.
  RenderLoop loop_;
  std::optional<winfs::ReplacingFile> picture_;
  std::FILE* output_ = nullptr;
  int replaced_ = -1;  // the picture being replaced, held while the job runs
  // Rows are written in large pieces: a call to the system for every few
  // rows costs the thread that reports them.
  std::unique_ptr<char[]> outputBuffer_;
};

}  // namespace kvrender
