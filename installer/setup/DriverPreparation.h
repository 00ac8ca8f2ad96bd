// The 3D driver prepared once after an install: the installed program draws
// the first frame of an installed project headless, as the installing user,
// so that the driver's shader cache holds what the first start compiles.
// Its own files (settings, language, desktop entries) go to a private folder
// removed afterwards; only the driver's cache is the user's. It never fails
// the install: an error, a crash or a hang (ended at the limit) only leaves
// the cache cold. KV_DRIVER_PREPARATION=off turns it off; without an
// absolute cache folder (XDG_CACHE_HOME or HOME) it does not run.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace pkstub {

struct SetupState;

class DriverPreparation {
 public:
  // Starts the preparation for what `s` installed: the installed program
  // that opens the project type and the first installed project of that
  // type. Nothing starts without both, or with the switch off.
  explicit DriverPreparation(const SetupState& s);
  // Starts `program` (a Linux path) on `project`.
  DriverPreparation(const std::string& program, const std::string& project);
  // Waits for the rest of the limit, then ends what still runs and removes
  // its folder.
  ~DriverPreparation();
  // The finish page closed: what still runs is ended at once (its process
  // group) and its folder removed; the setup does not wait.
  void end();
  // Lets go without waiting or ending it, as a kill of the setup does: it
  // ends at its limit and removes its folder itself.
  void release();
  DriverPreparation(const DriverPreparation&) = delete;
  DriverPreparation& operator=(const DriverPreparation&) = delete;

  // The longest the preparation may take from its start (tests shorten it).
  static std::chrono::milliseconds limit;
  // end() ends it at once (tests that look at what the preparation did turn
  // that off: it is then waited for).
  static bool endWithThePage;

  int pid() const { return pid_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  void start(const std::string& program, const std::string& project);
  void Remove();

  int pid_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  std::filesystem::path folder_;
};

}  // namespace pkstub
