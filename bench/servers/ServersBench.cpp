// Servers that take hours, against the downloads a person can stop: each
// case runs in a process of its own and prints its time on the loop's clock
// (virtual for the scripted servers, so hours pass at once), its wall time
// and its peak memory. Cases:
//  - a project that drips one byte every 5 s (ends stalled);
//  - 3,000 missing objects at 8 s each (ends at the fetch's time limit);
//  - a catalogue update over 2,000 listings that each drip (ends at its
//    time limit, leaving no folder it made);
//  - the same three against a dripping loopback server, stopped by Escape
//    1 s in (the time from Escape to the end);
//  - one listing of 5,000 thumbnails from a loopback server: the time per
//    thumbnail of the first and the last thousand;
//  - four processes changing the registry for 3 s: changes each, failures.
#include <httplib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "controls/project/CatalogueFetch.h"
#include "controls/project/CatalogueUpdate.h"
#include "controls/services/DownloadLimits.h"
#include "controls/services/KVHttp.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/net/CurlReader.h"
#include "platform/net/ScriptedReader.h"
#include "platform/pictures/BmpCodec.h"
#include "platform/registry/Registry.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"

namespace {

using Wall = std::chrono::steady_clock;
using net::ScriptStep;

// Converts a loop-clock duration to seconds, so 1500 ms gives 1.5.
double Seconds(win::Duration d) { return std::chrono::duration<double>(d).count(); }

std::string FolderLine(const std::string& href) { return "[DIR] <a href=\"" + href + "\">" + href + "</a>\n"; }
std::string FileLine(const std::string& href) { return "[IMG] <a href=\"" + href + "\">" + href + "</a>\n"; }

// One 4 x 4 single-colour 24-bit BMP. Every thumbnail request is served this same body.
std::string Thumb() {
  const auto bytes = pictures::EncodeBmp24(pictures::Image(4, 4, pictures::Argb(9, 9, 9)));
  return std::string(bytes.begin(), bytes.end());
}

// A byte every 5 s for 200 s, longer than any stretch the rate allows.
std::vector<ScriptStep> Drip(int64_t announced) {
  // The steps fall at 5000, 10000, up to 200000 on the script's clock, each with one byte and the
  // same announced size. Listings pass 0.
  std::vector<ScriptStep> steps;
  for (int i = 1; i <= 40; ++i) steps.push_back(ScriptStep::progress(i * 5000, announced, "x"));
  return steps;
}

// The download control on a hidden form, and the private drive it writes to.
struct Host {
  // Declared first, so it is made before the form and control and removed after them.
  winfs::ScopedUserBase base;
  std::shared_ptr<forms::Form> form = std::make_shared<forms::Form>();
  std::shared_ptr<kevor::KVHttp> http = std::make_shared<kevor::KVHttp>();
  forms::ExtenderRef site;
  Host() {
    form->Load();
    site = forms::PlaceUserControl(*form, http, "HTTP", 0, 0, 4665, 660);
    form->Show();  // the active window, where the person's keys go
    // Injected keys go to the active window, so EscapeAfter depends on this.
    win::SetActiveWindow(form->hWnd());
    // Creates the folders the downloads and the catalogue write into, so that they exist before
    // any case starts.
    std::filesystem::create_directories(winfs::ToLinux("C:\\work"));
    std::filesystem::create_directories(winfs::ToLinux("C:\\DATABASE\\TEXTURES"));
  }
  uint32_t window() const { return form->hWnd(); }
};

// Presses Escape `after` from now on the loop's clock.
unsigned EscapeAfter(std::chrono::milliseconds after, win::TimePoint* pressed) {
  // Fires once. The timer kills itself and records the loop's time in *pressed before injecting
  // Escape, so a case can report the time from Escape to its end. *pressed must outlive the timer.
  return win::SetTimer(0, 0, static_cast<unsigned>(after.count()),
                       [pressed](win32::HWND, win32::UINT, win32::UINT id, win32::DWORD) {
                         win::KillTimer(0, id);
                         *pressed = win::Now();
                         win::InjectKey(win::VK_ESCAPE, true);
                       });
}

// The catalogue update's downloads through the control.
class BenchIO final : public kevor::CatalogueUpdateIO {
 public:
  // Holds references, so the host and the stop must outlive this object.
  BenchIO(Host& host, const kevor::DownloadStop& stop) : host_(host), stop_(stop) {}
  kevor::CatalogueFetchResult Fetch(const std::string& url, const winfs::Beneath& target, int64_t minBytes,
                                    int64_t maxBytes, const kevor::CatalogueTakeOver& takeOver) override {
    ++fetches;
    return kevor::FetchCatalogueFile(*host_.http, url, target, "C:\\work", minBytes, maxBytes, takeOver);
  }
  bool Stopped() const override { return stop_.stopped(); }
  // Pumps messages while each folder is read, so timers and the Escape key are handled during a
  // long update.
  void ReadingFolder(const std::string&) override { win::DoEvents(); }
  void LoadingThumbnail(const std::string&, const std::string&) override {
    // Records the wall time at thumbnails 1000, 2000 and so on, for ManyThumbnails.
    if (++thumbnails % 1000 == 0) marks.push_back(Wall::now());
  }
  int fetches = 0, thumbnails = 0;
  std::vector<Wall::time_point> marks;

 private:
  Host& host_;
  const kevor::DownloadStop& stop_;
};

// Runs one catalogue update under a stop bound to the form and the time limit. It then counts
// every file and folder still under the textures folder, to show what the update left behind.
std::string Update(Host& host, const std::string& tree, win::Duration limit) {
  kevor::DownloadStop stop(host.window(), *host.http, limit);
  BenchIO io(host, stop);
  kevor::CatalogueUpdateCounts counts;
  kevor::UpdateCatalogueTree(io, tree, "C:\\DATABASE\\TEXTURES", "C:\\work\\cache.ht$", kevor::CatalogueUpdateCaps{},
                             counts);
  std::size_t left = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(winfs::ToLinux("C:\\DATABASE\\TEXTURES"));
       it != std::filesystem::recursive_directory_iterator(); ++it)
    ++left;
  return "requests " + std::to_string(io.fetches) + ", new folders " + std::to_string(counts.newFolders) +
         ", entries left " + std::to_string(left);
}

// A loopback server: dripping files and listings, and one listing of
// thumbnails. It runs on its own thread for the life of the case.
struct Server {
  httplib::Server svr;
  std::thread thread;
  std::atomic<bool> going{false};
  int port = 0;
  Server() {
    // Announces 1 MiB but sends one byte after waiting up to 5 x 20 ms, about 10 bytes a second.
    // Once `going` is set, the wait ends and the provider returns false, which ends the response
    // so the server can stop.
    svr.Get("/drip/(.*)", [this](const httplib::Request&, httplib::Response& rs) {
      rs.set_content_provider(1 << 20, "application/octet-stream", [this](size_t, size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 5 && !going; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !going && sink.write("x", 1);
      });
    });
    // Sends the whole listing of 2,000 folders at once. Each folder's own page then drips single
    // spaces with no announced length.
    svr.Get("/tree", [](const httplib::Request&, httplib::Response& rs) {
      std::string page;
      for (int i = 0; i < 2000; ++i) page += FolderLine("d" + std::to_string(i) + "/");
      rs.set_content(page, "text/html");
    });
    svr.Get("/tree/(.*)", [this](const httplib::Request&, httplib::Response& rs) {
      rs.set_chunked_content_provider("text/html", [this](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 5 && !going; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !going && sink.write(" ", 1);
      });
    });
    // Built once per process. The handlers read it directly.
    static const std::string thumb = Thumb();
    svr.Get("/thumbs", [](const httplib::Request&, httplib::Response& rs) {
      rs.set_content(FolderLine("t/"), "text/html");
    });
    svr.Get("/thumbs/t", [](const httplib::Request&, httplib::Response& rs) {
      std::string page;
      for (int i = 0; i < 5000; ++i) page += FileLine("n" + std::to_string(i) + ".thn");
      rs.set_content(page, "text/html");
    });
    svr.Get("/thumbs/t/(.*)", [](const httplib::Request&, httplib::Response& rs) {
      rs.set_content(thumb, "application/octet-stream");
    });
    // Binds a free loopback port, listens on its own thread, and spins until running, so url() can
    // be used as soon as the constructor returns.
    port = svr.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { svr.listen_after_bind(); });
    while (!svr.is_running()) std::this_thread::yield();
  }
  // Sets `going` before stopping, so dripping providers give up and join() does not wait on them.
  ~Server() {
    going = true;
    svr.stop();
    thread.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

// ---------------------------------------------------------------- cases

std::string ProjectDrip(bool person) {
  Host host;
  std::unique_ptr<Server> server;
  if (person) {
    server = std::make_unique<Server>();
    host.http->SetRemoteFileName(server->url("/drip/p.zuv"));
  } else {
    auto reader = std::make_shared<net::ScriptedReader>();
    reader->Script("http://h/p.zuv", Drip(1 << 20));
    net::SetReader(reader);
    host.http->SetRemoteFileName("http://h/p.zuv");
  }
  host.http->SetLocalFileName("C:\\work\\p.zuv");
  host.http->SetTimeOut(30);
  // Stays at 0 in the scripted run, where it is never printed.
  win::TimePoint pressed{0};
  // Made without a time limit. In the loopback run, the Escape from the timer is what ends the
  // download.
  kevor::DownloadStop stop(host.window(), *host.http);
  if (person) EscapeAfter(std::chrono::milliseconds(1000), &pressed);
  const int32_t r = host.http->LoadRemoteFile();
  return "result " + std::to_string(r) + " (" +
         kevor::DownloadControl::FailureText(host.http->LastFailure(), true) + ")" +
         (person ? ", Escape to end " + std::to_string(Seconds(win::Now() - pressed)) + " s" : "");
}

std::string MissingObjects(bool person) {
  Host host;
  std::unique_ptr<Server> server;
  auto reader = std::make_shared<net::ScriptedReader>();
  constexpr int kObjects = 3000;
  // 20 KiB per object, matching the 20480 bytes per object passed to FetchTimeLimit.
  const std::string object(20 * 1024, 'o');
  std::string base = "http://h/o/";
  if (person) {
    server = std::make_unique<Server>();
    base = server->url("/drip/");
  } else {
    for (int i = 0; i < kObjects; ++i)
      reader->Script(base + std::to_string(i) + ".dmo", {ScriptStep::complete(8000, object.size(), object)});
    // In the loopback run the reader is left unset, and the objects come from the dripping server
    // instead.
    net::SetReader(reader);
  }
  win::TimePoint pressed{0};
  kevor::DownloadStop stop(host.window(), *host.http, kevor::FetchTimeLimit(kObjects, kObjects * 20480.0));
  if (person) EscapeAfter(std::chrono::milliseconds(1000), &pressed);
  int fetched = 0, asked = 0;
  // Checked before each object, so `asked` counts the fetches begun before the stop.
  for (int i = 0; i < kObjects && !stop.stopped(); ++i) {
    ++asked;
    const winfs::Beneath target =
        winfs::ResolveBeneath("C:\\DATABASE", "OBJECTS\\M\\" + std::to_string(i) + ".DMO");
    fetched += kevor::FetchCatalogueFile(*host.http, base + std::to_string(i) + ".dmo", target, "C:\\work");
  }
  return "asked " + std::to_string(asked) + ", fetched " + std::to_string(fetched) +
         (person ? ", Escape to end " + std::to_string(Seconds(win::Now() - pressed)) + " s" : "");
}

std::string DrippingListings(bool person) {
  Host host;
  std::unique_ptr<Server> server;
  std::string tree = "http://h/tree";
  if (person) {
    server = std::make_unique<Server>();
    tree = server->url("/tree");
  } else {
    auto reader = std::make_shared<net::ScriptedReader>();
    std::string page;
    for (int i = 0; i < 2000; ++i) {
      page += FolderLine("d" + std::to_string(i) + "/");
      reader->Script(tree + "/d" + std::to_string(i), Drip(0));
    }
    // The top listing completes at 5 on the script's clock, and each of its 2,000 folders then
    // drips.
    reader->Script(tree, {ScriptStep::complete(5, page.size(), page)});
    net::SetReader(reader);
  }
  win::TimePoint pressed{0};
  if (person) EscapeAfter(std::chrono::milliseconds(1000), &pressed);
  // Uses the default update caps' seconds as the limit.
  const std::string result = Update(host, tree, std::chrono::seconds(kevor::CatalogueUpdateCaps{}.seconds));
  return result + (person ? ", Escape to end " + std::to_string(Seconds(win::Now() - pressed)) + " s" : "");
}

std::string ManyThumbnails() {
  Host host;
  Server server;
  kevor::DownloadStop stop(host.window(), *host.http);
  BenchIO io(host, stop);
  kevor::CatalogueUpdateCounts counts;
  kevor::CatalogueUpdateCaps caps;
  // Raised to 100000, above the listing's 5,000 files.
  caps.files = 100000;
  const auto start = Wall::now();
  kevor::UpdateCatalogueTree(io, server.url("/thumbs"), "C:\\DATABASE\\TEXTURES", "C:\\work\\cache.ht$", caps, counts);
  // Divides milliseconds by 1,000 thumbnails. A 2 s span gives 2 ms each. The first span also
  // includes reading both listings.
  const auto per = [](Wall::duration d) { return std::chrono::duration<double, std::milli>(d).count() / 1000; };
  std::string out = "thumbnails " + std::to_string(counts.updated);
  if (io.marks.size() >= 2)
    out += ", ms each: first thousand " + std::to_string(per(io.marks[0] - start)) + ", last thousand " +
           std::to_string(per(io.marks.back() - io.marks[io.marks.size() - 2]));
  return out;
}

std::string RegistryWriters() {
  winfs::ScopedUserBase base;
  winreg::SetStoreFile(base.path() / "registry");
  constexpr int kWriters = 4;
  int pipes[kWriters][2];
  std::vector<pid_t> children;
  // Set before any fork, so all four children stop at the same moment.
  const auto end = Wall::now() + std::chrono::seconds(3);
  for (int w = 0; w < kWriters; ++w) {
    if (pipe(pipes[w]) != 0) return "no pipe";
    const pid_t pid = fork();
    // Each child writes only its own value, w0 to w3, counts successes and failures, and sends the
    // two counts up its pipe.
    if (pid == 0) {
      int counts[2] = {0, 0};  // done, failed
      winreg::HKEY key = 0;
      winreg::RegCreateKeyEx(winreg::HKEY_CURRENT_USER, "Software\\Bench", 0, "", 0, winreg::KEY_ALL_ACCESS, nullptr,
                             &key, nullptr);
      for (int i = 0; Wall::now() < end; ++i) {
        const std::string v = std::to_string(i);
        const auto rc = winreg::RegSetValueEx(key, ("w" + std::to_string(w)).c_str(), 0, winreg::REG_SZ,
                                              reinterpret_cast<const uint8_t*>(v.c_str()), v.size() + 1);
        ++counts[rc == winreg::ERROR_SUCCESS ? 0 : 1];
      }
      if (write(pipes[w][1], counts, sizeof counts) != sizeof counts) _exit(1);
      _exit(0);
    }
    children.push_back(pid);
  }
  std::string out = "changes each";
  int failed = 0;
  for (int w = 0; w < kWriters; ++w) {
    int counts[2] = {0, 0};
    // A short read means the child ended without sending its counts.
    if (read(pipes[w][0], counts, sizeof counts) != sizeof counts) return "a writer died";
    waitpid(children[static_cast<size_t>(w)], nullptr, 0);
    out += " " + std::to_string(counts[0]);
    failed += counts[1];
  }
  // Clears the store file before returning.
  winreg::SetStoreFile({});
  return out + ", failed " + std::to_string(failed);
}

// Runs a case in a child process; prints its times and peak memory.
void Case(const char* name, bool virtualClock, const std::function<std::string()>& body) {
  int out[2];
  if (pipe(out) != 0) return;
  const auto wall = Wall::now();
  // Each case runs in a fresh child. Its virtual clock, reader, registry store and server threads
  // end with that process and cannot leak into the next case.
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    // Switched before the clock is read, so `start` and the body both use the virtual clock.
    if (virtualClock) win::UseVirtualClock();
    const win::TimePoint start = win::Now();
    std::string text = body();
    text = std::to_string(Seconds(win::Now() - start)) + "\t" + text;
    if (write(out[1], text.data(), text.size()) < 0) _exit(1);
    _exit(0);
  }
  close(out[1]);
  std::string text;
  char buf[4096];
  // Reads until end of file, which comes when the child exits and its write end closes.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  rusage usage{};
  // wait4 returns the child's CPU time and its peak resident size. On Linux ru_maxrss is in
  // kilobytes, hence the division by 1024 for MB.
  wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(Wall::now() - wall).count();
  // A missing tab means the child wrote nothing. In that case the line prints -1 and "(failed)".
  const size_t tab = text.find('\t');
  std::printf("%-34s loop %10.1f s  wall %7.2f s  cpu %6.2f s  peak %6.1f MB  %s\n", name,
              tab == std::string::npos ? -1.0 : std::stod(text.substr(0, tab)), seconds,
              static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
              static_cast<double>(usage.ru_maxrss) / 1024, tab == std::string::npos ? "(failed)" : text.c_str() + tab + 1);
  std::fflush(stdout);
}

}  // namespace

// The first three cases use scripted servers on the virtual clock. The loopback cases run on real
// time, because their server threads sleep in real time.
int main() {
  Case("project drips 1 byte / 5 s", true, [] { return ProjectDrip(false); });
  Case("3000 objects at 8 s each", true, [] { return MissingObjects(false); });
  Case("2000 dripping listings", true, [] { return DrippingListings(false); });
  Case("project drip, Escape at 1 s", false, [] { return ProjectDrip(true); });
  Case("objects drip, Escape at 1 s", false, [] { return MissingObjects(true); });
  Case("listings drip, Escape at 1 s", false, [] { return DrippingListings(true); });
  Case("5000 thumbnails in one listing", false, [] { return ManyThumbnails(); });
  Case("registry: 4 writers for 3 s", false, [] { return RegistryWriters(); });
  return 0;
}
