#include "controls/services/KVHttp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "controls/services/Mod_Global.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/Extender.h"
#include "platform/fs/Beneath.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Styles.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"

namespace kevor {

using automation::Args;
using automation::Variant;

namespace {

automation::AutoRegister registration{KVHttp::kProgId, "", [] { return std::make_shared<KVHttp>(); }};

bool English() { return Mod_Global::LanguageCode == 1; }

// kB per second since `since`; empty when no time has passed (the step fails).
std::optional<double> KiloBytesPerSecond(int32_t bytes, float since) {
  const double seconds = static_cast<double>(ActivityClock() - since);
  if (!(seconds > 0)) return std::nullopt;
  return bytes / 1024.0 / seconds;
}

float GraphValueOf(double speed) { return static_cast<float>(std::min(speed * 3.5, 30.0)); }

}  // namespace

KVHttp::KVHttp() : DownloadControl(1) {}

KVHttp::~KVHttp() = default;

// ---------------------------------------------------------------- display timer

void KVHttp::Activate() { Timer1_Timer(); }
void KVHttp::Deactivate() { SetTimer1(false); }

// ---------------------------------------------------------------- download

void KVHttp::Message(const char* english, const char* german, const std::string& tail) {
  raiseEvent(evOnMessage, {Variant(std::string(English() ? english : german) + tail)});
}

// The destination comes from the host or a property bag: only a full name
// on one of the program's private drives, opened without following links.
winfs::Beneath KVHttp::Destination() const { return winfs::ResolvePrivate(LocalFileName_); }

int32_t KVHttp::LoadRemoteFile(bool SizeOnly) {
  LastBytesToLoad_ = 0;
  LastBytesReceived_ = 0;
  RecentSeconds_ = 0;
  RecentBytes_ = 0;
  writeFailed_ = false;
  LastFailure_ = Failure::None;
  // The destination stays as it is until a whole new file replaces it.
  if (const int32_t refused = CheckRequest(!RemoteFileName_.empty(), Destination(), English())) return refused;
  auto transfer = objTest;  // a handler may end the control while the download waits
  if (!transfer) return -1;
  transfer->SetTimeOut(TimeOut_);
  // Credentials go with the read as options; the address stays as given.
  if (!(UserID_ + Password_).empty())
    transfer->SetCredentials(UserID_, Password_);
  else
    transfer->SetCredentials({}, {});
  transfer->SetDestination(Destination());
  ApplyLimits(*transfer);
  Message("Requesting file: ", "Fordere Datei an: ", Mod_Global::PathFileName(RemoteFileName_));
  StartTime_ = ActivityClock();
  StartStretches(StartTime_);
  const int32_t r = transfer->DownloadFile(RemoteFileName_, SizeOnly);
  const int32_t result = Conclude(r, *transfer, writeFailed_, English());
  RecentSeconds_ = 0;
  RecentBytes_ = 0;
  return result;
}

// The stretch since the previous notification (or the start).
void KVHttp::UpdateRecentRate(int32_t BytesRead) {
  const Stretch s = NextStretch(BytesRead);
  RecentSeconds_ = s.seconds;
  RecentBytes_ = s.bytes;
}

// The speed so far drawn as this frame's bar (0 when no time has passed yet),
// then messages pumped; returns the speed in kB/s.
double KVHttp::ShowSpeed(int32_t BytesRead) {
  double speed = 0;
  if (auto s = KiloBytesPerSecond(BytesRead, StartTime_)) speed = *s;
  GraphValue_ = GraphValueOf(speed);
  UpdateRecentRate(BytesRead);
  Timer1_Timer();
  win::DoEvents();
  GraphValue_ = 0;
  return speed;
}

void KVHttp::objTest_FileReadProgress(const AsyncPropRef&, int32_t FileSize, int32_t BytesRead) {
  LastBytesToLoad_ = FileSize;
  LastBytesReceived_ = BytesRead;
  double speed = 0;
  int32_t Percent = 0;
  if (BytesRead > 0) {
    win::DoEvents();
    speed = ShowSpeed(BytesRead);
    if (FileSize != 0) Percent = text::CheckedToI4(100.0 / FileSize * BytesRead).value_or(0);
  } else {
    UpdateRecentRate(BytesRead);
  }
  if (FileSize <= 0) return;
  const std::string progress = Mod_Global::PathFileName(RemoteFileName_) + " (" + std::to_string(Percent) + "% von " +
                               text::Format(FileSize / 1024.0, "0.00") + " kByte bei " + text::Format(speed, "0.0") +
                               " kB/s)";
  Message("Loading: ", "Lade: ", progress);
  raiseEvent(evOnDownloadProgress, {Variant(FileSize), Variant(BytesRead), Variant(Percent)});
}

void KVHttp::objTest_FileReadComplete(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead) {
  LastBytesToLoad_ = FileSize;
  LastBytesReceived_ = BytesRead;
  raiseEvent(evFeedLoadStop);
  // A read that failed reports 0 of 0 bytes, but nothing was loaded.
  if (FileSize == BytesRead && AsyncProp->ok()) Message("File loaded", "Datei geladen");
  if (BytesRead > 0) {
    ShowSpeed(BytesRead);
    WriteLocalFile(*AsyncProp, BytesRead);
  }
  RecentSeconds_ = 0;
  RecentBytes_ = 0;
}

// The read writes beside the destination and renames (or moves its spill
// file into place), so a failed write leaves no partial file behind; the
// failure turns the download's result into -5.
void KVHttp::WriteLocalFile(const net::AsyncProperty& AsyncProp, int32_t BytesRead) {
  if (!AsyncProp.data().saveTo(Destination(), BytesRead)) writeFailed_ = true;
}

// ---------------------------------------------------------------- dispatch

const automation::TypeInfo& KVHttp::typeInfo() const {
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("KVHttp", kProgId);
    automation::Members<KVHttp>(t)
        .method(DispId::Activate, "Activate", [](KVHttp& o, Args&) { o.Activate(); return Variant(); })
        .method(DispId::Deactivate, "Deactivate", [](KVHttp& o, Args&) { o.Deactivate(); return Variant(); })
        .method(DispId::LoadRemoteFile, "LoadRemoteFile",
                [](KVHttp& o, Args& a) { return Variant(o.LoadRemoteFile(a.boolean(0, false))); })
        .prop(DispId::MaxBytes, "MaxBytes", [](KVHttp& o, Args&) { return Variant(o.MaxBytes()); },
              [](KVHttp& o, Args&, const Variant& v) { o.SetMaxBytes(v.toI4()); })
        .prop(DispId::Deadline, "Deadline", [](KVHttp& o, Args&) { return Variant(o.Deadline()); },
              [](KVHttp& o, Args&, const Variant& v) { o.SetDeadline(v.toI4()); })
        .prop(DispId::LastFailure, "LastFailure",
              [](KVHttp& o, Args&) { return Variant(static_cast<int32_t>(o.LastFailure())); });
    AddSharedMembers(t, SharedIds::Of<DispId>());
    return t;
  }();
  return info;
}

}  // namespace kevor
