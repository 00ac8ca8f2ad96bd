#include "platform/net/CurlReader.h"

#include <poll.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "platform/fs/Beneath.h"
#include "platform/net/Curl.h"
#include "platform/net/Scheme.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Timers.h"

namespace net {

namespace {
constexpr win::Duration kProgressInterval = std::chrono::milliseconds(100);
}  // namespace

struct CurlReader::Transfer {
  ReadId id = 0;
  CURL* easy = nullptr;
  bool attached = false;  // still part of the multi handle
  ReadEvents events;
  std::shared_ptr<ReadBuffer> data = std::make_shared<ReadBuffer>();
  int64_t maxBytes = 0;
  int64_t announced = -1;
  bool sizeAsked = false;
  bool tooLarge = false;
  bool keepFailed = false;  // the bytes could not be stored
  bool finished = false;
  ReadOutcome outcome = ReadOutcome::Running;
  long statusCode = 0;
  std::string contentType;
  std::string address;  // after redirects
  std::string message;
  int64_t reportedMax = -1, reportedRead = -1;
  win::TimePoint reportedAt{0};
  char error[CURL_ERROR_SIZE] = {};
  int localFd = -1;         // a local file, opened before the read
  unsigned deadlineTimer = 0;  // loop timer that ends an overdue read
  bool headerSeen = false;  // the server sent a header line
  std::string refused;      // why the target was refused; the read fails
  AddressRule allow;

  curl_slist* headers = nullptr;  // freed after the easy handle

  ~Transfer() {
    if (deadlineTimer) win::KillTimer(0, deadlineTimer);
    if (headers) Curl().slist_free_all(headers);
    if (localFd >= 0) ::close(localFd);
  }

  // The announced size, once a transfer knows it (HTTP: at the end of a
  // successful response's headers; FTP and files: with the first data).
  void askSize() {
    curl_off_t cl = -1;
    if (Curl().easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &cl) == CURLE_OK && cl >= 0) announced = cl;
    sizeAsked = true;
  }
  // The first news, a newly announced size and the final count are reported
  // at once; growth in between at most every kProgressInterval, so that a
  // fast transfer does not run its owner's handlers for every block.
  bool progressPending() const {
    if (finished && outcome != ReadOutcome::Done) return false;
    const int64_t max = announced > 0 ? announced : 0;
    if (data->size() == 0 && announced < 0) return false;
    if (max != reportedMax || reportedRead < 0) return true;
    if (data->size() == reportedRead) return false;
    return finished || win::Now() - reportedAt >= kProgressInterval;
  }
};

namespace {

using Transfer = CurlReader::Transfer;

void GlobalInit() {
  static const bool done = [] { return Curl().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

bool IsHttp(CURL* easy) {
  const char* scheme = nullptr;
  if (Curl().easy_getinfo(easy, CURLINFO_SCHEME, &scheme) != CURLE_OK || !scheme) return false;
  return text::EqualsAsciiNoCase(scheme, "http") || text::EqualsAsciiNoCase(scheme, "https");
}

// The target of a redirect, resolved as the transfer will follow it, must
// pass the read's rule before the transfer goes there. Only a 3xx response
// is followed, so a Location on any other response is no redirect.
bool RedirectAllowed(Transfer& t, std::string_view line) {
  constexpr std::string_view kLocation = "location:";
  if (line.size() < kLocation.size() || !text::EqualsAsciiNoCase(line.substr(0, kLocation.size()), kLocation)) return true;
  long code = 0;
  Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
  if (code < 300 || code >= 400) return true;
  std::string_view value = line.substr(kLocation.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
  const char* current = nullptr;
  Curl().easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current);
  const auto next = ResolveAddress(current ? current : "", value);
  if (next && t.allow(next->url)) return true;
  t.refused = "redirect to an address that is not allowed";
  return false;
}

size_t OnHeader(char* line, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->allow && !RedirectAllowed(*t, std::string_view(line, n))) return 0;  // aborts the transfer
  t->headerSeen = true;
  const bool blank = (n == 2 && line[0] == '\r' && line[1] == '\n') || (n == 1 && line[0] == '\n');
  if (blank && IsHttp(t->easy)) {
    long code = 0;
    Curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    // Only the final, successful response announces the size of what follows.
    if (code >= 200 && code < 300) t->askSize();
  }
  return n;
}

size_t OnData(char* bytes, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (!t->sizeAsked) t->askSize();
  if (t->data->size() + static_cast<int64_t>(n) > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer with a write error
  }
  if (!t->data->append(reinterpret_cast<const uint8_t*>(bytes), n)) {
    t->keepFailed = true;
    return 0;
  }
  return n;
}


void Judge(Transfer& t, CURLcode result) {
  Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.statusCode);
  const char* type = nullptr;
  if (Curl().easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) t.contentType = type;
  const char* address = nullptr;
  if (Curl().easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &address) == CURLE_OK && address) t.address = address;
  if (!t.sizeAsked && result == CURLE_OK) t.askSize();
  if (result == CURLE_OK && t.allow) {
    const char* effective = nullptr;
    Curl().easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
    if (!effective || !t.allow(effective)) {
      t.outcome = ReadOutcome::Failed;
      t.message = "the body came from an address that is not allowed";
      return;
    }
  }
  if (result == CURLE_OK) {
    if (IsHttp(t.easy) && t.statusCode >= 400) {
      t.outcome = ReadOutcome::HttpError;
      t.message = "HTTP status " + std::to_string(t.statusCode);
    } else if (t.announced >= 0 && t.data->size() != t.announced) {
      t.outcome = ReadOutcome::Truncated;
      t.message = "body shorter than announced";
    } else {
      t.outcome = ReadOutcome::Done;
    }
    return;
  }
  switch (result) {
    case CURLE_HTTP_RETURNED_ERROR: t.outcome = ReadOutcome::HttpError; break;
    case CURLE_PARTIAL_FILE: t.outcome = ReadOutcome::Truncated; break;
    case CURLE_FILESIZE_EXCEEDED: t.outcome = ReadOutcome::TooLarge; break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: t.outcome = ReadOutcome::Unreachable; break;
    case CURLE_TOO_MANY_REDIRECTS: t.outcome = ReadOutcome::RedirectLoop; break;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: t.outcome = ReadOutcome::Broken; break;
    default: t.outcome = t.tooLarge ? ReadOutcome::TooLarge : ReadOutcome::Failed; break;
  }
  t.message = !t.refused.empty() ? t.refused
             : t.outcome == ReadOutcome::TooLarge ? "the body is larger than the " + std::to_string(t.maxBytes) +
                                                        " bytes accepted"
             : t.keepFailed      ? std::string("received bytes could not be stored")
             : t.error[0]  ? std::string(t.error)
                           : std::string(Curl().easy_strerror(result));
}

std::string& TestAuthority() {
  static std::string file;
  return file;
}

}  // namespace

void SetTestCertificateAuthority(std::string pemFile) { TestAuthority() = std::move(pemFile); }

namespace {

// The URL curl reads for a target. A local name is opened here, confined to
// the private drives and without following links, and curl reads the open
// file through its descriptor, so nothing can swap the file in between.
std::string UrlOf(const std::string& target, Transfer& t) {
  if (t.allow && !t.allow(target)) {
    t.refused = "an address that is not allowed";
    return {};
  }
  if (const std::string scheme = UrlScheme(target); !scheme.empty()) {
    if (scheme != "file") return target;
    t.refused = "file URLs are not read";
    return {};
  }
  const winfs::Beneath name = winfs::ResolvePrivate(target);
  t.localFd = winfs::OpenBeneath(name, O_RDONLY);
  if (t.localFd < 0) {
    t.refused = name.ok() ? "the local file cannot be opened" : "not a local file name of the program";
    return {};
  }
  return "file:///proc/self/fd/" + std::to_string(t.localFd);
}

}  // namespace

CurlReader::CurlReader() {
  // A reader without the library starts no read, so nothing below meets it.
  if (!LoadCurl()) return;
  GlobalInit();
  multi_ = Curl().multi_init();
  Curl().multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlReader::OnSocket);
  Curl().multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  Curl().multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlReader::OnTimer);
  Curl().multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

CurlReader::~CurlReader() {
  for (auto& [id, t] : reads_) {
    if (t->attached) Curl().multi_remove_handle(multi_, t->easy);
    Curl().easy_cleanup(t->easy);
  }
  reads_.clear();
  if (multi_) Curl().multi_cleanup(multi_);
  for (const auto& [fd, source] : sources_) win::RemoveWaitSource(source);
  if (timer_) win::KillTimer(0, timer_);
}

ReadId CurlReader::Start(const ReadRequest& request, ReadEvents events) {
  if (!multi_) return 0;
  auto t = std::make_unique<Transfer>();
  t->easy = Curl().easy_init();
  if (!t->easy) return 0;
  t->id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  t->events = std::move(events);
  t->maxBytes = request.maxBytes;
  CURL* e = t->easy;
  if (request.spillBeside.ok()) t->data->spillBeside(request.spillBeside);
  t->allow = request.allow;
  const std::string url = UrlOf(request.target, *t);
  Curl().easy_setopt(e, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(e, CURLOPT_PRIVATE, t.get());
  Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  if (!TestAuthority().empty()) Curl().easy_setopt(e, CURLOPT_CAINFO, TestAuthority().c_str());
  Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps,file");
  Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp,ftps");
  Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  Curl().easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
  Curl().easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
  Curl().easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024);
  Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
  Curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  Curl().easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  if (!request.user.empty() || !request.password.empty()) {
    // Sent only to the host that was asked for, never after a redirect to another.
    Curl().easy_setopt(e, CURLOPT_USERNAME, request.user.c_str());
    Curl().easy_setopt(e, CURLOPT_PASSWORD, request.password.c_str());
    Curl().easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
  }
  for (const std::string& h : request.headers) {
    if (h.find_first_of("\r\n") != std::string::npos || h.find(':') == std::string::npos) continue;
    t->headers = Curl().slist_append(t->headers, h.c_str());
  }
  if (t->headers) Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  const ReadId id = t->id;
  Transfer* raw = t.get();
  reads_.emplace(id, std::move(t));
  // Adding arms curl's timer; the read begins on the loop's next pass.
  if (Curl().multi_add_handle(multi_, raw->easy) != CURLM_OK) {
    Erase(id);
    return 0;
  }
  raw->attached = true;
  if (request.deadline > win::Duration::zero()) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(request.deadline).count();
    const auto elapse = static_cast<win32::UINT>(std::clamp<int64_t>(ms, 1, UINT32_MAX));
    raw->deadlineTimer = win::SetTimer(0, 0, elapse, [this, id](win32::HWND, win32::UINT, win32::UINT, win32::DWORD) {
      Overdue(id);
    });
  }
  return id;
}

// The deadline passed: the read ends at once, as failed, whatever is still
// arriving; its bytes go with it.
void CurlReader::Overdue(ReadId id) {
  auto it = reads_.find(id);
  if (it == reads_.end()) return;
  Transfer& t = *it->second;
  if (t.deadlineTimer) win::KillTimer(0, t.deadlineTimer);
  t.deadlineTimer = 0;
  if (t.finished) return;
  if (t.attached) Curl().multi_remove_handle(multi_, t.easy);
  t.attached = false;
  t.finished = true;
  t.outcome = ReadOutcome::Overdue;
  t.message = "the read did not end within its deadline";
  t.data->seal();
  Notify();
}

bool CurlReader::Answered(ReadId id) const {
  auto it = reads_.find(id);
  if (it == reads_.end()) return false;
  curl_off_t connect = 0;
  Curl().easy_getinfo(it->second->easy, CURLINFO_CONNECT_TIME_T, &connect);
  return connect > 0 || it->second->headerSeen;
}

// A cancelled read's bytes go at once, also while earlier notifications
// still hold its buffer.
void CurlReader::Cancel(ReadId id) {
  if (auto it = reads_.find(id); it != reads_.end()) it->second->data->discard();
  Erase(id);
}

void CurlReader::Erase(ReadId id) {
  auto it = reads_.find(id);
  if (it == reads_.end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  reads_.erase(it);
  if (t->attached) Curl().multi_remove_handle(multi_, t->easy);
  Curl().easy_cleanup(t->easy);
}

int CurlReader::OnSocket(void*, int fd, int what, void* self, void*) {
  auto* r = static_cast<CurlReader*>(self);
  auto it = r->sources_.find(fd);
  if (what == CURL_POLL_REMOVE) {
    if (it != r->sources_.end()) {
      win::RemoveWaitSource(it->second);
      r->sources_.erase(it);
    }
    return 0;
  }
  const short events = static_cast<short>(((what & CURL_POLL_IN) ? POLLIN : 0) | ((what & CURL_POLL_OUT) ? POLLOUT : 0));
  if (it != r->sources_.end()) {
    win::SetWaitSourceEvents(it->second, events);
    return 0;
  }
  const int source = win::AddWaitSource(fd, events, [r](int readyFd, short revents) {
    int flags = 0;
    if (revents & (POLLIN | POLLHUP)) flags |= CURL_CSELECT_IN;
    if (revents & POLLOUT) flags |= CURL_CSELECT_OUT;
    if (revents & (POLLERR | POLLNVAL)) flags |= CURL_CSELECT_ERR;
    r->Drive(readyFd, flags);
  });
  if (source > 0) r->sources_[fd] = source;
  return 0;
}

int CurlReader::OnTimer(void*, long timeoutMs, void* self) {
  auto* r = static_cast<CurlReader*>(self);
  if (timeoutMs < 0) {
    if (r->timer_) win::KillTimer(0, r->timer_);
    r->timer_ = 0;
    return 0;
  }
  r->timer_ = win::SetTimer(0, r->timer_, static_cast<win32::UINT>(timeoutMs), [r](win32::HWND, win32::UINT, win32::UINT, win32::DWORD) {
    if (r->timer_) win::KillTimer(0, r->timer_);
    r->timer_ = 0;
    r->Drive(CURL_SOCKET_TIMEOUT, 0);
  });
  return 0;
}

void CurlReader::Drive(int fd, int flags) {
  int running = 0;
  Curl().multi_socket_action(multi_, fd, flags, &running);
  CollectFinished();
  Notify();
}

void CurlReader::CollectFinished() {
  int left = 0;
  while (CURLMsg* m = Curl().multi_info_read(multi_, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    Curl().easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
    const CURLcode result = m->data.result;
    if (!t) continue;
    Judge(*t, result);
    t->data->seal();
    Curl().multi_remove_handle(multi_, t->easy);
    t->attached = false;
    t->finished = true;
  }
}

// Handlers may pump messages, which drives the transfers again: such a
// nested pass only collects data, and this loop reports it once the handler
// has returned, so handlers never nest and the stack stays flat.
void CurlReader::Notify() {
  if (notifying_) return;
  notifying_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{notifying_};
  for (bool delivered = true; delivered;) {
    delivered = false;
    std::vector<ReadId> ids;
    for (const auto& [id, t] : reads_) ids.push_back(id);
    for (ReadId id : ids) delivered |= NotifyOne(id);
  }
}

bool CurlReader::NotifyOne(ReadId id) {
  bool delivered = false;
  auto it = reads_.find(id);
  if (it == reads_.end()) return false;
  Transfer* t = it->second.get();
  if (t->progressPending()) {
    ReadState s;
    s.id = id;
    s.bytesMax = t->announced > 0 ? t->announced : 0;
    s.bytesRead = t->data->size();
    s.data = t->data;
    t->reportedMax = s.bytesMax;
    t->reportedRead = s.bytesRead;
    t->reportedAt = win::Now();
    if (auto cb = t->events.progress) cb(s);
    delivered = true;
    it = reads_.find(id);
    if (it == reads_.end()) return true;
    t = it->second.get();
  }
  if (!t->finished || t->progressPending()) return delivered;
  ReadState s;
  s.id = id;
  s.bytesMax = t->announced > 0 ? t->announced : 0;
  s.outcome = t->outcome;
  s.statusCode = t->statusCode;
  s.contentType = t->contentType;
  s.address = t->address;
  s.message = t->message;
  if (t->outcome == ReadOutcome::Done) {
    s.bytesRead = t->data->size();
    s.data = t->data;
  } else {
    t->data->discard();  // earlier notifications may still hold it
    s.data = std::make_shared<ReadBuffer>();
  }
  auto complete = std::move(t->events.complete);
  Erase(id);
  if (complete) complete(s);
  return true;
}

}  // namespace net
