// Reading a URL into memory, driven by the message loop: a read is started,
// reports progress and completes (or fails) later from inside DoEvents, and
// can be cancelled at any time. The Reader interface lets tests replace the
// network with a script.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Address.h"
#include "platform/net/ReadBuffer.h"
#include "platform/win/Clock.h"

namespace net {

using ReadId = uint32_t;

// What a read may fetch. Credentials travel as options, never inside the URL.
// A target is a URL (http, https, ftp, ftps) or the name of a local file on
// one of the program's private drives ("C:\..."; see winfs::ResolvePrivate),
// opened without following links. Other local names and file URLs are
// refused: targets come from pages and saved settings.
struct ReadRequest {
  std::string target;
  std::string user;
  std::string password;
  // Largest body accepted (32-bit counts): an announced length above it is
  // refused before the body, and a body that grows past it is cut off as it
  // arrives.
  int64_t maxBytes = 0x7fffffff;
  // Time the whole read may take from its start, however steadily the bytes
  // come; zero for none.
  win::Duration deadline{0};
  int maxRedirects = 10;
  // Extra request header lines ("Name: value"), HTTP only.
  std::vector<std::string> headers;
  // The file the bytes are meant for, when known: a large read spills beside
  // it (see ReadBuffer::spillBeside).
  winfs::Beneath spillBeside;
  // Where the read may go (see AddressRule); an address that fails it ends
  // the read as Failed with no bytes, before a redirect is followed.
  AddressRule allow;
};

enum class ReadOutcome : uint8_t {
  Running,
  Done,
  Failed,        // bad URL, refused address, protocol or write error
  HttpError,     // the server answered with a 4xx or 5xx status
  Truncated,     // the body ended before its announced length
  TooLarge,      // more than ReadRequest::maxBytes
  Overdue,       // not done within ReadRequest::deadline
  Unreachable,   // the host could not be found or connected to
  RedirectLoop,  // more redirects than ReadRequest::maxRedirects
  Stalled,       // slower than its reader's owner accepts
  Broken,        // the connection broke off: reset, or closed with nothing sent
};

// A read that ended because of its body or its time, not because nothing was
// there: the body was refused, cut short or too slow.
inline bool IsCut(ReadOutcome o) {
  return o == ReadOutcome::Truncated || o == ReadOutcome::TooLarge || o == ReadOutcome::Overdue ||
         o == ReadOutcome::Stalled;
}

// The state of a read as a notification reports it. A failed read reports
// no bytes, so no caller can mistake part of a body for the whole.
struct ReadState {
  ReadId id = 0;
  int64_t bytesMax = 0;   // announced size; 0 while unknown
  int64_t bytesRead = 0;  // bytes held in `data`
  std::shared_ptr<const ReadBuffer> data;
  ReadOutcome outcome = ReadOutcome::Running;
  long statusCode = 0;  // HTTP status, when there was one
  std::string contentType;  // the server's Content-Type, when it sent one
  // Where the body came from after redirects (with the fragment of the last
  // redirect that named one); empty when the reader does not tell.
  std::string address;
  std::string message;  // why a read failed; empty on success
  bool ok() const { return outcome == ReadOutcome::Done; }
};

struct ReadEvents {
  std::function<void(const ReadState&)> progress;
  // Once per read, unless it was cancelled first.
  std::function<void(const ReadState&)> complete;
};

class Reader {
 public:
  virtual ~Reader();
  // Starts a read. Notifications never run inside Start; they come from the
  // message loop. Returns 0 when no read could be set up at all.
  virtual ReadId Start(const ReadRequest& request, ReadEvents events) = 0;
  // Stops a read; no notification of it follows. Unknown ids are ignored.
  virtual void Cancel(ReadId id) = 0;
  // Reads started and neither completed nor cancelled.
  virtual size_t Running() const = 0;
  // Whether the other side of a running read has answered (a connection
  // was made), so a read that waits is told apart from one that cannot
  // reach its address.
  virtual bool Answered(ReadId) const { return false; }
};

// The process's reader: a libcurl reader unless one was installed.
Reader& GetReader();
std::shared_ptr<Reader> CurrentReader();
// Installs a reader (tests); null goes back to a fresh libcurl reader on next use.
void SetReader(std::shared_ptr<Reader> reader);

}  // namespace net
