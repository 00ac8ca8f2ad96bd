// Ends the engine's processes with the program, however the program ends:
// an exit, a lost display, or SIGKILL, after which the engine's processes
// would otherwise linger and end in an error (a core) of their own. A small
// process forked for the purpose waits for the program's end (its pipe
// closing) and then kills (SIGKILL) the processes it was told of that are
// still the same processes (by their start time).
#pragma once

#include <mutex>
#include <set>

namespace webengine {

class EngineReaper {
 public:
  // Forks the watcher; Running() is false where it could not be made.
  EngineReaper();
  // Closes the pipe: the watcher ends the processes it was told of and
  // goes (in the program this happens only as the process ends).
  ~EngineReaper();
  EngineReaper(const EngineReaper&) = delete;
  EngineReaper& operator=(const EngineReaper&) = delete;

  bool Running() const { return pipe_ >= 0; }
  // Told of an engine's process; one already told of is skipped.
  void Watch(int pid);
  // The watcher's process id.
  int Watcher() const { return child_; }

 private:
  int pipe_ = -1;
  int child_ = -1;
  std::mutex m_;
  std::set<int> told_;
};

}  // namespace webengine
