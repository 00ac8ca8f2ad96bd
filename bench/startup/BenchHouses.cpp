/*
 * Builds a private user base for the benchmarks and starts the main program inside it.
 * WriteBenchBase lays out a C: tree under the folder with the demo catalogue, an ini naming its
 * database folder, a language file and two compressed projects. NewBenchBase first makes a fresh
 * folder under /tmp. MainProgramBeside finds the executable, UseBase and ExecMainProgram point a
 * child's environment at the base before exec, and RunProgram forks and waits for helper tools.
 */
#include "BenchHouses.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tools/demo_house/DemoContent.h"

namespace bench {

namespace fs = std::filesystem;
using namespace kevor::demo;

namespace {

// Creation errors are ignored; the result rests on chmod alone, so a folder that could not be made
// fails there.
bool Private(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return ::chmod(dir.c_str(), 0700) == 0;
}

// The demo house with 20 meshes of 1250 textured boxes (12 triangles each)
// standing in rows on both storeys.
ProjectSpec BigHouse(size_t& triangles) {
  ProjectSpec p = DemoHouse();
  triangles = 0;
  for (int m = 0; m < 20; ++m) {
    std::vector<std::pair<Vec3, Vec3>> boxes;
    // Meshes 0-9 stand on the ground storey, 10-19 at height 30, so each storey holds 12,500
    // boxes.
    const float y0 = m < 10 ? 0.0f : 30.0f;
    for (int i = 0; i < 1250; ++i) {
      const int cell = (m % 10) * 1250 + i;  // 12,500 cells on a 125 x 100 grid per storey
      // Example: cell 130 gives column 5 and row 1, so x = 4 + 5 * 0.9 = 8.5 and z = 4.9.
      const float x = 4 + float(cell % 125) * 0.9f, z = 4 + float(cell / 125) * 0.9f;
      // (cell * 7) % 13 runs 0..12, so heights span 1 to 7 in steps of 0.5.
      const float h = 1 + float((cell * 7) % 13) * 0.5f;
      boxes.push_back({{x, y0, z}, {x + 0.6f, y0 + h, z + 0.6f}});
    }
    // 20 meshes of 1250 boxes of 12 triangles make 300,000 in all.
    triangles += boxes.size() * 12;
    p.meshes.push_back({BoxesX("Moebel_" + std::to_string(m), boxes, "DMO00001.BMP", 2), 1});
  }
  p.overrides.resize(p.meshes.size());
  return p;
}

}  // namespace

bool WriteBenchBase(const fs::path& folder, BenchBase& out) {
  out.folder = folder;
  const fs::path c = folder / "c";
  // The folders are made in this order, and the first failure stops the rest.
  if (!Private(folder) || !Private(c / "KEVOR") || !Private(c / "WINDOWS" / "SYSTEM32") || !Private(folder / "run") ||
      !Private(folder / "projects"))
    return false;
  out.demo = folder / "projects" / "DEMOHAUS.ZUV";
  out.big = folder / "projects" / "HAUS300K.ZUV";
  const std::string ini = "C:\\KEVOR\\DATABASE\r\n";
  // The && chain stops at the first failed write.
  return WriteDemoCatalogue(c / "KEVOR" / "DATABASE") &&
         WriteFile(c / "WINDOWS" / "SYSTEM32" / "kv_tom32.ini", Bytes(ini.begin(), ini.end())) &&
         WriteFile(c / "KEVOR" / "lang.ini", Bytes(4, 0)) && WriteCompressed(out.demo, ProjectBody(DemoHouse())) &&
         WriteCompressed(out.big, ProjectBody(BigHouse(out.bigTriangles)));
}

std::optional<BenchBase> NewBenchBase(const std::string& name) {
  std::string tmpl = "/tmp/kv-bench-" + name + "-XXXXXX";
  // mkdtemp rewrites the XXXXXX in tmpl's own buffer, so tmpl then names the real folder.
  if (!::mkdtemp(tmpl.data())) {
    std::fprintf(stderr, "cannot make a folder for the houses\n");
    return std::nullopt;
  }
  BenchBase base;
  if (!WriteBenchBase(tmpl, base)) {
    std::fprintf(stderr, "cannot write the houses into %s\n", tmpl.c_str());
    return std::nullopt;
  }
  return base;
}

fs::path MainProgramBeside() {
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "Zimview";
  if (fs::exists(program)) return program;
  std::fprintf(stderr, "no Zimview beside this program\n");
  return {};
}

int RunProgram(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal gives -1, and a failed exec gives 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The environment of a process of the main program in the base.
void UseBase(const BenchBase& base) {
  const std::string b = base.folder.string();
  ::setenv("KV_USER_BASE", b.c_str(), 1);
  ::setenv("HOME", b.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (b + "/run").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (b + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (b + "/data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (b + "/cache").c_str(), 1);
  ::unsetenv("KV_TEST");
}

void ExecMainProgram(const fs::path& program, const BenchBase& base, const fs::path& project, const std::string& display,
                     int traceFd, bool stay) {
  UseBase(base);
  ::setenv("DISPLAY", display.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("KV_STARTUP_TRACE", std::to_string(traceFd).c_str(), 1);
  if (stay) ::setenv("KV_STARTUP_TRACE_STAY", "1", 1);
  // Only stdout goes to /dev/null; stderr stays with the caller.
  const int devnull = ::open("/dev/null", O_WRONLY);
  ::dup2(devnull, 1);
  ::execl(program.c_str(), program.c_str(), project.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace bench
