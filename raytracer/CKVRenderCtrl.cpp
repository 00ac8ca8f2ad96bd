/*
 * Automation control that drives a ray-tracing job. BuildType describes its properties, its
 * RenderStart method and four events once for all instances, and a static registrar makes the
 * class creatable by program id. The setters clamp values into scene_.settings and set modified_.
 * RenderStart hands the scene, the file paths and two hooks to job_. Stage numbers come back as
 * FehlerCode events, and finished rows come back to OnRowDone. Each pixel of a row is drawn on
 * RenderHDC through one process-wide, replaceable sink under g_pixelLock, and is reported as
 * PixelDone. It goes to typed sinks when there are any, and otherwise as a generic event whose
 * Cancel argument can stop the render.
 */
#include "raytracer/CKVRenderCtrl.h"

#include <algorithm>
#include <mutex>

#include "platform/automation/ClassRegistry.h"
#include "platform/gdi/Gdi.h"

namespace kvrender {

namespace {

using automation::Args;
using automation::Variant;

// One lock for the pixel drawing of every renderer in the process.
std::mutex g_pixelLock;

// The default pixel sink, which draws through gdi::SetPixel.
void DrawPixel(win32::HDC dc, int32_t x, int32_t y, win32::COLORREF c) { gdi::SetPixel(dc, x, y, c); }

// A function-local static, built on first use and shared by every control in the process.
CKVRenderCtrl::PixelSink& Sink() {
  static CKVRenderCtrl::PixelSink sink = DrawPixel;
  return sink;
}

// PixelDone's arguments on the typed path; Cancel passes from sink to sink.
struct PixelEvent {
  int32_t x, y, color, cancel;
};

void RaisePixelDone(automation::EventInterface& sink, void* event) {
  auto& e = *static_cast<PixelEvent*>(event);
  static_cast<RenderEvents&>(sink).PixelDone(e.x, e.y, e.color, e.cancel);
}

// A run of a row's pixels to the only sink; `taken` is how many it took.
struct PixelRun {
  int32_t x, y, count;
  const uint8_t* rgb;
  int32_t cancel, taken;
};

void RaisePixelsDone(automation::EventInterface& sink, void* event) {
  auto& e = *static_cast<PixelRun*>(event);
  e.taken = static_cast<RenderEvents&>(sink).PixelsDone(e.x, e.y, e.count, e.rgb, e.cancel);
}

// A Cancel value that cannot be converted to a number counts as no cancel instead of throwing out
// of the event.
bool NonZero(const Variant& v) {
  try {
    return v.toR8() != 0;
  } catch (const automation::Error&) {
    return false;
  }
}

automation::TypeInfo BuildType() {
  automation::TypeInfo t("KVRender", kRenderCtrlProgId, kRenderCtrlClsid);
  using C = CKVRenderCtrl;
  automation::Members<C>(t)
      .prop(kDispInFile, "InFile", [](C& c, Args&) { return Variant(c.InFile()); },
            [](C& c, Args&, const Variant& v) { c.SetInFile(v.toString()); })
      .prop(kDispOutFile, "OutFile", [](C& c, Args&) { return Variant(c.OutFile()); },
            [](C& c, Args&, const Variant& v) { c.SetOutFile(v.toString()); })
      .prop(kDispAntiAliasingRecursion, "AntiAliasingRecursion",
            [](C& c, Args&) { return Variant(c.AntiAliasingRecursion()); },
            [](C& c, Args&, const Variant& v) { c.SetAntiAliasingRecursion(v.toI4()); })
      .prop(kDispAntiAliasingThreshold, "AntiAliasingThreshold",
            [](C& c, Args&) { return Variant(c.AntiAliasingThreshold()); },
            [](C& c, Args&, const Variant& v) { c.SetAntiAliasingThreshold(v.toR8()); })
      .prop(kDispAntiAliasingJitter, "AntiAliasingJitter", [](C& c, Args&) { return Variant(c.AntiAliasingJitter()); },
            [](C& c, Args&, const Variant& v) { c.SetAntiAliasingJitter(v.toR8()); })
      .prop(kDispRecursionDepth, "RecursionDepth", [](C& c, Args&) { return Variant(c.RecursionDepth()); },
            [](C& c, Args&, const Variant& v) { c.SetRecursionDepth(v.toI4()); })
      .prop(kDispRenderHDC, "RenderHDC", [](C& c, Args&) { return Variant(c.RenderHDC()); },
            [](C& c, Args&, const Variant& v) { c.SetRenderHDC(v.toI4()); })
      .method(kDispRenderStart, "RenderStart",
              [](C& c, Args&) {
                c.RenderStart();
                return Variant();
              })
      .event(kEventPercentDone, "PercentDone", {"Percent"})
      .event(kEventFehlerCode, "FehlerCode", {"nFehler"})
      .event(kEventPixelDone, "PixelDone", {"X", "Y", "Color", "Cancel"})
      .event(kEventFehlerEx, "FehlerEx", {"txt"});
  return t;
}

}  // namespace

CKVRenderCtrl::CKVRenderCtrl() = default;
CKVRenderCtrl::~CKVRenderCtrl() = default;

const automation::TypeInfo& CKVRenderCtrl::Type() {
  // Built on first use and then shared by every instance and every typeInfo call.
  static const automation::TypeInfo type = BuildType();
  return type;
}

const automation::TypeInfo& CKVRenderCtrl::typeInfo() const { return Type(); }

// An empty sink puts DrawPixel back, so Sink is never left empty.
void CKVRenderCtrl::SetPixelSink(PixelSink sink) { Sink() = sink ? std::move(sink) : PixelSink(DrawPixel); }

void CKVRenderCtrl::SetInFile(const std::string& path) {
  inFile_ = path;
  modified_ = true;
}

void CKVRenderCtrl::SetOutFile(const std::string& path) {
  outFile_ = path;
  modified_ = true;
}

void CKVRenderCtrl::SetAntiAliasingRecursion(int32_t v) {
  // Clamped into 0..4: 7 becomes 4 and -2 becomes 0.
  scene_.settings.antiAliasRecursion = v < 0 ? 0 : (v > 4 ? 4 : v);
  modified_ = true;
}

void CKVRenderCtrl::SetAntiAliasingThreshold(double v) {
  scene_.settings.antiAliasThreshold = v < 0 ? 0 : (v > 3 ? 3 : v);
  modified_ = true;
}

void CKVRenderCtrl::SetAntiAliasingJitter(double v) {
  scene_.settings.antiAliasJitter = v < 0 ? 0 : (v > 3 ? 3 : v);
  modified_ = true;
}

void CKVRenderCtrl::SetRecursionDepth(int32_t v) {
  // At least one level: 0 becomes 1 and 60 becomes 50.
  scene_.settings.recursionDepth = v <= 0 ? 1 : (v > 50 ? 50 : v);
  modified_ = true;
}

void CKVRenderCtrl::SetRenderHDC(int32_t hdc) {
  renderHdc_ = static_cast<win32::HDC>(hdc);
  modified_ = true;
}

void CKVRenderCtrl::RenderStart() {
  JobHooks hooks;
  // Each stage number the job reports is raised as a FehlerCode event.
  hooks.stage = [this](int32_t n) { raiseEvent(kEventFehlerCode, {Variant(n)}); };
  hooks.rows = [this](int32_t y, const uint8_t* rgb, int32_t width) { return OnRowDone(y, rgb, width); };
  job_.RenderStart(scene_, inFile_, outFile_, hooks);
}

bool CKVRenderCtrl::OnPixelDone(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
  // Red is the low byte: r=1, g=2, b=3 gives 1 + 512 + 196608 = 197121, which is 0x030201.
  const int32_t color = r + 256 * g + 65536 * b;
  if (renderHdc_ != 0) DrawRenderPixel(x, y, color);
  PixelEvent e{x, y, color, 0};
  // raiseOnInterfaces returns true when typed sinks took the event; only then is their Cancel
  // used, and otherwise the generic event is raised.
  if (raiseOnInterfaces(RaisePixelDone, &e)) return e.cancel != 0;
  return RaisePixelDoneEvent(x, y, color);
}

bool CKVRenderCtrl::OnRowDone(int32_t y, const uint8_t* rgb, int32_t width) {
  for (int32_t x = 0; x < width;) {
    // The only sink takes the rest of the row in runs; whatever a run's
    // pixels set off (sinks connected or gone, RenderHDC set) is seen
    // before the next, as between events.
    if (renderHdc_ == 0 && oneTypedSink()) {
      // taken starts at 1; RaisePixelsDone overwrites it with the sink's answer when the sink is
      // called.
      PixelRun e{x, y, width - x, rgb + 3 * static_cast<size_t>(x), 0, 1};
      raiseOnInterfaces(RaisePixelsDone, &e);
      if (e.cancel != 0) return true;
      // Clamping makes every run advance at least one pixel and never past the row's end: with
      // width 640, x 600 and taken 100, x goes up by 40.
      x += std::clamp(e.taken, 1, width - x);
      continue;
    }
    const uint8_t* p = rgb + 3 * static_cast<size_t>(x);
    if (OnPixelDone(x, y, p[0], p[1], p[2])) return true;
    ++x;
  }
  return false;
}

void CKVRenderCtrl::DrawRenderPixel(int32_t x, int32_t y, int32_t color) {
  std::lock_guard<std::mutex> lock(g_pixelLock);
  Sink()(renderHdc_, x, y, static_cast<win32::COLORREF>(color));
}

bool CKVRenderCtrl::RaisePixelDoneEvent(int32_t x, int32_t y, int32_t color) {
  // One argument list for every pixel, raised on in place: its room is
  // kept, whatever a handler left in it is overwritten.
  std::vector<Variant>& args = pixelArgs_;
  args.resize(4);
  args[0].setI4(x);
  args[1].setI4(y);
  args[2].setI4(color);
  args[3].setI4(0);
  raiseEventOn(kEventPixelDone, args);
  // A handler that shrank the argument list leaves no Cancel to read, which counts as no cancel.
  if (args.size() < 4) return false;
  // An int32 Cancel is read directly; any other type goes through NonZero's numeric conversion.
  if (const int32_t* cancel = args[3].get<int32_t>()) return *cancel != 0;
  return NonZero(args[3]);
}

void CKVRenderCtrl::OnDraw(win32::HDC dc, const win32::RECT& bounds) {
  // Draws a white background with an ellipse filling the bounds.
  gdi::FillRect(dc, &bounds, static_cast<win32::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  gdi::Ellipse(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
}

namespace {
// Registers a factory under the program id and class id, so the class registry can create new
// instances.
const automation::AutoRegister g_register{kRenderCtrlProgId, kRenderCtrlClsid,
                                          [] { return std::make_shared<CKVRenderCtrl>(); }};
}  // namespace

}  // namespace kvrender
