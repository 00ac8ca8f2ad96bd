// The blocking transfer of one URL into memory: DownloadFile starts the
// container read of the hidden form's control and pumps messages until the
// read completes, is cancelled (also by a quit of the program), times out, or
// (size-only) reports its size.
// Notifications come back through the form as events carrying the read
// object, so the owner can show progress and take the bytes.
#pragma once

#include <memory>
#include <string>

#include "platform/automation/Dispatch.h"
#include "platform/net/AsyncProperty.h"
#include "platform/net/Reader.h"

namespace kevor {

using AsyncPropRef = std::shared_ptr<net::AsyncProperty>;

// Seconds with fractions from the loop's clock, never 0 (0 marks "no time
// recorded"), increasing steadily.
float ActivityClock();

class clsAsyncTransfer final : public automation::Dispatch {
 public:
  // Member ids of the class.
  struct DispId {
    static constexpr automation::DispId TimeOut = 0x68030000;
    static constexpr automation::DispId IsTimeout = 0x68030001;
    static constexpr automation::DispId BytesReceived = 0x68030002;
    static constexpr automation::DispId BytesMax = 0x68030003;
    static constexpr automation::DispId CancelTransfer = 0x60030004;
    static constexpr automation::DispId IsBusy = 0x60030005;
    static constexpr automation::DispId DownloadFile = 0x60030007;
  };
  static constexpr const char* kProgId = "KEVOR_3DZMX.clsAsyncTransfer";

  enum State : int32_t { Busy = 1, Idle = 0, Cancelled = -1, SizeKnown = -2 };
  // DownloadFile's result for a read that ended for its body or its time:
  // larger than accepted, shorter than announced, or past its deadline
  // (LastOutcome tells which).
  static constexpr int32_t kCut = -3;
  enum Event : int { evFileReadComplete = 1, evFileReadProgress = 2, evFileReadTimeout = 3 };

  // Creating one makes it the relay target of the hidden form.
  static std::shared_ptr<clsAsyncTransfer> Create();
  clsAsyncTransfer();

  int32_t TimeOut() const { return TimeOut_; }
  void SetTimeOut(int32_t v);
  bool IsTimeout() const { return IsTimeout_; }
  int32_t BytesReceived() const { return BytesReceived_; }
  int32_t BytesMax() const { return BytesMax_; }
  bool IsBusy() const { return TransferState_ == Busy; }
  int32_t TransferState() const { return TransferState_; }

  int32_t DownloadFile(const std::string& strPath, bool SizeOnly = false);
  void CancelTransfer();

  // Credentials for the following downloads: they travel as options of the
  // read, never inside the address.
  void SetCredentials(std::string user, std::string password);
  // The file the following downloads are meant for, when known: a large
  // body spills beside it, so that saving it there is a rename.
  void SetDestination(const winfs::Beneath& destination);
  // The largest body the following downloads accept (checked while it
  // arrives) and the time each may take as a whole; zero: no deadline.
  void SetLimits(int64_t maxBytes, win::Duration deadline);
  // The rate the following downloads must keep (0: none): a download that
  // brings fewer than `bytesPerSecond` * `window` bytes in a stretch of
  // `window` is cut as stalled, and one whose size is announced is cut as
  // overdue once `window` plus the time that size takes at the rate have
  // passed.
  void SetMinimumRate(int64_t bytesPerSecond, win::Duration window);
  // Whether the other side answered before the last download timed out
  // (DownloadFile gave -1): a slow server rather than an unreachable one.
  bool LastAnswered() const { return LastAnswered_; }
  // How the last download's read ended (Running while none ended).
  net::ReadOutcome LastOutcome() const { return LastOutcome_; }
  // Where the following downloads may go (see net::AddressRule); empty: anywhere.
  void SetAddressRule(net::AddressRule rule);

  // ---- called only by the hidden form's relays ----
  void NotifyComplete(const AsyncPropRef& AsyncProp);
  void NotifyProgress(const AsyncPropRef& AsyncProp);
  void CheckTimeout();
  // The form's one read was taken over by another transfer object.
  void NotifySuperseded();

  const automation::TypeInfo& typeInfo() const override;

 private:
  void Raise(int event, const AsyncPropRef& prop);
  void CheckRate();
  void CancelRead();
  int32_t EndWith(int32_t result);

  int32_t TimeOut_ = 30;
  float LastActivity_ = 0;
  bool IsTimeout_ = false;
  int32_t BytesReceived_ = 0;
  int32_t BytesMax_ = 0;
  int32_t TransferState_ = Idle;
  bool SizeOnlyMode_ = false;
  net::ReadOutcome LastOutcome_ = net::ReadOutcome::Running;
  net::ReadRequest options_;  // credentials, destination and limits of the next read
  bool LastAnswered_ = false;
  int64_t minRate_ = 0;
  win::Duration rateWindow_{0};
  win::TimePoint started_{0}, windowStart_{0};
  int64_t windowBytes_ = 0;
  // Why the running download was cut from here (Running: it was not).
  net::ReadOutcome cutBy_ = net::ReadOutcome::Running;
};

}  // namespace kevor
