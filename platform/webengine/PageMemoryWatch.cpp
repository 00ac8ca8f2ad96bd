/*
 * Watches this program's descendant processes whose names start with a given prefix, and kills
 * with SIGKILL any whose resident memory passes a limit. The constructor starts a thread running
 * Run. Every 100 ms that thread reads the resident size of each listed process from /proc. Every
 * third pass it rebuilds the list and hands engine processes to the reaper. The destructor sets
 * stop_ and writes to the eventfd so that the poll returns at once, then joins the thread.
 */
#include "platform/webengine/PageMemoryWatch.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/webengine/EngineReaper.h"

namespace webengine {

namespace {

constexpr int kLookMs = 100;         // resident memory read this often
constexpr int kRescanEvery = 3;      // and the processes listed every third look
constexpr const char* kEngineProcesses = "WebKit";  // the names of all the engine's processes

struct Stat {
  int ppid = 0;
  std::string name;
};

// The name lies between the first '(' and the last ')', since a name may itself hold parentheses;
// state and parent follow. Zombies and unreadable entries give false.
bool ReadStat(int pid, Stat* out) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* f = std::fopen(path, "re");
  if (!f) return false;
  char line[512] = {};
  const bool ok = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  const char* open = std::strchr(line, '(');
  const char* close = std::strrchr(line, ')');
  if (!ok || !open || !close || close < open) return false;
  out->name.assign(open + 1, close);
  char state = 0;
  // close + 2 skips the ") " before the state letter.
  return std::sscanf(close + 2, "%c %d", &state, &out->ppid) == 2 && state != 'Z';
}

// Processes below `root` whose name starts with `name`.
std::vector<int> Find(int root, const char* name) {
  std::map<int, Stat> all;
  DIR* d = opendir("/proc");
  while (dirent* e = d ? readdir(d) : nullptr) {
    // Entries that are not numbers give 0 and are skipped.
    const int pid = std::atoi(e->d_name);
    Stat s;
    if (pid > 0 && ReadStat(pid, &s)) all[pid] = s;
  }
  if (d) closedir(d);
  std::vector<int> out;
  for (const auto& [pid, s] : all) {
    if (s.name.rfind(name, 0) != 0) continue;
    int p = s.ppid;
    // Climbs parents until it reaches root, pid 1 or an unlisted parent, for at most 32 hops.
    for (int hops = 0; p > 1 && p != root && hops < 32; ++hops) {
      const auto it = all.find(p);
      p = it == all.end() ? 0 : it->second.ppid;
    }
    if (p == root) out.push_back(pid);
  }
  return out;
}

int64_t ResidentKb(int pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", pid);
  FILE* f = std::fopen(path, "re");
  if (!f) return 0;
  long long size = 0, resident = 0;
  const int n = std::fscanf(f, "%lld %lld", &size, &resident);
  std::fclose(f);
  // statm counts pages: with 4096-byte pages, 1000 resident pages give 4000 KB.
  return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

}  // namespace

PageMemoryWatch::PageMemoryWatch(const char* name, unsigned limitMiB, EngineReaper* reaper)
    : name_(name), limitKb_(int64_t{limitMiB} * 1024), reaper_(reaper), wake_(eventfd(0, EFD_CLOEXEC)) {
  thread_ = std::thread([this] { Run(); });
}

PageMemoryWatch::~PageMemoryWatch() {
  stop_ = true;
  const uint64_t one = 1;
  if (wake_ >= 0 && write(wake_, &one, sizeof one) < 0) {
  }
  thread_.join();
  if (wake_ >= 0) close(wake_);
}

void PageMemoryWatch::Run() {
  std::vector<int> pids;
  for (int look = 0; !stop_; ++look) {
    if (look % kRescanEvery == 0) {
      pids = Find(getpid(), name_);
      if (reaper_)
        for (int pid : Find(getpid(), kEngineProcesses)) reaper_->Watch(pid);
    }
    for (int pid : pids) {
      Stat s;
      // The list can be up to three passes old, so the name is checked again before the kill in
      // case the pid was reused.
      if (ResidentKb(pid) <= limitKb_ || !ReadStat(pid, &s) || s.name.rfind(name_, 0) != 0) continue;
      kill(pid, SIGKILL);
      ++ended_;
    }
    pollfd p{wake_, POLLIN, 0};
    // Sleeps up to kLookMs, or until the destructor's write wakes it.
    poll(&p, 1, kLookMs);
  }
}

}  // namespace webengine
