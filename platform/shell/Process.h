// Programs started as processes: an argument vector, never a command line
// that a shell would read, and a non-blocking question whether one still runs.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace winshell {

// Sets an environment variable for this process alone: the programs started
// here get the environment without it. It changes the environment, so it is
// called while the process has one thread.
void SetForThisProcessOnly(const char* name, const char* value);

struct StartOptions {
  bool ownGroup = false;       // a process group of its own, ended whole by EndProcess
  bool discardOutput = false;  // standard output and error into /dev/null
  // "NAME=value" entries in place of those of their names in the child
  // environment; a plain "NAME" leaves that name out.
  std::vector<std::string> environment;
};

// Starts `program` (a Linux path) with `args` (without the program itself).
// Standard input reads nothing. The process id, or empty when it could not
// be started.
std::optional<int> StartProcess(const std::string& program, const std::vector<std::string>& args,
                                const StartOptions& options = {});

// Ends a process StartProcess started (with its group, when it has one of
// its own) and collects it.
void EndProcess(int pid);

// How long RunAndWait waits, and what runs meanwhile.
struct Waiting {
  // The program's time; then it is ended (ETIMEDOUT).
  std::chrono::milliseconds limit = std::chrono::milliseconds::max();
  // Called about every 20 ms while the program runs (a window's events);
  // false ends the program (ECANCELED).
  std::function<bool()> keepWaiting;
};

// Runs `program` (a name without "/" is looked up on PATH) with `args` in a
// process group of its own, standard input reading nothing and its output
// discarded, and waits for it. Its exit code (-1 when a signal ended it), or
// empty with the cause in `error`: not started (ENOENT: not there), or
// ended with its group (SIGKILL) at the limit (ETIMEDOUT), when
// keepWaiting says so or this process is asked to end (ECANCELED).
std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& args,
                              int* error = nullptr, const Waiting& waiting = {});

// Starts `program` with `args` on its own (a session of its own, standard
// input reading nothing): nothing here waits for it, and its end leaves no
// process behind. False when it could not be started (the program missing
// or not executable included).
bool StartDetached(const std::string& program, const std::vector<std::string>& args);

// True while the process runs. Its exit is collected here, so an ended
// process leaves nothing behind; an id that is not ours reads as ended.
bool ProcessRunning(int pid);

// Exit code of an ended process of ours, once it has been seen ending.
std::optional<int> ProcessExitCode(int pid);

}  // namespace winshell
