// Downloads one large file (200 MB unless a size in MB is given) from a
// loopback server, once through the download control and once with the curl
// command line, each in a child process of its own so that its peak memory
// is its own. Prints both times, both peaks and ratio: ours / curl (time).
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "controls/services/KVHttp.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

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
    const double seconds = body();
    if (write(fds[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Run r;
  double seconds = -1;
  const bool got = read(fds[0], &seconds, sizeof seconds) == sizeof seconds;
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.seconds = seconds;
  r.peakKb = usage.ru_maxrss;
  r.ok = got && seconds >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

double Ours(const std::string& url, const std::filesystem::path& out, size_t bytes) {
  auto form = std::make_shared<forms::Form>();
  form->Load();
  auto http = std::make_shared<kevor::KVHttp>();
  auto site = forms::PlaceUserControl(*form, http, "HTTP", 0, 0, 4665, 660);
  http->SetRemoteFileName(url);
  http->SetLocalFileName(out.string());
  http->SetTimeOut(60);
  const auto t0 = Clock::now();
  const int32_t r = http->LoadRemoteFile();
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  if (r != static_cast<int32_t>(bytes) || std::filesystem::file_size(out) != bytes) {
    std::fprintf(stderr, "download control: result %d\n", r);
    return -1;
  }
  return s;
}

double Curl(const std::string& url, const std::filesystem::path& out, size_t bytes) {
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("curl", "curl", "-s", "-f", "-o", out.c_str(), url.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::filesystem::file_size(out) != bytes) return -1;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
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

  // The server's connection pool may take a moment to accept: each side
  // gets one warm-up-free run, curl first so that neither profits from a cache.
  const Run curl = InChild([&] { return Curl(url, dir / "curl.bin", bytes); });
  const Run ours = InChild([&] { return Ours(url, dir / "ours.bin", bytes); });
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  std::filesystem::remove_all(dir);
  if (!curl.ok || !ours.ok) {
    std::printf("transfer: a download failed (ours %s, curl %s)\n", ours.ok ? "ok" : "failed", curl.ok ? "ok" : "failed");
    return 1;
  }
  std::printf("file: %zu MB from a loopback server\n", mb);
  std::printf("ours (download control): %.3f s, peak memory %.1f MB\n", ours.seconds, ours.peakKb / 1024.0);
  std::printf("curl command line:        %.3f s, peak memory %.1f MB (curl's own process)\n", curl.seconds,
              curl.peakKb / 1024.0);
  std::printf("ratio: %.2f\n", ours.seconds / curl.seconds);
  return 0;
}
