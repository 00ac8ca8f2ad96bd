// The hidden form of the transfer engine: it holds the one read control
// asfTransfer and relays its events. There is one per process, loaded when
// first needed. Notifications go to the transfer object that started the
// running read, so an object that is no longer the newest never waits for
// events that went elsewhere; objAsyncTransfer keeps the newest object alive.
#pragma once

#include <memory>
#include <string>

#include "controls/services/clsAsyncTransfer.h"
#include "controls/services/ctlAsyncTransfer.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"

namespace kevor {

class forAsyncTransfer final : public forms::Form {
 public:
  static constexpr const char* kCaption = "Asyncronous Transfer";

  // The loaded form (loading it first if needed).
  static std::shared_ptr<forAsyncTransfer> Get();
  // Unloads the form and forgets it, with the object it keeps (tests, library unload).
  static void Discard();

  std::shared_ptr<ctlAsyncTransfer> asfTransfer;
  std::shared_ptr<clsAsyncTransfer> objAsyncTransfer;

  // Starts the one read for `starter`; a busy object whose read this
  // replaces is told so.
  void StartRead(clsAsyncTransfer& starter, const std::string& strPath, const net::ReadRequest& options);
  // Cancels the read when `owner` started it (anyone else's read goes on).
  void CancelRead(const clsAsyncTransfer& owner);
  // The other side of `owner`'s running read has answered.
  bool Answered(const clsAsyncTransfer& owner) const;
  // `owner`'s download has ended.
  void EndRead(const clsAsyncTransfer& owner);

 protected:
  void Design() override;

 private:
  clsAsyncTransfer* Target() const;

  forms::ExtenderRef asfTransferSite_;
  std::shared_ptr<clsAsyncTransfer> reader_;  // the object whose read runs
};

}  // namespace kevor
