/*
 * Runs one blocking download at a time through the shared hidden form and turns its notifications
 * into a single return value. DownloadFile resets the per-download state, asks the form to start
 * the read, then pumps messages until one of the relays (NotifyComplete, NotifyProgress,
 * CheckTimeout, NotifySuperseded) or CancelTransfer changes TransferState_, IsTimeout_ or cutBy_.
 * Every exit goes through EndRead so the form stops routing events here. The typeInfo table
 * exposes the same members to automation clients by DispId.
 */
#include "controls/services/clsAsyncTransfer.h"

#include "controls/services/forAsyncTransfer.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/win/MessageLoop.h"

namespace kevor {

using automation::Args;
using automation::Variant;

namespace {

// Registers a factory under kProgId so automation clients create objects through Create, which
// hooks each one into the form.
automation::AutoRegister registration{clsAsyncTransfer::kProgId, "", [] { return clsAsyncTransfer::Create(); }};

// One pass of "pump pending window messages".
bool Pump() { return win::DoEvents(); }

}  // namespace

float ActivityClock() {
  const double seconds = std::chrono::duration<double>(win::Now()).count();
  return static_cast<float>(1.0 + seconds);
}

// Storing the new object in objAsyncTransfer keeps it alive and makes it the form's fallback event
// target while no read runs.
std::shared_ptr<clsAsyncTransfer> clsAsyncTransfer::Create() {
  auto t = std::make_shared<clsAsyncTransfer>();
  auto form = forAsyncTransfer::Get();
  form->objAsyncTransfer = t;
  t->TimeOut_ = 30;
  return t;
}

clsAsyncTransfer::clsAsyncTransfer() = default;

// Time-outs below ten seconds are raised to ten, so 5 becomes 10.
void clsAsyncTransfer::SetTimeOut(int32_t v) { TimeOut_ = v < 10 ? 10 : v; }

void clsAsyncTransfer::SetCredentials(std::string user, std::string password) {
  options_.user = std::move(user);
  options_.password = std::move(password);
}

void clsAsyncTransfer::SetDestination(const winfs::Beneath& destination) { options_.spillBeside = destination; }

void clsAsyncTransfer::SetLimits(int64_t maxBytes, win::Duration deadline) {
  options_.maxBytes = maxBytes;
  options_.deadline = deadline;
}

void clsAsyncTransfer::SetMinimumRate(int64_t bytesPerSecond, win::Duration window) {
  // A non-positive rate or window stores 0, which makes CheckRate return at once.
  minRate_ = bytesPerSecond > 0 && window > win::Duration::zero() ? bytesPerSecond : 0;
  rateWindow_ = window;
}

void clsAsyncTransfer::SetAddressRule(net::AddressRule rule) { options_.allow = std::move(rule); }

int32_t clsAsyncTransfer::DownloadFile(const std::string& strPath, bool SizeOnly) {
  // The form's reference may be the only one left, and handlers run inside.
  auto keep = shared_from_this();
  // Clears every field the relays write, so nothing left from the previous download can end this
  // one early.
  BytesReceived_ = 0;
  BytesMax_ = 0;
  IsTimeout_ = false;
  LastOutcome_ = net::ReadOutcome::Running;
  LastAnswered_ = false;
  cutBy_ = net::ReadOutcome::Running;
  started_ = windowStart_ = win::Now();
  windowBytes_ = 0;
  LastActivity_ = ActivityClock();
  TransferState_ = Busy;
  forAsyncTransfer::Get()->StartRead(*this, strPath, options_);
  SizeOnlyMode_ = SizeOnly;
  for (;;) {
    bool ran = Pump();
    if (TransferState_ == Idle) {
      // A completed read still counts as cut when its outcome says so; otherwise the result is the
      // byte count it brought.
      const int32_t result = net::IsCut(LastOutcome_) ? kCut : BytesReceived_;
      TransferState_ = Idle;
      IsTimeout_ = false;
      LastActivity_ = 0;
      forAsyncTransfer::Get()->EndRead(*this);
      return result;
    }
    // The program is ending (a quit or SIGTERM): the download is cancelled.
    if (TransferState_ == Cancelled || win::QuitRequested()) return EndWith(-2);
    if (TransferState_ == SizeKnown) return EndWith(BytesMax_);
    if (cutBy_ != net::ReadOutcome::Running) {
      LastOutcome_ = cutBy_;
      return EndWith(kCut);
    }
    if (IsTimeout_) {
      // Asked before EndWith releases the read, because Answered only reports for the object that
      // still owns it.
      LastAnswered_ = forAsyncTransfer::Get()->Answered(*this);
      return EndWith(-1);
    }
    // A second pump lets events queued by the first one's handlers run before the loop decides to
    // wait.
    ran |= Pump();
    // Looping back reaches the quit check above, which ends the download with -2.
    if (win::QuitRequested()) continue;
    // Nothing ran: block on the sockets and the next timer (the watchdog
    // keeps one armed) instead of spinning. A loop that nothing can ever
    // wake again would wait forever, so it counts as a time-out.
    if (!ran && win::WaitForWork() == win::Wake::Starved) IsTimeout_ = true;
  }
}

int32_t clsAsyncTransfer::EndWith(int32_t result) {
  // Pumping before and after the cancel lets queued events and the cancel's own notifications
  // drain while this object still owns the read.
  Pump();
  CancelRead();
  Pump();
  TransferState_ = Idle;
  BytesReceived_ = 0;
  LastActivity_ = 0;
  forAsyncTransfer::Get()->EndRead(*this);
  return result;
}

void clsAsyncTransfer::CancelRead() { forAsyncTransfer::Get()->CancelRead(*this); }

void clsAsyncTransfer::CancelTransfer() {
  CancelRead();
  TransferState_ = Cancelled;
  BytesReceived_ = 0;
  LastActivity_ = 0;
}

void clsAsyncTransfer::NotifySuperseded() {
  TransferState_ = Cancelled;
  BytesReceived_ = 0;
  LastActivity_ = 0;
}

// Setting Idle lets DownloadFile's loop return the byte count on its next pass.
void clsAsyncTransfer::NotifyComplete(const AsyncPropRef& AsyncProp) {
  BytesMax_ = AsyncProp->BytesMax();
  BytesReceived_ = AsyncProp->BytesRead();
  IsTimeout_ = false;
  LastOutcome_ = AsyncProp->outcome();
  TransferState_ = Idle;
  Raise(evFileReadComplete, AsyncProp);
}

void clsAsyncTransfer::NotifyProgress(const AsyncPropRef& AsyncProp) {
  BytesMax_ = AsyncProp->BytesMax();
  BytesReceived_ = AsyncProp->BytesRead();
  IsTimeout_ = false;
  LastActivity_ = ActivityClock();
  Raise(evFileReadProgress, AsyncProp);
  // In size-only mode the first progress with a known size stops the read, and DownloadFile then
  // returns BytesMax_ instead of the body.
  if (SizeOnlyMode_ && BytesMax_ > 0) {
    CancelRead();
    TransferState_ = SizeKnown;
    BytesReceived_ = 0;
    LastActivity_ = 0;
  }
}

void clsAsyncTransfer::CheckTimeout() {
  // A busy download with no recorded activity starts its time-out clock here, so silence is
  // measured from the first tick.
  if (LastActivity_ == 0 && TransferState_ == Busy) LastActivity_ = ActivityClock();
  if (LastActivity_ > 0 && TransferState_ == Busy)
    IsTimeout_ = ActivityClock() - LastActivity_ > static_cast<float>(TimeOut_);
  if (TransferState_ == Busy) CheckRate();
}

// The minimum rate: each stretch of the window brings its share, and an
// announced size may take the window plus its time at the rate.
void clsAsyncTransfer::CheckRate() {
  if (minRate_ <= 0 || cutBy_ != net::ReadOutcome::Running) return;
  const win::TimePoint now = win::Now();
  const auto ms = [](win::Duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  // Overdue once the time past the first window, times the rate, exceeds the announced size; at
  // 1000 B/s, a 5 s window and 10000 bytes, that is after 15 s.
  if (BytesMax_ > 0 && ms(now - started_ - rateWindow_) * minRate_ > int64_t{BytesMax_} * 1000) {
    cutBy_ = net::ReadOutcome::Overdue;
    return;
  }
  if (now - windowStart_ < rateWindow_) return;
  // Byte and time sides are both scaled to milliseconds; at 1000 B/s over a 5000 ms window, fewer
  // than 5000 new bytes is a stall.
  if ((BytesReceived_ - windowBytes_) * 1000 < minRate_ * ms(now - windowStart_)) {
    cutBy_ = net::ReadOutcome::Stalled;
    return;
  }
  // A window that kept the rate starts the next one from here.
  windowStart_ = now;
  windowBytes_ = BytesReceived_;
}

void clsAsyncTransfer::Raise(int event, const AsyncPropRef& prop) {
  // The arguments follow the event declarations: the read object, then FileSize (BytesMax_), then
  // BytesRead.
  raiseEvent(event, {Variant(automation::ObjectRef(prop)), Variant(BytesMax_), Variant(BytesReceived_)});
}

const automation::TypeInfo& clsAsyncTransfer::typeInfo() const {
  // The lambda builds the table once, on first use, and later calls return the same object.
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("clsAsyncTransfer", kProgId);
    automation::Members<clsAsyncTransfer>(t)
        .prop(clsAsyncTransfer::DispId::TimeOut, "TimeOut", [](clsAsyncTransfer& o, Args&) { return Variant(o.TimeOut()); },
              [](clsAsyncTransfer& o, Args&, const Variant& v) { o.SetTimeOut(v.toI4()); })
        .prop(clsAsyncTransfer::DispId::IsTimeout, "IsTimeout", [](clsAsyncTransfer& o, Args&) { return Variant::boolean(o.IsTimeout()); })
        .prop(clsAsyncTransfer::DispId::BytesReceived, "BytesReceived", [](clsAsyncTransfer& o, Args&) { return Variant(o.BytesReceived()); })
        .prop(clsAsyncTransfer::DispId::BytesMax, "BytesMax", [](clsAsyncTransfer& o, Args&) { return Variant(o.BytesMax()); })
        .method(clsAsyncTransfer::DispId::CancelTransfer, "CancelTransfer", [](clsAsyncTransfer& o, Args&) {
          o.CancelTransfer();
          return Variant();
        })
        .method(clsAsyncTransfer::DispId::IsBusy, "IsBusy", [](clsAsyncTransfer& o, Args&) { return Variant::boolean(o.IsBusy()); })
        .method(clsAsyncTransfer::DispId::DownloadFile, "DownloadFile", [](clsAsyncTransfer& o, Args& a) {
          // Argument 0, the address, must be present; argument 1 selects size-only mode and
          // defaults to false.
          return Variant(o.DownloadFile(a.required(0).toString(), a.boolean(1, false)));
        })
        .event(evFileReadComplete, "FileReadComplete", {"AsyncProp", "FileSize", "BytesRead"})
        .event(evFileReadProgress, "FileReadProgress", {"AsyncProp", "FileSize", "BytesRead"})
        .event(evFileReadTimeout, "FileReadTimeout");
    return t;
  }();
  return info;
}

}  // namespace kevor
