// Programs started as processes: an argument vector, never a command line
// that a shell would read, and a non-blocking question whether one still runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace winshell {

// Sets an environment variable for this process alone: the programs started
// here get the environment without it. It changes the environment, so it is
// called while the process has one thread.
void SetForThisProcessOnly(const char* name, const char* value);

// Starts `program` (a Linux path) with `args` (without the program itself).
// Standard input reads nothing. The process id, or empty when it could not
// be started.
std::optional<int> StartProcess(const std::string& program, const std::vector<std::string>& args);

// Runs `program` (a name without "/" is looked up on PATH) with `args`,
// standard input reading nothing and its output discarded, and waits for
// it. Its exit code (-1 when a signal ended it), or empty when it could not
// be started, with the cause in `startError` (ENOENT: not there).
std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& args,
                              int* startError = nullptr);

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
