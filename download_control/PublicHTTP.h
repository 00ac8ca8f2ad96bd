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
#include <optional>
#include <string>

#include "controls/services/DownloadControl.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/ReplacingFile.h"
#include "platform/forms/Image.h"

namespace kvpublic {

using kevor::AsyncPropRef;

class PublicHTTP final : public kevor::DownloadControl {
 public:
  static constexpr const char* kProgId = "KV_PUBLICLOADER.PublicHTTP";
  struct DispId {
    static constexpr automation::DispId CacheDeleteFiles = 0x6003000e;
    static constexpr automation::DispId CacheGetSize = 0x6003000f;
    static constexpr automation::DispId SetLeadBitmap = 0x60030012;
    static constexpr automation::DispId LoadRemoteFile = 0x6003001e;
    static constexpr automation::DispId Cancel = 0x6003001f;
    static constexpr automation::DispId LastBytesReceived = 0x68030000;
    static constexpr automation::DispId LastBytesToLoad = 0x68030001;
    static constexpr automation::DispId Online = 0x68030002;
    static constexpr automation::DispId TimeOut = 0x68030003;
    static constexpr automation::DispId Busy = 0x68030004;
    static constexpr automation::DispId UserID = 0x68030005;
    static constexpr automation::DispId Password = 0x68030006;
    static constexpr automation::DispId LocalFileName = 0x68030007;
    static constexpr automation::DispId RemoteFileName = 0x68030008;
    static constexpr automation::DispId Border = 0x68030009;
    static constexpr automation::DispId Inset = 0x6803000a;
    static constexpr automation::DispId Graytone = 0x6803000b;
  };

  enum Mode : uint8_t { PlainFile = 0, PictureFeed = 1, PictureWhole = 2 };

  PublicHTTP();
  ~PublicHTTP() override;

  // ---- members of the interface (the shared ones are DownloadControl's) ----
  void SetLeadBitmap(automation::ObjectRef nControl) { ImagingControl = std::move(nControl); }
  // The password stays in memory only.
  void SetPassword(std::string v) override { Password_ = std::move(v); }
  int32_t LoadRemoteFile();
  bool Online() const;

  // ---- for the hosting page control and tests ----
  // The file the last LoadRemoteFile wrote (or would have written).
  std::filesystem::path TargetPath() const { return target_.ok() ? target_.shown() : std::filesystem::path(); }
  Mode DownloadMode() const { return DownloadMode_; }
  const std::shared_ptr<forms::Image>& HiddenImage() const { return Image1; }
  // One display frame as a notification paints it, with these speed values.
  void DrawFrameWith(float barHeight, float intervalSeconds = 0, int32_t intervalBytes = 0);

  const automation::TypeInfo& typeInfo() const override;

 protected:
  void Design() override;
  void ReadProperties(const automation::PropertyBag& bag) override;

 private:
  // Download.
  void Message(const std::string& text);
  std::string RequestURL() const;
  void objTest_FileReadProgress(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead) override;
  void objTest_FileReadComplete(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead) override;
  double ShowSpeed(int32_t BytesRead);
  void UpdateInterval(int32_t BytesRead);
  bool AppendArrived(const AsyncPropRef& AsyncProp, int32_t BytesRead);
  bool LooksLikeHtml(const AsyncPropRef& AsyncProp, int32_t BytesRead) const;
  void HandOverPicture(const AsyncPropRef& AsyncProp, int32_t BytesRead);
  bool CommitTarget(const AsyncPropRef& AsyncProp, int32_t BytesRead);
  void DiscardPartFile();
  // Late-bound calls on the host's imaging control; its failures are ignored.
  void Imaging(const char* member, std::vector<automation::Variant> args = {});
  void ImagingPut(const char* member, automation::Variant value);
  // Display.
  void DrawColumn(int W) override;
  void DrawSpeedColumn(int W, int h);
  std::optional<std::string> IdleWord() override;
  int PercentBarLast(std::optional<int> percent, double Wi) const override;

  std::shared_ptr<forms::Image> Image1;
  Mode DownloadMode_ = PlainFile;
  automation::ObjectRef ImagingControl;
  bool FirstChunkSeen = false;
  float BarHeight = 0;
  float IntervalSeconds = 0;
  int32_t IntervalBytes = 0;

  // The file being written: a private temporary file in the download folder
  // that replaces the target only when the whole body is there.
  winfs::Beneath target_;
  std::optional<winfs::ReplacingFile> part_;
  int64_t partWritten_ = 0;
  bool writeFailed_ = false;
  bool committed_ = false;
};

}  // namespace kvpublic
