// The renderer control that hosts place on their forms: properties for the
// scene and picture files and the anti-aliasing settings, RenderStart, and
// the events FehlerCode (job stages) and PixelDone (every pixel).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/base/WinTypes.h"
#include "raytracer/RenderEvents.h"
#include "raytracer/RenderJob.h"
#include "raytracer/RenderScene.h"

namespace kvrender {

inline constexpr const char* kRenderCtrlProgId = "KVRENDER.KVRenderCtrl.1";
inline constexpr const char* kRenderCtrlClsid = "{4702DDA4-CAE5-11D6-BFB4-0002441F6D75}";
inline constexpr const char* kRenderCtrlTypeName = "KVRender Control";
inline constexpr const char* kRenderTypeLib = "{4702DDA1-CAE5-11D6-BFB4-0002441F6D75}";
inline constexpr const char* kRenderDispatchIid = "{4702DDA2-CAE5-11D6-BFB4-0002441F6D75}";
inline constexpr const char* kRenderEventsIid = "{4702DDA3-CAE5-11D6-BFB4-0002441F6D75}";

enum RenderDispId : automation::DispId {
  kDispInFile = 1, kDispOutFile, kDispAntiAliasingRecursion, kDispAntiAliasingThreshold,
  kDispAntiAliasingJitter, kDispRecursionDepth, kDispRenderHDC, kDispRenderStart
};
enum RenderEvent : int { kEventPercentDone = 1, kEventFehlerCode, kEventPixelDone, kEventFehlerEx };

class CKVRenderCtrl : public automation::Dispatch {
 public:
  CKVRenderCtrl();
  ~CKVRenderCtrl() override;

  const automation::TypeInfo& typeInfo() const override;
  static const automation::TypeInfo& Type();

  std::string InFile() const { return inFile_.value_or(std::string()); }
  void SetInFile(const std::string& path);
  std::string OutFile() const { return outFile_.value_or(std::string()); }
  void SetOutFile(const std::string& path);
  int32_t AntiAliasingRecursion() const { return scene_.settings.antiAliasRecursion; }
  void SetAntiAliasingRecursion(int32_t v);
  double AntiAliasingThreshold() const { return scene_.settings.antiAliasThreshold; }
  void SetAntiAliasingThreshold(double v);
  double AntiAliasingJitter() const { return scene_.settings.antiAliasJitter; }
  void SetAntiAliasingJitter(double v);
  int32_t RecursionDepth() const { return scene_.settings.recursionDepth; }
  void SetRecursionDepth(int32_t v);
  int32_t RenderHDC() const { return static_cast<int32_t>(renderHdc_); }
  void SetRenderHDC(int32_t hdc);
  void RenderStart();

  // Called for every finished pixel; true stops the job.
  bool OnPixelDone(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b);
  // A finished row (3 bytes a pixel: red, green, blue), PixelDone for each
  // pixel; true stops the job.
  bool OnRowDone(int32_t y, const uint8_t* rgb, int32_t width);
  // The design-time look: a white rectangle with an inscribed ellipse.
  void OnDraw(win32::HDC dc, const win32::RECT& bounds);

  bool modified() const { return modified_; }
  RenderScene& scene() { return scene_; }

  // Where RenderHDC pixels go: the drawing layer's SetPixel unless replaced
  // (tests); an empty sink restores it.
  using PixelSink = std::function<void(win32::HDC, int32_t x, int32_t y, win32::COLORREF)>;
  static void SetPixelSink(PixelSink sink);

 protected:
  // A sink's RenderEvents gets PixelDone in its handler's place.
  bool takesEventInterface(const automation::EventInterface& sink) const override {
    return dynamic_cast<const RenderEvents*>(&sink) != nullptr;
  }

 private:
  // OnPixelDone's steps off its typed path.
  [[gnu::noinline]] void DrawRenderPixel(int32_t x, int32_t y, int32_t color);
  [[gnu::noinline]] bool RaisePixelDoneEvent(int32_t x, int32_t y, int32_t color);

  RenderScene scene_;
  RenderJob job_;
  std::optional<std::string> inFile_;
  std::optional<std::string> outFile_;
  win32::HDC renderHdc_ = 0;
  bool modified_ = false;
  std::vector<automation::Variant> pixelArgs_;
};

}  // namespace kvrender
