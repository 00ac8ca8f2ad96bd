/*
 * Tests the render control obtained from the class registry: its member and event numbers, the
 * clamping of its properties, and full render jobs from a small scene file. Listen records the
 * stage and pixel events of the dispatch interface and can cancel at a chosen pixel. Reference
 * renders once to give the pixels the later tests compare against. Those tests cover sinks that
 * take pixels through the typed interface one at a time or in row runs, a dispatch sink joining
 * mid-render, and pixels drawn into a device context through a replaceable static pixel hook.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include "TestSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/gdi/Gdi.h"
#include "raytracer/CKVRenderCtrl.h"
#include "raytracer/CKVRenderPropPage.h"
#include "raytracer/RenderEvents.h"

namespace kvrender {
namespace {

using automation::Variant;

// Null when the registry's object is not a CKVRenderCtrl.
std::shared_ptr<CKVRenderCtrl> Create() {
  auto obj = automation::ClassRegistry::instance().create(kRenderCtrlProgId);
  return std::dynamic_pointer_cast<CKVRenderCtrl>(obj);
}

// cancelAt counts pixels from 1; -1 never cancels.
struct Events {
  std::vector<int32_t> stages;
  std::vector<std::array<int32_t, 3>> pixels;
  int cancelAt = -1;
};

void Listen(CKVRenderCtrl& c, Events& e) {
  c.advise([&e](int number, std::vector<Variant>& args) {
    // The first argument of FehlerCode is the stage number.
    if (number == kEventFehlerCode) e.stages.push_back(args[0].toI4());
    if (number == kEventPixelDone) {
      // The event arrives with Cancel 0; writing -1 into args[3] at the chosen pixel stops the
      // job.
      EXPECT_EQ(args[3].toI4(), 0);
      e.pixels.push_back({args[0].toI4(), args[1].toI4(), args[2].toI4()});
      if (static_cast<int>(e.pixels.size()) == e.cancelAt) args[3] = Variant(int16_t{-1});
    }
    // These scenes must raise neither percentage events nor extended error events.
    EXPECT_NE(number, kEventPercentDone);
    EXPECT_NE(number, kEventFehlerEx);
  });
}

// 3 by 2 pixels, so a complete job raises six PixelDone events.
const char* kScene =
    "GLOBALS: PICWIDTH 3 PICHEIGHT 2 :END\nCAMERA: LOCATION 0 -5 0 :END\n"
    "SPHERE: TEXTURE: COLOR 0.9 0.5 0.1 :END :END\nLIGHT: :END\n";

TEST(RenderControl, RegisteredByProgIdWithItsMembers) {
  auto c = Create();
  ASSERT_TRUE(c);
  const char* names[] = {"InFile", "OutFile", "AntiAliasingRecursion", "AntiAliasingThreshold",
                         "AntiAliasingJitter", "RecursionDepth", "RenderHDC", "RenderStart"};
  // Dispatch ids run 1 to 8 in this order, and event numbers run 1 to 4.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c->idOfName(names[i]), i + 1) << names[i];
  const char* events[] = {"PercentDone", "FehlerCode", "PixelDone", "FehlerEx"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c->typeInfo().findEvent(events[i])->number, i + 1);
  auto page = std::dynamic_pointer_cast<CKVRenderPropPage>(
      automation::ClassRegistry::instance().create(kRenderPropPageProgId));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->dialog().caption, "General");
  EXPECT_TRUE(automation::ClassRegistry::instance().has(kRenderCtrlClsid));
}

TEST(RenderControl, PropertyClamps) {
  auto c = Create();
  EXPECT_EQ(c->getId(kDispInFile).toString(), "");
  // A fresh control stays unmodified until a property is put.
  EXPECT_FALSE(c->modified());
  struct Case {
    RenderDispId id;
    Variant in;
    double out;
  } cases[] = {
      {kDispAntiAliasingJitter, Variant(2.5), 2.5},      {kDispAntiAliasingJitter, Variant(7.0), 3},
      {kDispAntiAliasingThreshold, Variant(-1.0), 0},    {kDispAntiAliasingThreshold, Variant(3.5), 3},
      {kDispRecursionDepth, Variant(int32_t{0}), 1},     {kDispRecursionDepth, Variant(int32_t{51}), 50},
      {kDispAntiAliasingRecursion, Variant(int32_t{7}), 4}, {kDispAntiAliasingRecursion, Variant(int32_t{-2}), 0},
      {kDispRenderHDC, Variant(int32_t{1234}), 1234},
  };
  // Out-of-range values are clamped: jitter 7 becomes 3, threshold -1 becomes 0 and 3.5 becomes 3,
  // depth 0 becomes 1 and 51 becomes 50, anti-aliasing recursion 7 becomes 4 and -2 becomes 0; an
  // HDC is stored as given.
  for (const Case& k : cases) {
    c->putId(k.id, k.in);
    EXPECT_EQ(c->getId(k.id).toR8(), k.out) << k.id;
  }
  EXPECT_TRUE(c->modified());
  c->put("OutFile", Variant("x.tga"));
  // Names are matched without regard to case.
  EXPECT_EQ(c->get("outfile").toString(), "x.tga");
}

TEST(RenderControl, JobRaisesStagesAndEveryPixel) {
  test::TempDir dir;
  auto c = Create();
  Events e;
  Listen(*c, e);
  c->put("InFile", Variant(dir.write("s.rl", kScene)));
  c->put("OutFile", Variant(dir.file("o.tga")));
  c->callId(kDispRenderStart);
  // A job that runs to the end raises stages 1 to 7 in order.
  EXPECT_EQ(e.stages, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(e.pixels.size(), 6u);
  // Pixels come row by row with x fastest, so the fifth pixel of a 3-wide picture is (1, 1).
  EXPECT_EQ(e.pixels[4][0], 1);
  EXPECT_EQ(e.pixels[4][1], 1);
  auto bytes = test::ReadBytes(dir.file("o.tga"));
  // An 18-byte TGA header plus six pixels of three bytes each.
  ASSERT_EQ(bytes.size(), 18u + 18u);
  for (size_t i = 0; i < 6; ++i) {
    int32_t color = e.pixels[i][2];
    // The event colour holds red in its low byte and blue in bits 16 to 23; the file stores blue
    // first, in the same pixel order as the events.
    EXPECT_EQ(bytes[18 + 3 * i], (color >> 16) & 0xFF);  // blue
    EXPECT_EQ(bytes[18 + 3 * i + 2], color & 0xFF);      // red
  }
  // Settings from the scene stay for the next job.
  EXPECT_EQ(c->scene().settings.width, 3);
}

TEST(RenderControl, CancelInTheFirstEvent) {
  test::TempDir dir;
  auto c = Create();
  Events e;
  e.cancelAt = 1;
  Listen(*c, e);
  c->put("InFile", Variant(dir.write("s.rl", kScene)));
  c->put("OutFile", Variant(dir.file("o.tga")));
  c->call("RenderStart");
  // Cancelling in the first PixelDone stops after one pixel but still raises every stage.
  EXPECT_EQ(e.pixels.size(), 1u);
  EXPECT_EQ(e.stages, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
  auto bytes = test::ReadBytes(dir.file("o.tga"));
  ASSERT_EQ(bytes.size(), 18u);
  // The header's height field, at offset 14, is 0: no row was finished.
  EXPECT_EQ(bytes[14], 0);
}

// The pixels of `scene` as a dispatch sink gets them.
Events Reference(const std::string& scene) {
  Events reference;
  auto c = Create();
  Listen(*c, reference);
  // Without OutFile the job only raises events.
  c->put("InFile", Variant(scene));
  c->call("RenderStart");
  return reference;
}

// A sink offering the typed interface: the pixels that reach it by each path.
struct TypedSink : RenderEvents {
  std::vector<std::array<int32_t, 3>> typed, dispatched;
  // Called after each pixel by either path; it may set cancel.
  std::function<void(int32_t& cancel)> after;
  void PixelDone(int32_t x, int32_t y, int32_t color, int32_t& cancel) override {
    EXPECT_EQ(cancel, 0);
    typed.push_back({x, y, color});
    if (after) after(cancel);
  }
  automation::EventHandler Handler() {
    return [this](int number, std::vector<Variant>& args) {
      if (number != kEventPixelDone) return;
      dispatched.push_back({args[0].toI4(), args[1].toI4(), args[2].toI4()});
      int32_t cancel = args[3].toI4();
      if (after) after(cancel);
      // The handler's cancel is written back into the event argument so that the control sees it.
      args[3].setI4(cancel);
    };
  }
};

// PixelDone reaches a sink through its typed interface with the pixels the
// dispatch event carries, and its Cancel stops the job; once a sink without
// it joins (mid-render here), every sink gets the dispatch event from the
// next pixel on.
TEST(RenderControl, TypedSinkGetsThePixelsUntilADispatchSinkJoins) {
  test::TempDir dir;
  const std::string scene = dir.write("s.rl", kScene);
  const Events reference = Reference(scene);
  ASSERT_EQ(reference.pixels.size(), 6u);
  auto c = Create();
  c->put("InFile", Variant(scene));
  c->put("OutFile", Variant(dir.file("o.tga")));
  auto sink = std::make_shared<TypedSink>();
  // Advising with the sink object offers its typed interface, and the handler takes the dispatch
  // events.
  const int cookie = c->advise(sink->Handler(), sink);
  sink->after = [&](int32_t& cancel) {
    // Cancelling on the second typed pixel leaves a picture that is the header alone.
    if (sink->typed.size() == 2) cancel = 1;
  };
  c->call("RenderStart");
  EXPECT_EQ(sink->typed, std::vector(reference.pixels.begin(), reference.pixels.begin() + 2));
  EXPECT_TRUE(sink->dispatched.empty());
  EXPECT_EQ(test::ReadBytes(dir.file("o.tga")).size(), 18u) << "cancelled: the header alone";

  sink->typed.clear();
  Events joined;
  sink->after = [&](int32_t&) {
    // Joins once, on the second pixel, so from the third pixel on both sinks get the dispatch
    // event.
    if (sink->typed.size() == 2 && sink->dispatched.empty() && joined.pixels.empty()) Listen(*c, joined);
  };
  c->call("RenderStart");
  EXPECT_EQ(sink->typed, std::vector(reference.pixels.begin(), reference.pixels.begin() + 2));
  EXPECT_EQ(sink->dispatched, std::vector(reference.pixels.begin() + 2, reference.pixels.end()));
  EXPECT_EQ(joined.pixels, sink->dispatched);
  c->unadvise(cookie);
}

// The only sink gets each row in runs and takes as many pixels of a run as
// it likes; the rest come in the next call. Together they are the pixels the
// dispatch event carries, in order; a cancel inside a run stops the job
// there. With RenderHDC set each pixel is drawn and raised on its own.
TEST(RenderControl, TheOnlySinkTakesTheRowsInRuns) {
  test::TempDir dir;
  const std::string scene = dir.write("s.rl", kScene);  // 3 x 2
  const Events reference = Reference(scene);
  ASSERT_EQ(reference.pixels.size(), 6u);
  struct RunSink : TypedSink {
    // most caps the pixels taken per call, and the return value tells the control how many were
    // used.
    int32_t most = 1;
    size_t cancelAt = 0;  // the pixel that cancels, counted from 1
    std::vector<int32_t> offered;
    int32_t PixelsDone(int32_t x, int32_t y, int32_t count, const uint8_t* rgb, int32_t& cancel) override {
      EXPECT_EQ(cancel, 0);
      offered.push_back(count);
      const int32_t n = std::min(count, most);
      for (int32_t i = 0; i < n; ++i, rgb += 3) {
        // Rebuilds the colour the way the dispatch event packs it: red + 256 * green + 65536 *
        // blue.
        typed.push_back({x + i, y, rgb[0] + 256 * rgb[1] + 65536 * rgb[2]});
        if (typed.size() == cancelAt) {
          cancel = -1;
          // Returning i + 1 counts the cancelling pixel as taken.
          return i + 1;
        }
      }
      return n;
    }
  };
  // With most 2, a row of 3 is offered as 3 and then the remaining 1. cancelAt 5 stops inside the
  // second row after offers of 3 and 3. cancelAt 2 with most 2 stops within the first call. With
  // an HDC no runs are offered at all, and PixelDone still delivers all six pixels.
  struct Case {
    int32_t most;
    size_t cancelAt;
    int32_t hdc;
    std::vector<int32_t> offered;
  } cases[] = {
      {3, 0, 0, {3, 3}},            // each row whole
      {2, 0, 0, {3, 1, 3, 1}},      // the rest of a row in a second call
      {1, 0, 0, {3, 2, 1, 3, 2, 1}},
      {3, 5, 0, {3, 3}},            // cancelled inside the second run
      {2, 2, 0, {3}},               // cancelled at a run's last pixel
      {3, 0, 77, {}},               // drawn: pixel by pixel
  };
  std::vector<std::array<uint32_t, 4>> drawn;
  // A static hook replaces real drawing for every control; it is reset at the end so that later
  // tests draw normally.
  CKVRenderCtrl::SetPixelSink([&](win32::HDC dc, int32_t x, int32_t y, win32::COLORREF c) {
    drawn.push_back({dc, static_cast<uint32_t>(x), static_cast<uint32_t>(y), c});
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "most " << k.most << ", cancel at " << k.cancelAt << ", hdc " << k.hdc);
    auto c = Create();
    c->put("InFile", Variant(scene));
    c->put("OutFile", Variant(dir.file("o.tga")));
    c->put("RenderHDC", Variant(k.hdc));
    auto sink = std::make_shared<RunSink>();
    sink->most = k.most;
    sink->cancelAt = k.cancelAt;
    c->advise(sink->Handler(), sink);
    drawn.clear();
    c->call("RenderStart");
    // The pixels the sink saw: those up to the cancel, or else all six.
    const size_t seen = k.cancelAt ? k.cancelAt : 6;
    EXPECT_EQ(sink->typed, std::vector(reference.pixels.begin(), reference.pixels.begin() + seen));
    EXPECT_TRUE(sink->dispatched.empty());
    EXPECT_EQ(sink->offered, k.offered);
    // Picture size is 9 bytes per finished row: cancelAt 5 keeps (5 - 1) / 3 = 1 row, 27 bytes in
    // all; cancelAt 2 keeps none, 18 bytes; a full job gives 36.
    EXPECT_EQ(drawn.size(), k.hdc ? 6u : 0u);
    // Rows written to the picture: those before the cancelled one.
    EXPECT_EQ(test::ReadBytes(dir.file("o.tga")).size(), 18u + 9u * (k.cancelAt ? (k.cancelAt - 1) / 3 : 2));
  }
  CKVRenderCtrl::SetPixelSink(nullptr);
}

TEST(RenderControl, NoSceneOrNoLightEndsAfterTheFirstStage) {
  test::TempDir dir;
  auto c = Create();
  Events e;
  Listen(*c, e);
  // With no InFile the job stops at stage 1.
  c->call("RenderStart");
  // A scene with no light also stops at stage 1, so no pixel is raised.
  c->put("InFile", Variant(dir.write("s.rl", "SPHERE: :END\n")));
  c->call("RenderStart");
  EXPECT_EQ(e.stages, (std::vector<int32_t>{1, 1}));
  EXPECT_TRUE(e.pixels.empty());
}

TEST(RenderControl, PixelsAreDrawnOnlyWithADeviceContext) {
  test::TempDir dir;
  std::vector<std::array<uint32_t, 4>> drawn;
  CKVRenderCtrl::SetPixelSink([&](win32::HDC dc, int32_t x, int32_t y, win32::COLORREF c) {
    drawn.push_back({dc, static_cast<uint32_t>(x), static_cast<uint32_t>(y), c});
  });
  auto c = Create();
  Events e;
  Listen(*c, e);
  c->put("InFile", Variant(dir.write("s.rl", kScene)));
  c->call("RenderStart");  // no OutFile: pixels reported, no picture
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(e.pixels.size(), 6u);
  // With an HDC every pixel is drawn once, with that handle.
  c->put("RenderHDC", Variant(int32_t{77}));
  c->call("RenderStart");
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_EQ(drawn[5][0], 77u);
  // e.pixels holds both jobs, so index 11 is the last pixel of the second job, and its colour is
  // the one drawn.
  EXPECT_EQ(drawn[5][3], static_cast<uint32_t>(e.pixels[11][2]));
  CKVRenderCtrl::SetPixelSink(nullptr);
}

TEST(RenderControl, DesignTimeLookAndRealPixels) {
  win32::HDC dc = gdi::CreateCompatibleDC(0);
  ASSERT_NE(dc, 0u);
  auto bitmap = gdi::CreateCompatibleBitmap(dc, 40, 20);
  gdi::SelectObject(dc, bitmap);
  auto c = Create();
  // At design time OnDraw paints a white rectangle and an outlined ellipse into the given
  // rectangle.
  c->OnDraw(dc, win32::RECT{0, 0, 40, 20});
  EXPECT_EQ(gdi::GetPixel(dc, 20, 10), win32::RGB(255, 255, 255));  // inside the ellipse
  EXPECT_EQ(gdi::GetPixel(dc, 20, 0), win32::RGB(0, 0, 0));         // its outline, current pen
  EXPECT_EQ(gdi::GetPixel(dc, 1, 1), win32::RGB(255, 255, 255));    // the white rectangle
  // RenderHDC pixels go through SetPixel into the same device context.
  test::TempDir dir;
  c->put("InFile", Variant(dir.write("s.rl", kScene)));
  // The device context is passed in as a 32-bit handle.
  c->put("RenderHDC", Variant(static_cast<int32_t>(dc)));
  Events e;
  Listen(*c, e);
  c->call("RenderStart");
  ASSERT_EQ(e.pixels.size(), 6u);
  // Pixel (1, 1) is the fifth pixel rendered, now drawn over the design-time white.
  EXPECT_EQ(gdi::GetPixel(dc, 1, 1), static_cast<win32::COLORREF>(e.pixels[4][2]));
  gdi::DeleteDC(dc);
  gdi::DeleteObject(bitmap);
}

}  // namespace
}  // namespace kvrender
