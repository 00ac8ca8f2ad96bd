// The processes below one process, and figures of their memory from /proc,
// for the engine's benchmarks.
#pragma once

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Process {
  int ppid = 0;
  std::string name;
};

// Every live process by pid.
inline std::map<int, Process> Processes() {
  std::map<int, Process> out;
  DIR* d = opendir("/proc");
  while (dirent* e = d ? readdir(d) : nullptr) {
    const int pid = atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (sscanf(line.c_str() + close + 2, "%c %d", &state, &ppid) != 2 || state == 'Z') continue;
    out[pid] = {ppid, line.substr(open + 1, close - open - 1)};
  }
  if (d) closedir(d);
  return out;
}

// The processes below `root` (not itself), with their names.
inline std::vector<std::pair<int, std::string>> ProcessesBelow(int root) {
  const auto all = Processes();
  std::vector<std::pair<int, std::string>> out;
  for (const auto& [pid, info] : all) {
    int p = info.ppid;
    for (int hops = 0; p > 1 && p != root && hops < 64; ++hops) {
      const auto it = all.find(p);
      p = it == all.end() ? 0 : it->second.ppid;
    }
    if (p == root) out.emplace_back(pid, info.name);
  }
  return out;
}

// A "Key: N kB" line of a /proc file of pid ("status" VmRSS:,
// "smaps_rollup" Pss:); 0 when there is none.
inline long KbOf(int pid, const char* file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string word;
  long value = 0;
  while (in >> word) {
    if (word == key) {
      in >> value;
      return value;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

}  // namespace bench
