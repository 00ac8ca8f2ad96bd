// The download control for web pages ("KV_PUBLICLOADER.PublicHTTP"): one
// blocking LoadRemoteFile downloads RemoteFileName into a file of the user's
// download folder through the shared transfer engine, reports each step as a
// German OnMessage text and the progress as numbers, streams pictures to the
// host's imaging control, draws a scrolling speed graph with an info strip,
// reports and purges the browser cache and tells the dial-up state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/services/IEmptyVolumeCache.h"
#include "controls/services/clsAsyncTransfer.h"
#include "platform/forms/Image.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/UserControl.h"

namespace kvpublic {

using kevor::AsyncPropRef;
using kevor::HRESULT;

class PublicHTTP final : public forms::UserControl, public kevor::IEmptyVolumeCacheCallBack {
 public:
  static constexpr const char* kProgId = "KV_PUBLICLOADER.PublicHTTP";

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
  enum Mode : uint8_t { PlainFile = 0, PictureFeed = 1, PictureWhole = 2 };

  PublicHTTP();
  ~PublicHTTP() override;

  // ---- members of the interface ----
  int32_t CacheDeleteFiles();
  int32_t CacheGetSize();
  bool Graytone() const { return Graytone_; }
  void SetGraytone(bool v);
  bool Inset() const { return Inset_; }
  void SetInset(bool v);
  void SetLeadBitmap(automation::ObjectRef nControl) { ImagingControl = std::move(nControl); }
  bool Border() const { return BorderStyle_ != 0; }
  void SetBorder(const automation::Variant& v);
  const std::string& RemoteFileName() const { return RemoteFileName_; }
  void SetRemoteFileName(std::string v);
  const std::string& LocalFileName() const { return LocalFileName_; }
  void SetLocalFileName(std::string v);
  const std::string& Password() const { return Password_; }
  void SetPassword(std::string v) { Password_ = std::move(v); }
  const std::string& UserID() const { return UserID_; }
  void SetUserID(std::string v);
  bool Busy() const;
  int32_t TimeOut() const { return TimeOut_; }
  void SetTimeOut(int32_t v) { TimeOut_ = v < 10 ? 10 : v; }
  int32_t LoadRemoteFile();
  bool Online() const;
  void Cancel();
  int32_t LastBytesToLoad() const { return LastBytesToLoad_; }
  int32_t LastBytesReceived() const { return LastBytesReceived_; }

  // ---- for the hosting page control and tests ----
  // The file the last LoadRemoteFile wrote (or would have written).
  const std::filesystem::path& TargetPath() const { return target_; }
  Mode DownloadMode() const { return DownloadMode_; }
  const std::shared_ptr<forms::PictureBox>& InfoBox() const { return Info; }
  const std::shared_ptr<forms::Image>& HiddenImage() const { return Image1; }
  bool Timer1Enabled() const { return timer1_ != 0; }
  // One display frame as a notification paints it, with this column height.
  void DrawFrameWith(float barHeight, float intervalSeconds = 0, int32_t intervalBytes = 0);

  // ---- cache handler callbacks: both let the handler go on ----
  HRESULT ScanProgress(uint64_t, uint32_t, std::string_view) override { return kevor::S_OK; }
  HRESULT PurgeProgress(uint64_t, uint64_t, uint32_t, std::string_view) override { return kevor::S_OK; }

  const automation::TypeInfo& typeInfo() const override;

 protected:
  void Design() override;
  void InitProperties() override;
  void ReadProperties(const automation::PropertyBag& bag) override;
  void WriteProperties(automation::PropertyBag& bag) override;
  void Resize() override;
  void Terminate() override;

 private:
  // Download.
  void Message(const std::string& text);
  std::string RequestURL() const;
  bool ProbeTarget() const;
  void OnTransferEvent(int number, std::vector<automation::Variant>& args);
  void objTest_FileReadProgress(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead);
  void objTest_FileReadComplete(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead);
  double ShowSpeed(int32_t BytesRead);
  void UpdateInterval(int32_t BytesRead);
  bool AppendArrived(const AsyncPropRef& AsyncProp, int32_t BytesRead);
  bool LooksLikeHtml(const AsyncPropRef& AsyncProp, int32_t BytesRead) const;
  void HandOverPicture(const std::filesystem::path& file);
  bool CommitTarget(const AsyncPropRef& AsyncProp, int32_t BytesRead);
  void DiscardPartFile();
  // Late-bound calls on the host's imaging control; its failures are ignored.
  void Imaging(const char* member, std::vector<automation::Variant> args = {});
  void ImagingPut(const char* member, automation::Variant value);
  // Display.
  void Timer1_Timer();
  void SetTimer1(bool enabled);
  void DrawStatus();
  void DrawBackground(int W);
  void DrawStrip(int W);
  void DrawColumn(int W, int h);
  void DrawInfo();
  void ApplyWindowBorder();

  std::shared_ptr<kevor::clsAsyncTransfer> objTest;
  int objTestSink_ = 0;
  std::shared_ptr<forms::PictureBox> Info;
  std::shared_ptr<forms::Image> Image1;
  unsigned timer1_ = 0;

  std::string RemoteFileName_, LocalFileName_, Password_, UserID_;
  int32_t TimeOut_ = 60;
  bool Graytone_ = false, Inset_ = false;
  int16_t BorderStyle_ = 0;
  int32_t LastBytesToLoad_ = 0, LastBytesReceived_ = 0;
  Mode DownloadMode_ = PlainFile;
  automation::ObjectRef ImagingControl;
  bool FirstChunkSeen = false;
  float StartTime = 0;
  float BarHeight = 0;
  float IntervalSeconds = 0;
  int32_t IntervalBytes = 0;
  float previousNoteTime_ = 0;  // the interval starts at the previous notification
  int32_t previousNoteBytes_ = 0;

  // The file being written: a private temporary name in the download folder
  // that becomes the target only when the whole body is there.
  std::filesystem::path target_, part_;
  int partFd_ = -1;
  int64_t partWritten_ = 0;
  bool writeFailed_ = false;
  bool committed_ = false;

  // Display state.
  bool BackgroundDrawn = false;
  int32_t AnimationPhase = 0;
  bool StripeToggle = false;
};

}  // namespace kvpublic
