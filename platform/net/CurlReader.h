// The reader of the program: libcurl's multi interface driven from the
// message loop. Its sockets are wait sources of the loop and its timer is a
// loop timer, so a waiting loop blocks on both and nothing spins; no thread
// of ours is involved.
#pragma once

#include <map>
#include <memory>

#include "platform/net/Reader.h"

namespace net {

class CurlReader final : public Reader {
 public:
  CurlReader();
  ~CurlReader() override;
  CurlReader(const CurlReader&) = delete;
  CurlReader& operator=(const CurlReader&) = delete;

  ReadId Start(const ReadRequest& request, ReadEvents events) override;
  void Cancel(ReadId id) override;
  size_t Running() const override { return reads_.size(); }
  bool Answered(ReadId id) const override;

  struct Transfer;

 private:
  static int OnSocket(void* easy, int fd, int what, void* self, void* socketData);
  static int OnTimer(void* multi, long timeoutMs, void* self);
  void Drive(int fd, int flags);
  void CollectFinished();
  void Notify();
  bool NotifyOne(ReadId id);
  void Erase(ReadId id);
  void Overdue(ReadId id);

  void* multi_ = nullptr;
  std::map<ReadId, std::unique_ptr<Transfer>> reads_;
  std::map<int, int> sources_;  // socket -> wait source id
  unsigned timer_ = 0;
  ReadId nextId_ = 1;
  bool notifying_ = false;
};

// Tests: the certificate authorities (a PEM file) that https reads trust
// instead of the system's; empty restores the system's.
void SetTestCertificateAuthority(std::string pemFile);

}  // namespace net
