// The named reads of one owner (a user control): the container's AsyncRead
// and CancelAsyncRead. Each read runs under a property name; starting a read
// under a name that is busy replaces the earlier read, and cancelling by name
// stops it without any further notification. The owner's handlers receive a
// read-result object per notification, from the message loop.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/net/AsyncProperty.h"
#include "platform/net/Reader.h"

namespace net {

class AsyncReads {
 public:
  using Handler = std::function<void(const std::shared_ptr<AsyncProperty>&)>;

  AsyncReads() = default;
  ~AsyncReads();  // cancels every read still running
  AsyncReads(const AsyncReads&) = delete;
  AsyncReads& operator=(const AsyncReads&) = delete;

  Handler onProgress;
  Handler onComplete;

  // False when the reader could not set the read up.
  bool AsyncRead(const ReadRequest& request, int32_t asyncType, const std::string& propertyName);
  bool AsyncRead(const std::string& target, int32_t asyncType, const std::string& propertyName) {
    ReadRequest r;
    r.target = target;
    return AsyncRead(r, asyncType, propertyName);
  }
  // Unknown names are ignored.
  void CancelAsyncRead(const std::string& propertyName);
  bool IsReading(const std::string& propertyName) const;
  // The running read's other side has answered (see Reader::Answered).
  bool Answered(const std::string& propertyName) const;

 private:
  struct Running {
    std::shared_ptr<Reader> reader;
    ReadId id = 0;
    std::string name, target;
    int32_t type = 0;
  };
  void Deliver(uint64_t token, const ReadState& s, bool complete);

  std::map<std::string, Running> byName_;  // folded name
  std::map<uint64_t, std::string> byToken_;
  uint64_t nextToken_ = 1;
};

}  // namespace net
