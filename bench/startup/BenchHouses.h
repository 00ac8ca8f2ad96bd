// The houses the start-up and walking benchmarks open, and a private user
// base that the main program starts in: the demo catalogue as its data root,
// the language already chosen (German), the demo house and a 300k-triangle
// house (the demo house with 25,000 pieces of box furniture in 20 meshes).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct BenchBase {
  std::filesystem::path folder;   // KV_USER_BASE
  std::filesystem::path demo;     // DEMOHAUS.ZUV
  std::filesystem::path big;      // HAUS300K.ZUV
  size_t bigTriangles = 0;
};

// Writes the base into `folder` (made 0700); false when a file cannot be written.
bool WriteBenchBase(const std::filesystem::path& folder, BenchBase& out);

// In a child process: runs the main program `program` on `project` in the
// base on `display`, its start-up milestones written to `traceFd`
// (KV_STARTUP_TRACE), its output to /dev/null; `stay`: it runs on after the
// first frame. Does not return.
[[noreturn]] void ExecMainProgram(const std::filesystem::path& program, const BenchBase& base,
                                  const std::filesystem::path& project, const std::string& display, int traceFd,
                                  bool stay = false);

// The environment of a process of the main program in the base (its user
// base, home and XDG folders).
void UseBase(const BenchBase& base);

// The main program beside the running one, or empty (and a message on
// stderr) when it is not there.
std::filesystem::path MainProgramBeside();

// Runs a program (looked up in PATH) to its end; its exit code, or -1.
int RunProgram(const std::vector<std::string>& args);

// A fresh folder "/tmp/kv-bench-<name>-XXXXXX" with the base written into it;
// none (and a message on stderr) when it cannot be made.
std::optional<BenchBase> NewBenchBase(const std::string& name);

}  // namespace bench
