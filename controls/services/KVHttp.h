// The HTTP download control: one blocking LoadRemoteFile downloads
// RemoteFileName into LocalFileName through the control's transfer object,
// reports each step as an OnMessage text (English or German) and the
// progress as numbers, draws a scrolling speed graph with an info strip, and
// reports and purges the browser cache.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/services/DownloadControl.h"

namespace kevor {

class KVHttp final : public DownloadControl {
 public:
  static constexpr const char* kProgId = "KEVOR_3DZMX.KVHttp";
  struct DispId {
    static constexpr automation::DispId Activate = 0x6003000b;
    static constexpr automation::DispId Deactivate = 0x6003000c;
    static constexpr automation::DispId CacheDeleteFiles = 0x6003000f;
    static constexpr automation::DispId CacheGetSize = 0x60030010;
    static constexpr automation::DispId LoadRemoteFile = 0x6003001c;
    static constexpr automation::DispId Cancel = 0x6003001d;
    static constexpr automation::DispId LastBytesReceived = 0x68030000;
    static constexpr automation::DispId LastBytesToLoad = 0x68030001;
    static constexpr automation::DispId TimeOut = 0x68030002;
    static constexpr automation::DispId Busy = 0x68030003;
    static constexpr automation::DispId UserID = 0x68030004;
    static constexpr automation::DispId Password = 0x68030005;
    static constexpr automation::DispId LocalFileName = 0x68030006;
    static constexpr automation::DispId RemoteFileName = 0x68030007;
    static constexpr automation::DispId Border = 0x68030008;
    static constexpr automation::DispId Inset = 0x68030009;
    static constexpr automation::DispId Graytone = 0x6803000a;
    static constexpr automation::DispId MaxBytes = 0x6803000b;
    static constexpr automation::DispId Deadline = 0x6803000c;
    static constexpr automation::DispId LastFailure = 0x6803000d;
  };

  KVHttp();
  ~KVHttp() override;

  // ---- members of the interface (the shared ones are DownloadControl's) ----
  void Activate();
  void Deactivate();
  // The password's bag key is marked changed, although it is never written.
  void SetPassword(std::string v) override { SetText(Password_, std::move(v), "Password"); }
  int32_t LoadRemoteFile(bool SizeOnly = false);

  // ---- for tests and the host that looks inside ----
  float GraphMax() const { return GraphMax_; }
  // One display tick with the speed value a notification would hand it.
  void DrawFrameAt(float graphValue) {
    GraphValue_ = graphValue;
    Timer1_Timer();
    GraphValue_ = 0;
  }

  const automation::TypeInfo& typeInfo() const override;

 private:
  // Download.
  winfs::Beneath Destination() const;
  void Message(const char* english, const char* german, const std::string& tail = {});
  void objTest_FileReadProgress(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead) override;
  void objTest_FileReadComplete(const AsyncPropRef& AsyncProp, int32_t FileSize, int32_t BytesRead) override;
  void UpdateRecentRate(int32_t BytesRead);
  double ShowSpeed(int32_t BytesRead);
  void WriteLocalFile(const net::AsyncProperty& AsyncProp, int32_t BytesRead);
  // Display.
  void DrawColumn(int W) override;
  void DrawBar(int W, int v);
  std::optional<std::string> IdleWord() override;
  int PercentBarLast(std::optional<int> percent, double Wi) const override;

  float GraphValue_ = 0;
  float RecentSeconds_ = 0;
  int32_t RecentBytes_ = 0;
  bool writeFailed_ = false;
  float GraphMax_ = 0;
  int32_t IdleTicks_ = 0;
};

}  // namespace kevor
