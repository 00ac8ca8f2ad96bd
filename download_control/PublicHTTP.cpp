#include "download_control/PublicHTTP.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "download_control/DownloadFolder.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/net/Scheme.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"

namespace kvpublic {

using automation::Args;
using automation::Variant;
using kevor::ActivityClock;
using kevor::clsAsyncTransfer;

namespace {

automation::AutoRegister registration{PublicHTTP::kProgId, "", [] { return std::make_shared<PublicHTTP>(); }};


// The part of a path or URL after its last "\" or "/".
std::string PathFileName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// kB per second since `since`; 0 when no time has passed.
double KiloBytesPerSecond(int32_t bytes, float since) {
  const double seconds = static_cast<double>(ActivityClock() - since);
  return seconds > 0 ? bytes / 1024.0 / seconds : 0;
}

PublicHTTP::Mode ModeOf(const std::string& remote) {
  const std::string tail = text::AsciiUpper(remote.size() >= 4 ? remote.substr(remote.size() - 4) : remote);
  if (tail == ".JPG" || tail == "JPEG" || tail == ".PNG" || tail == ".BMP") return PublicHTTP::PictureFeed;
  if (tail == ".GIF") return PublicHTTP::PictureWhole;
  return PublicHTTP::PlainFile;
}

}  // namespace

PublicHTTP::PublicHTTP() : DownloadControl(0) {}

PublicHTTP::~PublicHTTP() { DiscardPartFile(); }

// ---------------------------------------------------------------- lifecycle

void PublicHTTP::Design() {
  DownloadControl::Design();
  Image1 = std::make_shared<forms::Image>();
  Add(Image1, "Image1");
  Image1->SetVisible(false);
  Timer1_Timer();  // the display runs from creation on
}

// The time-out never goes below 10 seconds, also from a saved page.
void PublicHTTP::ReadProperties(const automation::PropertyBag& bag) {
  DownloadControl::ReadProperties(bag);
  SetTimeOut(TimeOut_);
}

// ---------------------------------------------------------------- download

void PublicHTTP::Message(const std::string& text) { raiseEvent(evOnMessage, {Variant(text)}); }

// With a user name and a password, an address given with "http://" in any
// case, or with no scheme at all, gets a lower-case "http://". The
// credentials themselves go with the read as options, never into the URL.
std::string PublicHTTP::RequestURL() const {
  if (Password_.empty() || UserID_.empty()) return RemoteFileName_;
  if (text::StartsWithAsciiNoCase(RemoteFileName_, "http://")) return "http://" + text::Trim(RemoteFileName_.substr(7));
  if (net::UrlScheme(RemoteFileName_).empty()) return "http://" + text::Trim(RemoteFileName_);
  return RemoteFileName_;
}

int32_t PublicHTTP::LoadRemoteFile() {
  auto self = shared_from_this();  // a host handler may release the control meanwhile
  LastBytesToLoad_ = 0;
  LastBytesReceived_ = 0;
  IntervalSeconds = 0;
  IntervalBytes = 0;
  if (Image1) Image1->SetPicture(nullptr);
  DiscardPartFile();
  target_ = {};
  writeFailed_ = false;
  committed_ = false;
  const std::string url = RequestURL();
  static constexpr std::string_view kSchemes[] = {"http", "https", "ftp", "ftps"};
  const bool addressOk = !RemoteFileName_.empty() &&
                         std::find(std::begin(kSchemes), std::end(kSchemes), net::UrlScheme(url)) != std::end(kSchemes);
  // The page's name chooses only a plain file name in the download folder,
  // which keeps its old file until a whole new one replaces it.
  if (!LocalFileName_.empty()) target_ = TargetFile(LocalFileName_);
  if (const int32_t refused = CheckRequest(addressOk, target_, false)) return refused;
  ImagingPut("BITMAP", Variant(int32_t{0}));
  auto transfer = objTest;
  if (!transfer) return -1;
  transfer->SetTimeOut(TimeOut_);
  FirstChunkSeen = false;
  if (!Password_.empty() && !UserID_.empty())
    transfer->SetCredentials(UserID_, Password_);
  else
    transfer->SetCredentials({}, {});
  transfer->SetDestination(target_);  // a large body spills beside the target
  Message("Fordere Datei an: " + PathFileName(RemoteFileName_));
  DownloadMode_ = ModeOf(RemoteFileName_);
  // A picture is accepted up to the size of the largest picture file read.
  ApplyLimits(*transfer, DownloadMode_ == PlainFile ? INT32_MAX : static_cast<int64_t>(pictures::kMaxPictureFile));
  StartTime_ = ActivityClock();
  StartStretches(StartTime_);
  const int32_t r = transfer->DownloadFile(url);
  Imaging("StopFeedLoad");
  const int32_t result = Conclude(r, *transfer, writeFailed_, false);
  // Whatever did not arrive whole leaves nothing behind.
  DiscardPartFile();
  IntervalSeconds = 0;
  IntervalBytes = 0;
  if (Image1) Image1->SetPicture(nullptr);
  return result;
}

// The latest interval: from the previous notification (or the start) to now.
void PublicHTTP::UpdateInterval(int32_t BytesRead) {
  const Stretch s = NextStretch(BytesRead);
  IntervalSeconds = s.seconds;
  IntervalBytes = s.bytes;
}

// The speed so far as this frame's column, a frame painted and messages
// pumped; returns the speed in kB/s.
double PublicHTTP::ShowSpeed(int32_t BytesRead) {
  const double speed = KiloBytesPerSecond(BytesRead, StartTime_);
  BarHeight = static_cast<float>(std::min(speed * 3.5, 30.0));
  UpdateInterval(BytesRead);
  Timer1_Timer();
  win::DoEvents();
  BarHeight = 0;
  return speed;
}

void PublicHTTP::objTest_FileReadProgress(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead) {
  LastBytesToLoad_ = FileSize;
  LastBytesReceived_ = BytesRead;
  double speed = 0;
  if (BytesRead < 1) {
    IntervalSeconds = ActivityClock() - StartTime_;
    IntervalBytes = BytesRead;
  } else {
    win::DoEvents();
    speed = ShowSpeed(BytesRead);
  }
  if (BytesRead > 0 && DownloadMode_ != PlainFile) {
    const int64_t before = partWritten_;
    if (!AppendArrived(AsyncProp, BytesRead)) {
      writeFailed_ = true;
      if (objTest) objTest->CancelTransfer();
      return;
    }
    if (!FirstChunkSeen) {
      FirstChunkSeen = true;
      // The server sent a page instead of a picture.
      if (LooksLikeHtml(AsyncProp, BytesRead)) {
        if (objTest) objTest->CancelTransfer();
        return;
      }
      if (DownloadMode_ == PictureFeed) {
        Imaging("StartFeedLoad", {Variant(int16_t{0}), Variant(int16_t{0}), Variant(int16_t{1})});
        raiseEvent(evFeedLoadStart);
        win::DoEvents();
      }
    }
    if (DownloadMode_ == PictureFeed && partWritten_ > before) {
      std::vector<uint8_t> fresh;
      fresh.reserve(static_cast<size_t>(partWritten_ - before));
      AsyncProp->data().forEachBlock(before, partWritten_, [&](std::span<const uint8_t> s) {
        fresh.insert(fresh.end(), s.begin(), s.end());
        return true;
      });
      const auto count = static_cast<int32_t>(fresh.size());
      raiseEvent(evFeedLoadBytes, {Variant(std::move(fresh)), Variant(count)});
      win::DoEvents();
    }
    if (DownloadMode_ == PictureWhole && BytesRead == FileSize && Image1 && !Image1->Picture())
      HandOverPicture(AsyncProp, BytesRead);
  }
  int32_t Percent = 0;
  if (BytesRead > 0 && FileSize > 0) Percent = text::CheckedToI4(100.0 / FileSize * BytesRead).value_or(0);
  if (FileSize < 1) return;
  Message("Lade: " + PathFileName(RemoteFileName_) + " (" + std::to_string(Percent) + "% von " +
          text::Format(FileSize / 1024.0, "0.00") + " kByte bei " + text::Format(speed, "0.0") + " kB/s)");
  raiseEvent(evOnDownloadProgress, {Variant(FileSize), Variant(BytesRead), Variant(Percent)});
}

void PublicHTTP::objTest_FileReadComplete(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead) {
  LastBytesToLoad_ = FileSize;
  LastBytesReceived_ = BytesRead;
  raiseEvent(evFeedLoadStop);
  // A failed read reports 0 of 0 bytes, but nothing was loaded.
  if (FileSize == BytesRead && AsyncProp->ok()) Message("Datei geladen");
  if (BytesRead > 0) {
    ShowSpeed(BytesRead);
    if (!CommitTarget(AsyncProp, BytesRead)) writeFailed_ = true;
  }
  if (DownloadMode_ == PictureWhole && committed_ && FileSize == BytesRead && FileSize > 0 && Image1 &&
      !Image1->Picture())
    HandOverPicture(AsyncProp, BytesRead);
  IntervalSeconds = 0;
  IntervalBytes = 0;
}

// ---------------------------------------------------------------- target file

// Appends the bytes that arrived since the last notification to the
// temporary file (made on the first call).
bool PublicHTTP::AppendArrived(const AsyncPropRef& AsyncProp, int32_t BytesRead) {
  if (!part_) {
    std::string leaf;
    const int dir = winfs::OpenParentBeneath(target_, &leaf);
    if (dir < 0) return false;
    part_.emplace();
    const bool opened = part_->Open(dir, leaf);
    ::close(dir);
    if (!opened) {
      part_.reset();
      return false;
    }
    partWritten_ = 0;
  }
  return AsyncProp->data().forEachBlock(partWritten_, BytesRead, [this](std::span<const uint8_t> s) {
    if (!part_->Write(s.data(), s.size())) return false;
    partWritten_ += static_cast<int64_t>(s.size());
    return true;
  });
}

// The whole body becomes the target: in the picture modes the temporary
// file with its last bytes, otherwise the read's own bytes (a large read's
// spill file is moved into place).
bool PublicHTTP::CommitTarget(const AsyncPropRef& AsyncProp, int32_t BytesRead) {
  if (!AsyncProp->ok()) return true;  // nothing to keep; the result says why
  if (DownloadMode_ == PlainFile) {
    committed_ = AsyncProp->data().saveTo(target_, BytesRead);
    return committed_;
  }
  if (!AppendArrived(AsyncProp, BytesRead)) return false;
  committed_ = part_->Commit();
  part_.reset();
  return committed_;
}

void PublicHTTP::DiscardPartFile() {
  part_.reset();
  partWritten_ = 0;
}

bool PublicHTTP::LooksLikeHtml(const AsyncPropRef& AsyncProp, int32_t BytesRead) const {
  const std::vector<uint8_t> head = AsyncProp->data().copy(std::min<int32_t>(BytesRead, 1000));
  return text::AsciiUpper(std::string_view(reinterpret_cast<const char*>(head.data()), head.size())).find("<HTML>") !=
         std::string::npos;
}

// A finished picture goes into the hidden image and from there to the host.
void PublicHTTP::HandOverPicture(const AsyncPropRef& AsyncProp, int32_t BytesRead) {
  auto picture = pictures::LoadPictureFromBytes(AsyncProp->data().copy(BytesRead));
  if (!picture) return;
  Image1->SetPicture(picture);
  Imaging("SetPicture", {Variant(automation::ObjectRef(picture))});
}

void PublicHTTP::Imaging(const char* member, std::vector<Variant> args) {
  auto control = ImagingControl;  // a handler may replace it meanwhile
  if (!control) return;
  try {
    control->callRef(member, args);
  } catch (const automation::Error&) {
  }
}

void PublicHTTP::ImagingPut(const char* member, Variant value) {
  auto control = ImagingControl;
  if (!control) return;
  try {
    control->put(member, std::move(value));
  } catch (const automation::Error&) {
  }
}

// ---------------------------------------------------------------- display tick

void PublicHTTP::DrawFrameWith(float barHeight, float intervalSeconds, int32_t intervalBytes) {
  BarHeight = barHeight;
  IntervalSeconds = intervalSeconds;
  IntervalBytes = intervalBytes;
  Timer1_Timer();
  BarHeight = 0;
}

// ---------------------------------------------------------------- dispatch

const automation::TypeInfo& PublicHTTP::typeInfo() const {
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("PublicHTTP", kProgId);
    automation::Members<PublicHTTP>(t)
        .method(DispId::SetLeadBitmap, "SetLeadBitmap", [](PublicHTTP& o, Args& a) {
          o.SetLeadBitmap(a.required(0).toObject());
          return Variant();
        })
        .method(DispId::LoadRemoteFile, "LoadRemoteFile", [](PublicHTTP& o, Args&) { return Variant(o.LoadRemoteFile()); })
        .prop(DispId::Online, "Online", [](PublicHTTP& o, Args&) { return Variant::boolean(o.Online()); });
    AddSharedMembers(t, SharedIds::Of<DispId>());
    return t;
  }();
  return info;
}

}  // namespace kvpublic
