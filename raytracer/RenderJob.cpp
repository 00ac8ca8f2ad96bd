/*
 * Runs one render job. RenderStart resets the per-job state; RunStages then reads and prepares the
 * scene, opens the picture, allocates the anti-alias corner cache, writes the TGA header and
 * renders, reporting stage numbers through the hook. FinishRender runs after every outcome,
 * including an early return and an exception, and flushes and commits the picture, then frees the
 * cache and the scene. The picture is a ReplacingFile written through a stdio stream on a
 * duplicate of its descriptor, with a large buffer the job owns.
 */
#include "raytracer/RenderJob.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <thread>

#include "raytracer/SceneReader.h"
#include "raytracer/ScenePrep.h"

namespace kvrender {

namespace {
// 256 KiB output buffer.
constexpr size_t kOutputBuffer = size_t{256} << 10;
}  // namespace

void RenderJob::RenderStart(RenderScene& scene, const std::optional<std::string>& inFile,
                            const std::optional<std::string>& outFile, const JobHooks& hooks) {
  auto stage = [&](int32_t n) {
    if (hooks.stage) hooks.stage(n);
  };
  output_ = nullptr;
  scene.settings.needsNoise = 0;
  loop_.resetRows();
  stage(1);
  // Every early end returns to FinishRender, which releases exactly
  // what the stages before it created; so does an exception from a hook.
  try {
    RunStages(scene, inFile, outFile, hooks, stage);
  } catch (...) {
    FinishRender(scene);
    throw;
  }
  FinishRender(scene);
}

void RenderJob::RunStages(RenderScene& scene, const std::optional<std::string>& inFile,
                          const std::optional<std::string>& outFile, const JobHooks& hooks,
                          const std::function<void(int32_t)>& stage) {
  // A scene that was never named, or one that fails to read, ends the job with nothing opened.
  if (!inFile || ReadScene(scene, *inFile) == 0) return;
  PrepareScene(scene);
  // No output name, or an empty one, sets the format to none, so no picture file is opened.
  if (!outFile || outFile->empty()) scene.settings.outputFormat = kFormatNone;
  if (scene.settings.outputFormat != kFormatNone) {
    if (!OpenOutput(*outFile)) return;
  }
  stage(2);
  if (scene.settings.antiAliasRecursion >= 1 &&
      !loop_.allocateCornerCache(scene.settings.width, scene.settings.antiAliasRecursion))
    return;
  stage(3);
  if (output_ && scene.settings.outputFormat == kFormatTga)
    loop_.WriteOutputHeader(scene, output_, scene.settings.width, scene.settings.height);
  stage(4);
  stage(5);  // rendering begins
  loop_.resetRows();
  // The renderer's result is not checked, so a cancelled render still reaches stages 6 and 7.
  loop_.RenderImage(scene, output_, hooks.rows);
  stage(6);
  stage(7);
}

bool RenderJob::OpenOutput(const std::string& file) {
  picture_.emplace();
  if (!picture_->Open(std::filesystem::path(file))) return false;
  // A path-only handle on whatever already has the name, not following a link; -1 when nothing is
  // there.
  replaced_ = ::open(file.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  // The stream closes only this copy, so the ReplacingFile keeps its own descriptor for Commit.
  const int fd = ::dup(picture_->Descriptor());
  output_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!output_ && fd >= 0) ::close(fd);
  if (!output_) return false;
  // Not cleared: its pages are touched as rows are written, not all up front.
  if (!outputBuffer_) outputBuffer_ = std::make_unique_for_overwrite<char[]>(kOutputBuffer);
  std::setvbuf(output_, outputBuffer_.get(), _IOFBF, kOutputBuffer);
  return true;
}

void RenderJob::DropReplaced() {
  if (replaced_ < 0) return;
  const int fd = replaced_;
  replaced_ = -1;
  try {
    // The closing runs on a detached thread; if no thread can be started, it closes here instead.
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
  }
}

void RenderJob::FinishRender(RenderScene& scene) {
  if (output_) {
    loop_.FinishOutputFile(scene, output_);
    // fclose flushes the buffer, so a failed final write shows up as a failed close.
    const bool closed = std::fclose(output_) == 0;
    output_ = nullptr;
    // The replaced picture is dropped in the background only when the stream closed cleanly and
    // the commit succeeded.
    if (closed && picture_->Commit()) DropReplaced();
  }
  // Otherwise the held handle is closed on this thread.
  if (replaced_ >= 0) ::close(replaced_);
  replaced_ = -1;
  picture_.reset();
  if (loop_.cornerCacheAllocated()) loop_.releaseCornerCache();
  FreeScene(scene);
}

}  // namespace kvrender
