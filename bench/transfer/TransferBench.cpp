// Downloads one large file (200 MB unless a size in MB is given) from a
// loopback server, through the download control and with the curl command
// line, in alternating rounds (5 unless a second argument is given). Both
// sides run as whole processes, timed from start to exit: curl, and this
// program started again to run one download through the control. Three
// cases: the private folders on the destination's file system, and on a tmpfs
// while the destination is on disk, both through the control library's
// download control; and the page download control PublicHTTP of kvpublic
// (`kvpublic ratio:`). Prints every case's median times and peaks, its ratio
// ours / curl, and `ratio:` for the worst case.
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
#include "download_control/DownloadFolder.h"
#include "download_control/PublicHTTP.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"
#include "platform/fs/Folders.h"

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

// Runs a program to its exit; its time and peak memory.
Run Process(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env) {
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.peakKb = usage.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// The child side of ours: one download through the control into drive D:,
// which is the destination folder. Exits 0 when the whole file arrived.
int DownloadOnce(const std::string& url, const std::filesystem::path& destFolder, size_t bytes) {
  winfs::SetDriveRoot('D', destFolder);
  auto form = std::make_shared<forms::Form>();
  form->Load();
  auto http = std::make_shared<kevor::KVHttp>();
  auto site = forms::PlaceUserControl(*form, http, "HTTP", 0, 0, 4665, 660);
  http->SetRemoteFileName(url);
  http->SetLocalFileName("D:\\ours.bin");
  http->SetTimeOut(60);
  const int32_t r = http->LoadRemoteFile();
  std::error_code ec;
  if (r != static_cast<int32_t>(bytes) || std::filesystem::file_size(destFolder / "ours.bin", ec) != bytes) {
    std::fprintf(stderr, "download control: result %d\n", r);
    return 1;
  }
  return 0;
}

// The same through the page download control, whose download folder is the
// destination folder.
int DownloadOncePublic(const std::string& url, const std::filesystem::path& destFolder, size_t bytes) {
  kvpublic::SetDownloadFolder(destFolder);
  auto form = std::make_shared<forms::Form>();
  form->Load();
  auto http = std::make_shared<kvpublic::PublicHTTP>();
  auto site = forms::PlaceUserControl(*form, http, "PublicHTTP", 0, 0, 5475, 600);
  http->SetRemoteFileName(url);
  http->SetLocalFileName("ours.bin");
  http->SetTimeOut(60);
  const int32_t r = http->LoadRemoteFile();
  std::error_code ec;
  if (r != static_cast<int32_t>(bytes) || std::filesystem::file_size(destFolder / "ours.bin", ec) != bytes) {
    std::fprintf(stderr, "page download control: result %d\n", r);
    return 1;
  }
  return 0;
}

// The size of a finished download, which is then removed.
bool TakeFile(const std::filesystem::path& file, size_t bytes) {
  std::error_code ec;
  const bool ok = std::filesystem::file_size(file, ec) == bytes;
  std::filesystem::remove(file, ec);
  return ok;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Case {
  const char* name;
  std::filesystem::path userBase;  // our private folders, the read's spill folder among them
  const char* mode;                // how this program runs one download
  const char* ratioLabel;
};

struct Result {
  double ours = 0, curl = 0;
  long oursPeakKb = 0, curlPeakKb = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--download-once")
    return DownloadOnce(argv[2], argv[3], std::strtoull(argv[4], nullptr, 10));
  if (argc == 5 && std::string(argv[1]) == "--download-once-kvpublic")
    return DownloadOncePublic(argv[2], argv[3], std::strtoull(argv[4], nullptr, 10));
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
  const std::string tag = "kv-bench-transfer-" + std::to_string(getpid());
  const auto dir = std::filesystem::temp_directory_path() / tag;  // on disk here
  const auto dest = dir / "dest";
  std::filesystem::create_directories(dest);
  const auto self = std::filesystem::read_symlink("/proc/self/exe").string();
  const Case cases[] = {
      {"private folders beside the destination", dir / "user", "--download-once", "ratio"},
      {"private folders on tmpfs, destination on disk", std::filesystem::path("/dev/shm") / tag, "--download-once",
       "ratio"},
      {"page download control (kvpublic), download folder on disk", dir / "user", "--download-once-kvpublic",
       "kvpublic ratio"},
  };

  bool ok = true;
  std::vector<Result> results;
  for (const auto& c : cases) {
    // Alternating rounds, curl first, so that neither side profits from a
    // warmer cache or a quieter machine.
    std::vector<double> curlTimes, ourTimes;
    Result res;
    for (size_t i = 0; i < rounds && ok; ++i) {
      const Run curl = Process({"curl", "-s", "-f", "-o", (dest / "curl.bin").string(), url}, {});
      const bool curlOk = curl.ok && TakeFile(dest / "curl.bin", bytes);
      const Run ours = Process({self, c.mode, url, dest.string(), std::to_string(bytes)},
                               {{"KV_USER_BASE", c.userBase.string()}, {"KV_TEST", "0"}});
      const bool oursOk = ours.ok && TakeFile(dest / "ours.bin", bytes);
      ok = curlOk && oursOk;
      if (!ok) std::printf("transfer: a download failed (ours %s, curl %s)\n", oursOk ? "ok" : "failed", curlOk ? "ok" : "failed");
      curlTimes.push_back(curl.seconds);
      ourTimes.push_back(ours.seconds);
      res.curlPeakKb = std::max(res.curlPeakKb, curl.peakKb);
      res.oursPeakKb = std::max(res.oursPeakKb, ours.peakKb);
    }
    std::error_code ec;
    std::filesystem::remove_all(c.userBase, ec);
    res.ours = Median(ourTimes);
    res.curl = Median(curlTimes);
    results.push_back(res);
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  std::filesystem::remove_all(dir);
  if (!ok) return 1;
  std::printf("file: %zu MB from a loopback server, median of %zu rounds, each side a whole process (start to exit)\n", mb,
              rounds);
  double worst = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    const Result& r = results[i];
    std::printf("case: %s\n", cases[i].name);
    std::printf("  ours (download control): %.3f s, peak memory %.1f MB\n", r.ours, r.oursPeakKb / 1024.0);
    std::printf("  curl command line:        %.3f s, peak memory %.1f MB\n", r.curl, r.curlPeakKb / 1024.0);
    std::printf("  %s: %.2f\n", cases[i].ratioLabel, r.ours / r.curl);
    worst = std::max(worst, r.ours / r.curl);
  }
  std::printf("ratio: %.2f\n", worst);
  return 0;
}
