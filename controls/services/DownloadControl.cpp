/*
 * Loads a remote file into a local file through a clsAsyncTransfer object and shows status on its
 * surface and in an Info picture box. The constructor subscribes to the transfer's events, which
 * OnTransferEvent routes to the progress and completion handlers; Terminate and the destructor
 * stop the status timer and drop that subscription. Before a transfer, CheckRequest refuses an
 * unusable request. Afterwards, Conclude turns the transfer's raw result into the control's result
 * code and an OnMessage text. Settings round-trip through a property bag.
 */
#include "controls/services/DownloadControl.h"
#include "platform/automation/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "controls/services/BrowserCache.h"
#include "platform/text/Format.h"
#include "platform/forms/Extender.h"
#include "platform/gdi/Gdi.h"
#include "platform/registry/Registry.h"
#include "platform/win/Styles.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"

namespace kevor {

using automation::Args;
using automation::Variant;
using win32::RGB;

namespace {

// Milliseconds between status redraws.
constexpr unsigned kTimer1Interval = 1000;
constexpr int32_t kDefaultTimeOut = 60;

// Colours() picks the grey scheme when Graytone is set and the blue one otherwise; Design paints
// the surface and Info from the blue one.
constexpr DownloadControl::Scheme kBlue{
    RGB(0, 0, 128), RGB(0, 0, 0), RGB(0, 0, 192), RGB(128, 128, 255),
    {{{RGB(0, 0, 192), RGB(0, 0, 208)}}, {{RGB(0, 0, 224), RGB(0, 0, 240)}}},
    RGB(255, 255, 255), RGB(192, 192, 192)};
constexpr DownloadControl::Scheme kGrey{
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(160, 160, 160), RGB(224, 224, 224),
    {{{RGB(160, 160, 160), RGB(176, 176, 176)}}, {{RGB(192, 192, 192), RGB(208, 208, 208)}}},
    RGB(0, 0, 0), RGB(64, 64, 64)};

}  // namespace

DownloadControl::DownloadControl(int infoTop) : infoTop_(infoTop) {
  objTest = clsAsyncTransfer::Create();
  // The sink id is kept so that Terminate and the destructor can unsubscribe; the handler captures
  // this, so it must not outlive the control.
  objTestSink_ = objTest->advise([this](int n, std::vector<Variant>& a) { OnTransferEvent(n, a); });
}

DownloadControl::~DownloadControl() {
  // The timer callback captures this, so it is stopped first. After Terminate, objTest is null and
  // the unsubscribe is skipped.
  SetTimer1(false);
  if (objTest) objTest->unadvise(objTestSink_);
}

// ---------------------------------------------------------------- dispatch

void DownloadControl::AddSharedMembers(automation::TypeInfo& t, const SharedIds& ids) {
  using D = DownloadControl;
  // The dispatch ids come from the caller, so several control types can register the same members
  // under their own ids. Busy and the two byte counts have no setter.
  automation::Members<D>(t)
      .method(ids.cacheDeleteFiles, "CacheDeleteFiles", [](D& o, Args&) { return Variant(o.CacheDeleteFiles()); })
      .method(ids.cacheGetSize, "CacheGetSize", [](D& o, Args&) { return Variant(o.CacheGetSize()); })
      .prop(ids.graytone, "Graytone", [](D& o, Args&) { return Variant::boolean(o.Graytone()); },
            [](D& o, Args&, const Variant& v) { o.SetGraytone(v.toBool()); })
      .prop(ids.inset, "Inset", [](D& o, Args&) { return Variant::boolean(o.Inset()); },
            [](D& o, Args&, const Variant& v) { o.SetInset(v.toBool()); })
      .prop(ids.border, "Border", [](D& o, Args&) { return Variant::boolean(o.Border()); },
            [](D& o, Args&, const Variant& v) { o.SetBorder(v); })
      .prop(ids.remoteFileName, "RemoteFileName", [](D& o, Args&) { return Variant(o.RemoteFileName()); },
            [](D& o, Args&, const Variant& v) { o.SetRemoteFileName(v.toString()); })
      .prop(ids.localFileName, "LocalFileName", [](D& o, Args&) { return Variant(o.LocalFileName()); },
            [](D& o, Args&, const Variant& v) { o.SetLocalFileName(v.toString()); })
      .prop(ids.password, "Password", [](D& o, Args&) { return Variant(o.Password()); },
            [](D& o, Args&, const Variant& v) { o.SetPassword(v.toString()); })
      .prop(ids.userID, "UserID", [](D& o, Args&) { return Variant(o.UserID()); },
            [](D& o, Args&, const Variant& v) { o.SetUserID(v.toString()); })
      .prop(ids.busy, "Busy", [](D& o, Args&) { return Variant::boolean(o.Busy()); })
      .prop(ids.timeOut, "TimeOut", [](D& o, Args&) { return Variant(o.TimeOut()); },
            [](D& o, Args&, const Variant& v) { o.SetTimeOut(v.toI4()); })
      .method(ids.cancel, "Cancel", [](D& o, Args&) {
        o.Cancel();
        return Variant();
      })
      .prop(ids.lastBytesToLoad, "LastBytesToLoad", [](D& o, Args&) { return Variant(o.LastBytesToLoad()); })
      .prop(ids.lastBytesReceived, "LastBytesReceived", [](D& o, Args&) { return Variant(o.LastBytesReceived()); })
      .event(evClick, "Click")
      .event(evDblClick, "DblClick")
      .event(evOnMessage, "OnMessage", {"nMessage"})
      .event(evOnDownloadProgress, "OnDownloadProgress", {"MaxBytesToRead", "BytesReceived", "Percent"})
      .event(evOnDownloadComplete, "OnDownloadComplete", {"MaxBytesToRead", "BytesReceived", "Percent"})
      .event(evFeedLoadStart, "FeedLoadStart")
      .event(evFeedLoadBytes, "FeedLoadBytes", {"nBytes", "nSize"})
      .event(evFeedLoadStop, "FeedLoadStop");
}

// Returns the time and bytes since the previous note and records this one: a note at 2.0 s with
// 1000 bytes followed by 3.5 s with 4000 gives 1.5 s and 3000 bytes.
DownloadControl::Stretch DownloadControl::NextStretch(int32_t BytesRead) {
  const float now = ActivityClock();
  const Stretch s{now - previousNoteTime_, BytesRead - previousNoteBytes_};
  previousNoteTime_ = now;
  previousNoteBytes_ = BytesRead;
  return s;
}

// ---------------------------------------------------------------- lifecycle

void DownloadControl::Design() {
  Surface().SetScaleMode(forms::vbPixels);
  Surface().SetBackColor(kBlue.surface);
  Surface().SetAutoRedraw(true);
  Info = std::make_shared<forms::PictureBox>();
  Info->SetBorderStyle(0);
  Info->SetBackColor(kBlue.info);
  Info->SetScaleMode(forms::vbPixels);
  Info->SetAutoRedraw(true);
  Add(Info, "Info");
  Info->Move(0, infoTop_, 100, 40);
  Click.connectForSourceLife([this] { raiseEvent(evClick); });
  DblClick.connectForSourceLife([this] { raiseEvent(evDblClick); });
}

void DownloadControl::InitProperties() {
  RemoteFileName_.clear();
  LocalFileName_.clear();
  Password_.clear();
  UserID_.clear();
  TimeOut_ = kDefaultTimeOut;
}

void DownloadControl::ReadProperties(const automation::PropertyBag& bag) {
  using automation::ReadSetting;
  ReadSetting(bag, "BorderStyle", Variant(int16_t{0}), [&](const Variant& v) { BorderStyle_ = v.toI2(); });
  ReadSetting(bag, "RemoteFileName", Variant(""), [&](const Variant& v) { RemoteFileName_ = v.toString(); });
  ReadSetting(bag, "LocalFileName", Variant(""), [&](const Variant& v) { LocalFileName_ = v.toString(); });
  ReadSetting(bag, "Password", Variant(""), [&](const Variant& v) { Password_ = v.toString(); });
  ReadSetting(bag, "UserID", Variant(""), [&](const Variant& v) { UserID_ = v.toString(); });
  // TimeOut falls back to the same 60 as InitProperties; the window border follows the value read.
  ReadSetting(bag, "TimeOut", Variant(kDefaultTimeOut), [&](const Variant& v) { TimeOut_ = v.toI4(); });
  ApplyWindowBorder();
}

void DownloadControl::WriteProperties(automation::PropertyBag& bag) {
  bag.WriteProperty("BorderStyle", Variant(BorderStyle_), Variant(int16_t{0}));
  bag.WriteProperty("RemoteFileName", Variant(RemoteFileName_), Variant(""));
  bag.WriteProperty("LocalFileName", Variant(LocalFileName_), Variant(""));
  // The password stays in memory: it is never written to the bag.
  bag.WriteProperty("UserID", Variant(UserID_), Variant(""));
  bag.WriteProperty("TimeOut", Variant(TimeOut_), Variant(kDefaultTimeOut));
}

void DownloadControl::Terminate() {
  SetTimer1(false);
  if (objTest) objTest->unadvise(objTestSink_);
  objTest.reset();
}

// With a border the control is 660 twips (44 pixels) high and at least 3600
// (240) wide; without, 600 (40) and 3000 (200).
void DownloadControl::Resize() {
  if (forms::Extender* ext = GetExtender()) {
    win32::RECT r = ext->PixelRect();
    const int height = BorderStyle_ ? 44 : 40;
    const int minWidth = BorderStyle_ ? 240 : 200;
    // With a border, 300 by 50 pixels becomes 300 by 44; without one, a width of 180 becomes 200.
    // The second pass finds the size right and draws.
    if (r.bottom - r.top != height || r.right - r.left < minWidth) {
      r.bottom = r.top + height;
      if (r.right - r.left < minWidth) r.right = r.left + minWidth;
      ext->SetPixelRect(r);  // runs Resize again with the corrected size
      return;
    }
  }
  // The background must be drawn again at the new size; Timer1_Timer draws and restarts the timer.
  BackgroundDrawn_ = false;
  Timer1_Timer();
}

void DownloadControl::ApplyWindowBorder() {
  if (!hWnd()) return;
  const auto style = static_cast<win32::DWORD>(win::GetWindowLong(hWnd(), win::GWL_STYLE));
  // WS_BORDER is added or removed, and the style is written only when it changes. Nothing happens
  // before the control has a window.
  const win32::DWORD want = BorderStyle_ ? style | win::WS_BORDER : style & ~win::WS_BORDER;
  if (want != style) win::SetWindowLong(hWnd(), win::GWL_STYLE, static_cast<win32::LONG>(want));
}

// ---------------------------------------------------------------- properties

void DownloadControl::SetGraytone(bool v) {
  Graytone_ = v;
  // The scheme changes, so the background is drawn again; Inset keeps the drawn background.
  BackgroundDrawn_ = false;
  DrawStatus();
}

void DownloadControl::SetInset(bool v) {
  Inset_ = v;
  DrawStatus();
}

void DownloadControl::SetBorder(const Variant& v) {
  // abs turns a 16-bit true of -1 into 1, so any nonzero value means a border.
  BorderStyle_ = static_cast<int16_t>(std::abs(v.toI2()));
  PropertyChanged("BorderStyle");
  ApplyWindowBorder();
}

void DownloadControl::SetText(std::string& field, std::string v, const char* bagKey) {
  field = std::move(v);
  PropertyChanged(bagKey);
}

// Minutes from the per-user registry value, or 60 when the key is missing, the value is not a
// 4-byte DWORD or lies outside 1 to 1440: 0 gives 60, and 90 stays 90.
int32_t DownloadControl::DeadlineSetting() {
  constexpr int32_t kDefault = 60;
  winreg::HKEY key = 0;
  if (winreg::RegOpenKeyEx(winreg::HKEY_CURRENT_USER, "Software\\KEVOR\\3D Zimmerix", 0, winreg::KEY_READ, &key) !=
      winreg::ERROR_SUCCESS)
    return kDefault;
  uint32_t type = 0, value = 0, size = sizeof value;
  const bool read = winreg::RegQueryValueEx(key, "DownloadDeadline", nullptr, &type, reinterpret_cast<uint8_t*>(&value),
                                            &size) == winreg::ERROR_SUCCESS &&
                    type == winreg::REG_DWORD && size == sizeof value;
  winreg::RegCloseKey(key);
  return read && value >= 1 && value <= 24 * 60 ? static_cast<int32_t>(value) : kDefault;
}

void DownloadControl::ApplyLimits(clsAsyncTransfer& transfer, int64_t ownCap) const {
  // A positive Deadline_ wins over the registry. The size cap is the smaller of MaxBytes_
  // (INT32_MAX when not positive) and ownCap: MaxBytes_ 0 with ownCap 5000000 gives 5000000.
  const int32_t minutes = Deadline_ > 0 ? Deadline_ : DeadlineSetting();
  transfer.SetLimits(std::min<int64_t>(MaxBytes_ > 0 ? MaxBytes_ : INT32_MAX, ownCap), std::chrono::minutes(minutes));
  transfer.SetMinimumRate(kMinimumRate, kRateWindow);
}

namespace {

struct Texts {
  const char* english;
  const char* german;
};

// Every failure's message, by Failure.
constexpr Texts kFailureTexts[] = {
    {"", ""},
    {"Canceled by User", "Abbruch durch Anwender"},
    {"Address not reachabel, canceled due to timeout",
     "Adresse nicht erreichbar, wegen Zeit\xC3\xBC" "berschreitung abgebrochen"},
    {"The server answered but sent nothing in time, canceled due to timeout",
     "Der Server antwortet, sendet aber nichts, wegen Zeit\xC3\xBC" "berschreitung abgebrochen"},
    {"File not found or access denied!", "Datei nicht gefunden oder Zugriff verweigert!"},
    {"ERROR: The address redirects in a loop", "FEHLER: Die Adresse leitet im Kreis weiter"},
    {"ERROR: The file is larger than accepted", "FEHLER: Die Datei ist gr\xC3\xB6\xC3\x9F" "er als zul\xC3\xA4ssig"},
    {"ERROR: The download stalled", "FEHLER: Das Download stockte"},
    {"ERROR: The download took longer than allowed", "FEHLER: Das Download dauerte l\xC3\xA4nger als erlaubt"},
    {"ERROR: The file arrived incomplete", "FEHLER: Die Datei kam unvollst\xC3\xA4ndig an"},
    {"ERROR: Invalid destination file", "FEHLER: Ung\xC3\xBCltige Zieldatei"},
    {"ERROR: The address could not be reached", "FEHLER: Die Adresse ist nicht erreichbar"},
    {"ERROR: The transfer broke off", "FEHLER: Die \xC3\x9C" "bertragung brach ab"},
};
// One text per Failure value, from None (index 0, empty) to kLastFailure; a Failure added without
// a text stops the build here.
static_assert(std::size(kFailureTexts) == static_cast<size_t>(DownloadControl::kLastFailure) + 1);

// Opens the destination for reading and writing and writes its first byte
// back (into an empty file a zero byte, taken back again): a destination
// that cannot take that cannot take the download. The file stays as it
// was; one made for the probe is removed again.
bool DestinationTakesWrites(const winfs::Beneath& destination) {
  bool made = false;
  int fd = winfs::OpenBeneath(destination, O_RDWR);
  // Only a missing file is created, exclusively, so an existing one is never replaced; made marks
  // it for removal.
  if (fd < 0 && errno == ENOENT) {
    fd = winfs::OpenBeneath(destination, O_RDWR | O_CREAT | O_EXCL, 0644);
    made = fd >= 0;
  }
  if (fd < 0) return false;
  uint8_t first = 0;
  // n is 0 for an empty file; then the zero byte written is cut off again by truncating to length
  // 0.
  const ssize_t n = ::pread(fd, &first, 1, 0);
  bool ok = n >= 0 && ::pwrite(fd, &first, 1, 0) == 1;
  if (ok && n == 0) ok = ::ftruncate(fd, 0) == 0;
  // A failing close also counts as failure, since a write error may only show there.
  ok = (::close(fd) == 0) && ok;
  if (made) winfs::RemoveBeneath(destination);
  return ok;
}

}  // namespace

std::string DownloadControl::FailureText(Failure failure, bool english) {
  const auto i = static_cast<size_t>(failure);
  // The index is the enum's value; a value past the table gives an empty text.
  if (i >= std::size(kFailureTexts)) return {};
  return english ? kFailureTexts[i].english : kFailureTexts[i].german;
}

std::string DownloadControl::RefusalText(Refusal refusal, bool english) {
  switch (refusal) {
    case Refusal::NoDestination:
      return english ? "ERROR: No destination file specified" : "FEHLER: Keine Zieldatei angegeben";
    case Refusal::NoAddress: return english ? "ERROR: Invalid URL" : "FEHLER: Keine g\xC3\xBCltige URL angegeben";
    case Refusal::BadDestination: return FailureText(Failure::BadDestination, english);
  }
  return {};
}

int32_t DownloadControl::CheckRequest(bool addressOk, const winfs::Beneath& destination, bool english) {
  std::optional<Refusal> refusal;
  // Checked in this order, the first failing check wins: an empty name is refused before the
  // address, and the write probe runs only when both pass. 0 means no refusal.
  if (LocalFileName_.empty())
    refusal = Refusal::NoDestination;
  else if (!addressOk)
    refusal = Refusal::NoAddress;
  else if (!destination.ok() || !DestinationTakesWrites(destination))
    refusal = Refusal::BadDestination;
  if (!refusal) return 0;
  raiseEvent(evOnMessage, {automation::Variant(RefusalText(*refusal, english))});
  return static_cast<int32_t>(*refusal);
}

int32_t DownloadControl::Conclude(int32_t r, const clsAsyncTransfer& transfer, bool writeFailed, bool english) {
  // Checked in this order: a failed write gives -5 whatever r is; -2 gives -3; kCut gives
  // kCutResult with the cause from LastOutcome; -1 gives -2, NoAnswer when the server answered; 0
  // gives -1. Any other r passes through with no failure and no message.
  int32_t result = r;
  Failure f = Failure::None;
  if (writeFailed) {
    f = Failure::BadDestination;
    result = -5;
  } else if (r == -2) {
    f = Failure::Cancelled;
    result = -3;
  } else if (r == clsAsyncTransfer::kCut) {
    switch (transfer.LastOutcome()) {
      case net::ReadOutcome::TooLarge: f = Failure::TooLarge; break;
      case net::ReadOutcome::Overdue: f = Failure::Overdue; break;
      case net::ReadOutcome::Stalled: f = Failure::Stalled; break;
      default: f = Failure::Incomplete; break;
    }
    result = kCutResult;
  } else if (r == -1) {
    f = transfer.LastAnswered() ? Failure::NoAnswer : Failure::Unreachable;
    result = -2;
  } else if (r == 0) {
    switch (transfer.LastOutcome()) {
      case net::ReadOutcome::Unreachable: f = Failure::NoConnection; break;
      case net::ReadOutcome::RedirectLoop: f = Failure::RedirectLoop; break;
      case net::ReadOutcome::Broken: f = Failure::Broken; break;
      default: f = Failure::NotFound; break;
    }
    result = -1;
  }
  // Set on every call, so a success clears the previous failure.
  LastFailure_ = f;
  if (f != Failure::None) raiseEvent(evOnMessage, {automation::Variant(FailureText(f, english))});
  return result;
}

void DownloadControl::Cancel() {
  // Without a transfer object nothing happens.
  if (objTest) objTest->CancelTransfer();
}

int32_t DownloadControl::CacheGetSize() {
  // false only measures the cache and true deletes its files; both report through
  // BrowserCacheResult under the class name.
  return BrowserCacheResult(ProcessBrowserCache(false, this), typeInfo().className().c_str());
}
int32_t DownloadControl::CacheDeleteFiles() {
  return BrowserCacheResult(ProcessBrowserCache(true, this), typeInfo().className().c_str());
}

void DownloadControl::OnTransferEvent(int number, std::vector<Variant>& args) {
  // Events with fewer than three arguments or without an AsyncProperty first are ignored, as are
  // other event numbers.
  if (args.size() < 3) return;
  auto prop = std::dynamic_pointer_cast<net::AsyncProperty>(args[0].toObject());
  if (!prop) return;
  if (number == clsAsyncTransfer::evFileReadProgress)
    objTest_FileReadProgress(prop, args[1].toI4(), args[2].toI4());
  else if (number == clsAsyncTransfer::evFileReadComplete)
    objTest_FileReadComplete(prop, args[1].toI4(), args[2].toI4());
}

// ---------------------------------------------------------------- display

void DownloadControl::SetTimer1(bool enabled) {
  if (!enabled) {
    if (timer1_) win::KillTimer(0, timer1_);
    timer1_ = 0;
    return;
  }
  timer1_ = win::SetTimer(0, timer1_, kTimer1Interval,
                          [this](win32::HWND, win32::UINT, win32::UINT, win32::DWORD) { Timer1_Timer(); });
}

void DownloadControl::Timer1_Timer() {
  // The timer is off while drawing, so the next tick comes a full interval after the draw ends.
  SetTimer1(false);
  DrawStatus();
  SetTimer1(true);
}

const DownloadControl::Scheme& DownloadControl::Colours() const { return Graytone_ ? kGrey : kBlue; }

}  // namespace kevor
