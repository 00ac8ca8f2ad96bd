// The private control that owns the container read of the transfer engine
// and its 25 ms watchdog timer. It knows no transfer object: it only raises
// Tick, FileReadComplete and FileReadProgress.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/Event.h"
#include "platform/forms/UserControl.h"
#include "platform/net/AsyncReads.h"

namespace kevor {

using AsyncPropRef = std::shared_ptr<net::AsyncProperty>;

class ctlAsyncTransfer final : public forms::UserControl {
 public:
  static constexpr const char* kReadName = "DMO_LOADER";
  static constexpr unsigned kTimer1Interval = 25;

  ctlAsyncTransfer();
  ~ctlAsyncTransfer() override;

  // Enables Timer1, then starts the read of strPath as a byte array. The
  // request carries the credentials, which never go into the address.
  void DownloadFile(const std::string& strPath, const net::ReadRequest& options = {});
  // Disables Timer1 and cancels the read.
  void CancelTransfer();
  bool Timer1Enabled() const { return timer1_ != 0; }
  // The running read's other side has answered.
  bool Answered() const { return reads_.Answered(kReadName); }

  forms::Event<> Tick;
  forms::Event<const AsyncPropRef&> FileReadComplete;
  forms::Event<const AsyncPropRef&> FileReadProgress;

  const automation::TypeInfo& typeInfo() const override;

 protected:
  void Terminate() override;

 private:
  void SetTimer1(bool enabled);
  void OnAsyncReadComplete(const AsyncPropRef& prop);
  void OnAsyncReadProgress(const AsyncPropRef& prop);

  net::AsyncReads reads_;
  unsigned timer1_ = 0;
};

}  // namespace kevor
