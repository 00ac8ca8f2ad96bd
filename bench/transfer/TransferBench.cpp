// Downloads one large file (200 MB unless a size in MB is given) from a
// loopback server, through the download control and with the curl command
// line, in alternating rounds (5 unless a second argument is given), each
// download in a child process of its own so that its peak memory is its
// own. Prints the median time of each, the peaks and ratio: ours / curl.
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/services/KVHttp.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  double seconds = 0;
  long peakKb = 0;    // the whole process
  long growthKb = 0;  // what the download added to the process (ours only)
  bool ok = false;
};

struct Measured {
  double seconds = -1;
  long growthKb = 0;
};

// A field of /proc/self/status in kB.
long StatusKb(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  const size_t len = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, len) == 0) kb = std::strtol(line + len, nullptr, 10);
  std::fclose(f);
  return kb;
}

// Sets the process's peak to its current size, so that the peak read later
// is what happened since.
void ResetPeak() {
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

[[noreturn]] void Serve(size_t bytes, int portPipe) {
  httplib::Server svr;
  static std::string block(1 << 20, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
  svr.Get("/big", [bytes](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(bytes, "application/octet-stream", [](size_t offset, size_t length, httplib::DataSink& sink) {
      const size_t at = offset % block.size();
      sink.write(block.data() + at, std::min(length, block.size() - at));
      return true;
    });
  });
  const int port = svr.bind_to_any_port("127.0.0.1");
  if (write(portPipe, &port, sizeof port) != sizeof port) _exit(1);
  close(portPipe);
  svr.listen_after_bind();
  _exit(0);
}

// Runs `body` in a child; its result travels back through a pipe.
template <class F>
Run InChild(F body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const Measured m = body();
    if (write(fds[1], &m, sizeof m) != sizeof m) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Run r;
  Measured m;
  const bool got = read(fds[0], &m, sizeof m) == sizeof m;
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.seconds = m.seconds;
  r.growthKb = m.growthKb;
  r.peakKb = usage.ru_maxrss;
  r.ok = got && m.seconds >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

Measured Ours(const std::string& url, const std::filesystem::path& out, size_t bytes) {
  auto form = std::make_shared<forms::Form>();
  form->Load();
  auto http = std::make_shared<kevor::KVHttp>();
  auto site = forms::PlaceUserControl(*form, http, "HTTP", 0, 0, 4665, 660);
  http->SetRemoteFileName(url);
  http->SetLocalFileName(out.string());
  http->SetTimeOut(60);
  ResetPeak();
  const long before = StatusKb("VmRSS:");
  const auto t0 = Clock::now();
  const int32_t r = http->LoadRemoteFile();
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  const long growth = StatusKb("VmHWM:") - before;
  std::error_code ec;
  if (r != static_cast<int32_t>(bytes) || std::filesystem::file_size(out, ec) != bytes) {
    std::fprintf(stderr, "download control: result %d\n", r);
    return {};
  }
  std::filesystem::remove(out, ec);
  return {s, growth};
}

// The curl command line, start-up of its process included.
Measured Curl(const std::string& url, const std::filesystem::path& out, size_t bytes) {
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("curl", "curl", "-s", "-f", "-o", out.c_str(), url.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  std::error_code ec;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::filesystem::file_size(out, ec) != bytes) return {};
  std::filesystem::remove(out, ec);
  return {s, 0};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const size_t rounds = std::max<size_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 5, 1);
  const size_t bytes = mb << 20;
  int fds[2];
  if (pipe(fds) != 0) return 1;
  const pid_t server = fork();
  if (server == 0) {
    close(fds[0]);
    Serve(bytes, fds[1]);
  }
  close(fds[1]);
  int port = 0;
  if (read(fds[0], &port, sizeof port) != sizeof port) return 1;
  close(fds[0]);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";
  const auto dir = std::filesystem::temp_directory_path() / ("kv-bench-transfer-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Our private folders (and with them the read's spill file) live beside
  // the destination, as they do beside the drive folders of a real user,
  // and the user's own folders stay untouched.
  setenv("KV_USER_BASE", (dir / "user").c_str(), 1);

  // Alternating rounds, curl first, so that neither side profits from a
  // warmer cache or a quieter machine.
  std::vector<double> curlTimes, ourTimes;
  Run curlPeak, ourPeak;
  bool ok = true;
  for (size_t i = 0; i < rounds && ok; ++i) {
    const Run curl = InChild([&] { return Curl(url, dir / "curl.bin", bytes); });
    const Run ours = InChild([&] { return Ours(url, dir / "ours.bin", bytes); });
    ok = curl.ok && ours.ok;
    if (!ok) std::printf("transfer: a download failed (ours %s, curl %s)\n", ours.ok ? "ok" : "failed", curl.ok ? "ok" : "failed");
    curlTimes.push_back(curl.seconds);
    ourTimes.push_back(ours.seconds);
    curlPeak.peakKb = std::max(curlPeak.peakKb, curl.peakKb);
    ourPeak.peakKb = std::max(ourPeak.peakKb, ours.peakKb);
    ourPeak.growthKb = std::max(ourPeak.growthKb, ours.growthKb);
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  std::filesystem::remove_all(dir);
  if (!ok) return 1;
  const double curlS = Median(curlTimes), ourS = Median(ourTimes);
  std::printf("file: %zu MB from a loopback server, median of %zu rounds\n", mb, rounds);
  std::printf("ours (download control): %.3f s, peak memory %.1f MB (process), %.1f MB added by the download\n", ourS,
              ourPeak.peakKb / 1024.0, ourPeak.growthKb / 1024.0);
  std::printf("curl command line:        %.3f s, peak memory %.1f MB (curl's own process, start-up included)\n", curlS,
              curlPeak.peakKb / 1024.0);
  std::printf("ratio: %.2f\n", ourS / curlS);
  return 0;
}
