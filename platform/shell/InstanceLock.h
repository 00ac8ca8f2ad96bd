// A per-user single-instance lock: an exclusive flock on a lock file in the
// user's runtime folder. The lock lives as long as the object (and the
// process: the system drops it when the process ends, however it ends).
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace shellapi {

class InstanceLock {
 public:
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  enum class Result { Acquired, HeldElsewhere, Unavailable };

  // Takes the lock named `name` in `folder` (default: RuntimeFolder()).
  // HeldElsewhere: another holder has it. Unavailable: no lock file could be
  // made (a folder that is not this user's alone, or not writable); the
  // caller cannot tell and should carry on.
  static Result Acquire(std::string_view name, std::unique_ptr<InstanceLock>* lock,
                        const std::filesystem::path& folder = {});

  const std::filesystem::path& path() const { return path_; }

 private:
  InstanceLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::filesystem::path path_;
};

// $XDG_RUNTIME_DIR when it is a folder of this user's, else a private
// folder (0700) under the temporary folder named after the user id.
std::filesystem::path RuntimeFolder();

}  // namespace shellapi
