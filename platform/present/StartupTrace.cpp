/*
 * Writes one timestamped line per start-up milestone to a file descriptor named in the
 * environment. The descriptor is checked once and cached; when it is unset or invalid, every call
 * returns at once.
 */
#include "platform/present/StartupTrace.h"

#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace present {

namespace {

int TraceFd() {
  // Computed once on first use. The value must be entirely decimal, above 2 (so standard input,
  // output and error are never used), below 1024, and currently open: "7" with descriptor 7 open
  // gives 7, while "7x" or "2" give -1.
  static const int fd = [] {
    const char* v = std::getenv("KV_STARTUP_TRACE");
    if (!v || !*v) return -1;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return (*end == 0 && n > 2 && n < 1024 && ::fcntl(static_cast<int>(n), F_GETFD) != -1) ? static_cast<int>(n) : -1;
  }();
  return fd;
}

}  // namespace

bool StartupTraceOn() { return TraceFd() >= 0; }

void StartupTrace(std::string_view what, std::string_view detail) {
  const int fd = TraceFd();
  if (fd < 0) return;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  const long long cpuUs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000LL + ru.ru_utime.tv_usec + ru.ru_stime.tv_usec;
  std::string line(what);
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " %lld %lld ", static_cast<long long>(ns), cpuUs);
  line += numbers;
  // Line breaks in the detail become spaces, so each milestone stays one line.
  for (char c : detail) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
}

}  // namespace present
