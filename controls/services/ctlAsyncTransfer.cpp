/*
 * Wraps the one named container read and a 25 ms watchdog timer. The timer runs while a read is
 * active, is switched off on completion or cancel, and each of its ticks raises Tick, while the
 * read's callbacks raise FileReadComplete and FileReadProgress.
 */
#include "controls/services/ctlAsyncTransfer.h"

#include "platform/win/Timers.h"

namespace kevor {

ctlAsyncTransfer::ctlAsyncTransfer() {
  // The read's callbacks go through these members so the timer is switched with each event before
  // it is raised.
  reads_.onComplete = [this](const AsyncPropRef& p) { OnAsyncReadComplete(p); };
  reads_.onProgress = [this](const AsyncPropRef& p) { OnAsyncReadProgress(p); };
}

// The timer's callback captures this, so it has to be killed before the control is destroyed.
ctlAsyncTransfer::~ctlAsyncTransfer() { SetTimer1(false); }

const automation::TypeInfo& ctlAsyncTransfer::typeInfo() const {
  static const automation::TypeInfo info("ctlAsyncTransfer");
  return info;
}

void ctlAsyncTransfer::Terminate() {
  SetTimer1(false);
  reads_.CancelAsyncRead(kReadName);
}

void ctlAsyncTransfer::SetTimer1(bool enabled) {
  if (!enabled) {
    if (timer1_) win::KillTimer(0, timer1_);
    timer1_ = 0;
    return;
  }
  if (timer1_) return;  // an enabled timer keeps its rhythm
  timer1_ = win::SetTimer(0, 0, kTimer1Interval, [this](win32::HWND, win32::UINT, win32::UINT, win32::DWORD) { Tick(); });
}

void ctlAsyncTransfer::DownloadFile(const std::string& strPath, const net::ReadRequest& options) {
  SetTimer1(true);
  net::ReadRequest request = options;
  request.target = strPath;
  // Every read uses kReadName, so cancelling by that name stops whichever read is running.
  reads_.AsyncRead(request, net::vbAsyncTypeByteArray, kReadName);
}

void ctlAsyncTransfer::CancelTransfer() {
  SetTimer1(false);
  reads_.CancelAsyncRead(kReadName);
}

void ctlAsyncTransfer::OnAsyncReadComplete(const AsyncPropRef& prop) {
  // A finished read needs no watchdog; progress re-enables it, which does nothing when it already
  // runs.
  SetTimer1(false);
  FileReadComplete(prop);
}

void ctlAsyncTransfer::OnAsyncReadProgress(const AsyncPropRef& prop) {
  SetTimer1(true);
  FileReadProgress(prop);
}

}  // namespace kevor
