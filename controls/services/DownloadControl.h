// What the two download controls (the control library's KVHttp and the
// page control PublicHTTP) share: the transfer object they create with
// themselves, their events, the plain properties and their property-bag
// keys, the size rule, the display timer and the background and new strip of
// their speed graph, and the browser-cache members. Each control adds its
// download, its frame and its member table.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/services/IEmptyVolumeCache.h"
#include "controls/services/clsAsyncTransfer.h"
#include "platform/fs/Beneath.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/UserControl.h"
#include "platform/net/TransferRules.h"

namespace kevor {

class DownloadControl : public forms::UserControl, public IEmptyVolumeCacheCallBack {
 public:
  // The result of LoadRemoteFile for a cut download (too large, short or
  // past its deadline).
  static constexpr int32_t kCutResult = -6;
  // Every download must keep this many bytes per second over each stretch
  // of kRateWindow; a download of an announced size may take kRateWindow
  // plus the time that size takes at this rate (within the deadline).
  static constexpr int64_t kMinimumRate = net::kMinimumRate;
  static constexpr std::chrono::seconds kRateWindow = net::kRateWindow;

  // Why the last download failed (LastFailure).
  enum class Failure : int32_t {
    None = 0,
    Cancelled = 1,
    Unreachable = 2,   // nothing came in time, not even a connection
    NoAnswer = 3,      // connected, but nothing came in time
    NotFound = 4,      // an error status, an empty body or another failure
    RedirectLoop = 5,
    TooLarge = 6,
    Stalled = 7,       // slower than kMinimumRate
    Overdue = 8,       // past its deadline
    Incomplete = 9,    // shorter than announced
    BadDestination = 10,
    NoConnection = 11,  // the host could not be found or connected to
    Broken = 12,        // the connection broke off (reset) during the transfer
  };
  static constexpr Failure kLastFailure = Failure::Broken;
  // What is refused before a download starts, as LoadRemoteFile's results.
  enum class Refusal : int32_t {
    NoDestination = -3,   // no LocalFileName
    NoAddress = -4,       // no RemoteFileName, or one the control does not read
    BadDestination = -5,  // the destination cannot be opened, read or written
  };
  // The message of a failure in the control's language.
  static std::string FailureText(Failure failure, bool english);
  static std::string RefusalText(Refusal refusal, bool english);

  enum Event : int {
    evClick = 1,
    evDblClick = 2,
    evOnMessage = 3,
    evOnDownloadProgress = 4,
    evOnDownloadComplete = 5,
    evFeedLoadStart = 6,
    evFeedLoadBytes = 7,
    evFeedLoadStop = 8,
  };

  // The colours of the display in its blue and its grey scheme.
  struct Scheme {
    uint32_t surface, info, wall, floor;
    std::array<uint32_t, 2> stripe[2];  // by StripeToggle (false, true): left and right part
    uint32_t busyText, idleText;
  };

  ~DownloadControl() override;

  bool Graytone() const { return Graytone_; }
  void SetGraytone(bool v);
  bool Inset() const { return Inset_; }
  void SetInset(bool v);
  bool Border() const { return BorderStyle_ != 0; }
  void SetBorder(const automation::Variant& v);
  const std::string& RemoteFileName() const { return RemoteFileName_; }
  void SetRemoteFileName(std::string v) { SetText(RemoteFileName_, std::move(v), "RemoteFileName"); }
  const std::string& LocalFileName() const { return LocalFileName_; }
  void SetLocalFileName(std::string v) { SetText(LocalFileName_, std::move(v), "LocalFileName"); }
  const std::string& Password() const { return Password_; }
  // Whether the bag key is marked changed is each control's own.
  virtual void SetPassword(std::string v) = 0;
  const std::string& UserID() const { return UserID_; }
  void SetUserID(std::string v) { SetText(UserID_, std::move(v), "UserID"); }
  bool Busy() const { return objTest && objTest->IsBusy(); }
  int32_t TimeOut() const { return TimeOut_; }
  void SetTimeOut(int32_t v) { TimeOut_ = v < 10 ? 10 : v; }
  void Cancel();
  // What the caller accepts of the next downloads: the largest body (0 or
  // less: the 32-bit maximum), checked while it arrives, and the minutes a
  // download may take as a whole (0 or less: the setting, DeadlineSetting).
  int32_t MaxBytes() const { return MaxBytes_; }
  void SetMaxBytes(int32_t v) { MaxBytes_ = v > 0 ? v : 0; }
  int32_t Deadline() const { return Deadline_; }
  void SetDeadline(int32_t minutes) { Deadline_ = minutes > 0 ? minutes : 0; }
  // Minutes a download may take when its caller says nothing: the value
  // "DownloadDeadline" (REG_DWORD) under HKCU "Software\KEVOR\3D Zimmerix",
  // 1 to 1440, else 60.
  static int32_t DeadlineSetting();
  int32_t LastBytesToLoad() const { return LastBytesToLoad_; }
  Failure LastFailure() const { return LastFailure_; }
  int32_t LastBytesReceived() const { return LastBytesReceived_; }
  int32_t CacheGetSize();
  int32_t CacheDeleteFiles();

  // ---- for hosts that look inside, and tests ----
  const std::shared_ptr<clsAsyncTransfer>& Transfer() const { return objTest; }
  const std::shared_ptr<forms::PictureBox>& InfoBox() const { return Info; }
  bool Timer1Enabled() const { return timer1_ != 0; }

  // ---- cache handler callbacks: both let the handler go on ----
  HRESULT ScanProgress(uint64_t, uint32_t, std::string_view) override { return S_OK; }
  HRESULT PurgeProgress(uint64_t, uint64_t, uint32_t, std::string_view) override { return S_OK; }

 protected:
  // `infoTop`: the pixel row where the info strip starts.
  explicit DownloadControl(int infoTop);

  void Design() override;
  void InitProperties() override;
  void ReadProperties(const automation::PropertyBag& bag) override;
  void WriteProperties(automation::PropertyBag& bag) override;
  void Resize() override;
  void Terminate() override;

  // The members both controls have, under each control's dispatch ids, and
  // the events.
  struct SharedIds {
    automation::DispId cacheDeleteFiles, cacheGetSize, timeOut, busy, userID, password, localFileName, remoteFileName,
        border, inset, graytone, cancel, lastBytesToLoad, lastBytesReceived;
    // From a control's own DispId declarations.
    template <class Ids>
    static constexpr SharedIds Of() {
      return {Ids::CacheDeleteFiles, Ids::CacheGetSize,   Ids::TimeOut, Ids::Busy,     Ids::UserID,
              Ids::Password,         Ids::LocalFileName,  Ids::RemoteFileName,          Ids::Border,
              Ids::Inset,            Ids::Graytone,       Ids::Cancel,  Ids::LastBytesToLoad, Ids::LastBytesReceived};
    }
  };
  static void AddSharedMembers(automation::TypeInfo& t, const SharedIds& ids);

  // The stretch from the previous notification (or the start) to now, in
  // seconds and bytes; the next stretch starts now.
  struct Stretch {
    float seconds;
    int32_t bytes;
  };
  void StartStretches(float start) {
    previousNoteTime_ = start;
    previousNoteBytes_ = 0;
  }
  Stretch NextStretch(int32_t BytesRead);

  // Hands the caller's size cap (at most `ownCap`) and deadline to the
  // transfer object.
  void ApplyLimits(clsAsyncTransfer& transfer, int64_t ownCap = INT32_MAX) const;
  // The checks before a download, in their order: a destination named, an
  // address the control reads, a destination that takes a read and a write.
  // 0 when all pass; otherwise the refusal's result, its text raised.
  int32_t CheckRequest(bool addressOk, const winfs::Beneath& destination, bool english);
  // The result of LoadRemoteFile for DownloadFile's result `r`: sets
  // LastFailure and raises the failure's message.
  int32_t Conclude(int32_t r, const clsAsyncTransfer& transfer, bool writeFailed, bool english);

  // A text property: the new value, and its bag key marked changed.
  void SetText(std::string& field, std::string v, const char* bagKey);
  // The display timer's tick: one frame with the timer stopped meanwhile.
  void Timer1_Timer();
  void SetTimer1(bool enabled);
  // One frame of the display (DownloadControl_Status.cpp): the graph
  // scrolled, a new strip with the control's speed column, the info strip.
  void DrawStatus();
  // The control's speed column on the new strip at the right edge.
  virtual void DrawColumn(int W) = 0;
  // The word the info strip shows this frame while no transfer runs; none
  // leaves the strip empty.
  virtual std::optional<std::string> IdleWord() = 0;
  // The last pixel column of the percentage bar in an info strip `Wi` wide,
  // for the percentage received (none when the size is unknown); -1 for no bar.
  virtual int PercentBarLast(std::optional<int> percent, double Wi) const = 0;
  void DrawInfo();
  virtual void objTest_FileReadProgress(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead) = 0;
  virtual void objTest_FileReadComplete(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead) = 0;

  // The scheme that Graytone chooses.
  const Scheme& Colours() const;
  // The whole background: wall and floor bands with their grid.
  void DrawBackground(int W);
  // The new strip at the right edge, after the graph has scrolled.
  void DrawStrip(int W);
  // A polygon drawn with its outline and a solid fill in one colour.
  static void FilledPolygon(forms::DrawSurface& s, std::initializer_list<win32::POINT> points, uint32_t colour);
  // Prints "Load:", the kilobytes received with two decimals and "kByte" at
  // the info strip's current position; the blanks after "Load:" shrink
  // where the line would not fit before the strip's right edge (`right`).
  void PrintAmountReceived(forms::DrawSurface& i, double right) const;

  std::shared_ptr<clsAsyncTransfer> objTest;
  std::shared_ptr<forms::PictureBox> Info;
  std::string RemoteFileName_, LocalFileName_, Password_, UserID_;
  int32_t TimeOut_ = 60;
  bool Graytone_ = false, Inset_ = false;
  int16_t BorderStyle_ = 0;
  int32_t LastBytesToLoad_ = 0, LastBytesReceived_ = 0;
  int32_t MaxBytes_ = 0, Deadline_ = 0;
  Failure LastFailure_ = Failure::None;
  bool BackgroundDrawn_ = false;
  int32_t AnimationPhase_ = 0;
  float StartTime_ = 0;  // the transfer's start on the activity clock
  bool StripeToggle_ = false;

 private:
  void ApplyWindowBorder();
  void OnTransferEvent(int number, std::vector<automation::Variant>& args);

  float previousNoteTime_ = 0;
  int32_t previousNoteBytes_ = 0;
  int infoTop_ = 0;
  int objTestSink_ = 0;
  unsigned timer1_ = 0;
};

}  // namespace kevor
