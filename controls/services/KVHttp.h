// The HTTP download control: one blocking LoadRemoteFile downloads
// RemoteFileName into LocalFileName through the control's transfer object,
// reports each step as an OnMessage text (English or German) and the
// progress as numbers, draws a scrolling speed graph with an info strip, and
// reports and purges the browser cache.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/services/IEmptyVolumeCache.h"
#include "controls/services/clsAsyncTransfer.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/UserControl.h"

namespace kevor {

class KVHttp final : public forms::UserControl, public IEmptyVolumeCacheCallBack {
 public:
  static constexpr const char* kProgId = "KEVOR_3DZMX.KVHttp";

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

  KVHttp();
  ~KVHttp() override;

  // ---- members of the interface ----
  void Activate();
  void Deactivate();
  int32_t CacheDeleteFiles();
  int32_t CacheGetSize();
  bool Graytone() const { return Graytone_; }
  void SetGraytone(bool v);
  bool Inset() const { return Inset_; }
  void SetInset(bool v);
  bool Border() const { return BorderStyle_ != 0; }
  void SetBorder(const automation::Variant& v);
  const std::string& RemoteFileName() const { return RemoteFileName_; }
  void SetRemoteFileName(std::string v);
  const std::string& LocalFileName() const { return LocalFileName_; }
  void SetLocalFileName(std::string v);
  const std::string& Password() const { return Password_; }
  void SetPassword(std::string v);
  const std::string& UserID() const { return UserID_; }
  void SetUserID(std::string v);
  bool Busy() const;
  int32_t TimeOut() const { return TimeOut_; }
  void SetTimeOut(int32_t v) { TimeOut_ = v < 10 ? 10 : v; }
  int32_t LoadRemoteFile(bool SizeOnly = false);
  void Cancel();
  int32_t LastBytesToLoad() const { return LastBytesToLoad_; }
  int32_t LastBytesReceived() const { return LastBytesReceived_; }

  // ---- for tests and the host that looks inside ----
  const std::shared_ptr<clsAsyncTransfer>& Transfer() const { return objTest; }
  const std::shared_ptr<forms::PictureBox>& InfoBox() const { return Info; }
  bool Timer1Enabled() const { return timer1_ != 0; }
  float GraphMax() const { return GraphMax_; }
  // One display tick with the speed value a notification would hand it.
  void DrawFrameAt(float graphValue) {
    GraphValue_ = graphValue;
    Timer1_Timer();
    GraphValue_ = 0;
  }

  // ---- IEmptyVolumeCacheCallBack: both let the handler go on ----
  HRESULT ScanProgress(uint64_t dwlSpaceUsed, uint32_t dwFlags, std::string_view pcwszStatus) override;
  HRESULT PurgeProgress(uint64_t dwlSpaceFreed, uint64_t dwlSpaceToFree, uint32_t dwFlags,
                        std::string_view pcwszStatus) override;

  const automation::TypeInfo& typeInfo() const override;

 protected:
  void Design() override;
  void InitProperties() override;
  void ReadProperties(const automation::PropertyBag& bag) override;
  void WriteProperties(automation::PropertyBag& bag) override;
  void Resize() override;
  void Terminate() override;

 private:
  void SetText(std::string& field, std::string v, const char* bagKey);
  // Download.
  bool DestinationWritable() const;
  void Message(const char* english, const char* german, const std::string& tail = {});
  void OnTransferEvent(int number, std::vector<automation::Variant>& args);
  void objTest_FileReadProgress(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead);
  void objTest_FileReadComplete(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead);
  void UpdateRecentRate(int32_t BytesRead);
  double ShowSpeed(int32_t BytesRead);
  void WriteLocalFile(const net::AsyncProperty& AsyncProp, int32_t BytesRead);
  // Display.
  void Timer1_Timer();
  void SetTimer1(bool enabled);
  void DrawStatus();
  void DrawBackground(int W);
  void DrawStrip(int W);
  void DrawBar(int W, int v);
  void DrawInfo();
  void ApplyWindowBorder();

  std::shared_ptr<clsAsyncTransfer> objTest;
  int objTestSink_ = 0;
  std::shared_ptr<forms::PictureBox> Info;
  unsigned timer1_ = 0;

  std::string RemoteFileName_, LocalFileName_, Password_, UserID_;
  int32_t TimeOut_ = 60;
  int32_t LastBytesToLoad_ = 0, LastBytesReceived_ = 0;
  float StartTime_ = 0;
  float GraphValue_ = 0;
  float RecentSeconds_ = 0;
  int32_t RecentBytes_ = 0;
  float previousNoteTime_ = 0;   // the recent stretch starts at the previous notification
  int32_t previousNoteBytes_ = 0;
  bool Graytone_ = false, Inset_ = false;
  int16_t BorderStyle_ = 0;
  bool writeFailed_ = false;

  bool BackgroundDrawn_ = false;
  int32_t AnimationPhase_ = 0;
  float GraphMax_ = 0;
  int32_t StripeToggle_ = 0;
  int32_t IdleTicks_ = 0;
};

}  // namespace kevor
