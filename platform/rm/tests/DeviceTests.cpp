/*
 * Tests device listing and creation against both a substituted device list and the real one, then
 * the renderer that can be prepared on another thread at start-up, and last a device whose
 * renderer is made only when first needed. The InjectedDevices fixture replaces DeviceCatalog's
 * list with candidates whose open functions count their calls and return the software context, and
 * its TearDown puts the real list back so later tests see it. The PreparedRenderer fixture resets
 * the process-wide preparation state before and after each test and unhides the software device,
 * because that state is shared by every test in the process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rm/DeviceCatalog.h"
#include "platform/rm/Direct3DRM.h"
#include "platform/rm/Direct3DRMDevice.h"
#include "platform/rm/DirectDraw.h"
#include "platform/rm/EglContext.h"
#include "platform/rm/GlRenderer.h"
#include "platform/rm/PreparedRenderer.h"
#include "RmFixtures.h"

using namespace rm;

namespace {

// What one enumeration callback received: the device name, then the two descriptions in the order
// the callback passes them, hardware first and emulation second.
struct Seen {
  std::string name;
  D3DDEVICEDESC hardware, emulation;
};

// Lists devices through DirectDraw's Direct3D interface and copies each callback's arguments in
// the order they arrive.
std::vector<Seen> Enumerate(int stopAfter = 100) {
  std::shared_ptr<DirectDraw> ddraw;
  EXPECT_EQ(DirectDrawCreate(nullptr, ddraw), DD_OK);
  std::shared_ptr<Direct3D> d3d;
  ddraw->QueryDirect3D(d3d);
  std::vector<Seen> seen;
  d3d->EnumDevices([&](const GUID&, const std::string&, const std::string& name, const D3DDEVICEDESC& hw,
                       const D3DDEVICEDESC& hel) {
    seen.push_back({name, hw, hel});
    // Cancels once stopAfter entries are stored. With stopAfter 1, the first call stores one
    // entry, 1 < 1 is false, and enumeration is cancelled, which is what Enumerate(1) checks.
    return int(seen.size()) < stopAfter ? D3DENUMRET_OK : D3DENUMRET_CANCEL;
  });
  return seen;
}

// Injected device lists: a "hardware" device that opens the software
// rasteriser and counts how often it is opened.
class InjectedDevices : public ::testing::Test {
 protected:
  void TearDown() override { DeviceCatalog::Restore(); }
  // Builds at most two candidates, hardware first, so the order of enumeration and the default
  // choice are under the test's control. Each open function bumps its counter and returns the
  // software context, so the hardware entry also works on a machine with no GPU.
  void Inject(bool withHal, bool withRgb) {
    std::vector<DeviceCandidate> list;
    if (withHal)
      list.push_back({DeviceCatalog::kHalGuid, "Direct3D HAL", "test hardware", true, [this] {
                        ++halOpened;
                        return DeviceCatalog::OpenSoftware();
                      }});
    if (withRgb)
      list.push_back({DeviceCatalog::kRgbGuid, "RGB Emulation", "test software", false, [this] {
                        ++rgbOpened;
                        return DeviceCatalog::OpenSoftware();
                      }});
    DeviceCatalog::Inject(std::move(list));
  }
  // Makes a fresh Direct3DRM and a clipper bound to the fixture's window, then asks for a device
  // of the window's size, 64 x 48, with the given identifier. A null identifier leaves the choice
  // to the library, as the later tests check.
  HRESULT Create(const GUID* guid, std::shared_ptr<Direct3DRMDevice>& device) {
    std::shared_ptr<Direct3DRM> d3drm;
    Direct3DRMCreate(d3drm);
    std::shared_ptr<DirectDrawClipper> clipper;
    DirectDrawCreateClipper(0, clipper);
    clipper->SetHWnd(0, window.Handle());
    return d3drm->CreateDeviceFromClipper(clipper, guid, 64, 48, device);
  }
  // Made before each test, at the same 64 x 48 size that Create asks for.
  rmtest::TestWindow window{64, 48};
  // Bumped by the injected open functions, so they show which candidate each Create really opened.
  int halOpened = 0, rgbOpened = 0;
};

TEST_F(InjectedDevices, EnumerationReportsBothKindsAndStopsWhenAsked) {
  Inject(true, true);
  auto seen = Enumerate();
  // Hardware is listed before software. Each kind fills only its own description and leaves the
  // other with no colour model.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].name.find("HAL"), std::string::npos);
  EXPECT_EQ(seen[0].hardware.dcmColorModel, D3DCOLOR_RGB);
  EXPECT_EQ(seen[0].emulation.dcmColorModel, D3DCOLOR_NONE);
  EXPECT_NE(seen[1].name.find("RGB"), std::string::npos);
  EXPECT_EQ(seen[1].hardware.dcmColorModel, D3DCOLOR_NONE);
  EXPECT_TRUE(seen[1].emulation.dwDeviceRenderBitDepth & DDBD_32);
  EXPECT_TRUE(seen[1].emulation.dwDeviceRenderBitDepth & DDBD_16);
  // Stops after the first device when the callback cancels.
  EXPECT_EQ(Enumerate(1).size(), 1u);
}

TEST_F(InjectedDevices, IdentifierChoosesTheDevice) {
  // Every injected candidate opens the software context, so the test can only run where that
  // context exists.
  if (!EglContext::OpenSoftware()) GTEST_SKIP() << "no OpenGL context on the software rasteriser";
  Inject(true, true);
  std::shared_ptr<Direct3DRMDevice> device;
  ASSERT_EQ(Create(&DeviceCatalog::kRgbGuid, device), D3DRM_OK);
  EXPECT_EQ(device->GetDeviceName(), "RGB Emulation");
  ASSERT_EQ(Create(&DeviceCatalog::kHalGuid, device), D3DRM_OK);
  EXPECT_EQ(device->GetDeviceName(), "Direct3D HAL");
  const GUID zero{};
  ASSERT_EQ(Create(&zero, device), D3DRM_OK);  // all zero: the hardware device
  // Each successful Create opens its candidate anew: the HAL twice and the RGB device once.
  EXPECT_EQ(halOpened, 2);
  EXPECT_EQ(rgbOpened, 1);
  EXPECT_EQ(device->GetWidth(), 64u);
  EXPECT_EQ(device->GetHeight(), 48u);

  // Injecting again drops the hardware candidate. Asking for it by identifier then fails and does
  // not fall back to software.
  Inject(false, true);
  ASSERT_EQ(Create(nullptr, device), D3DRM_OK);  // no hardware: the software device
  EXPECT_EQ(device->GetDeviceName(), "RGB Emulation");
  EXPECT_EQ(Create(&DeviceCatalog::kHalGuid, device), D3DRMERR_BADDEVICE);
}

// An open function that yields no context makes creation return a status and leave the out pointer
// empty, with no half-made device.
TEST_F(InjectedDevices, DeviceThatCannotOpenFailsWithAStatus) {
  DeviceCatalog::Inject({{DeviceCatalog::kHalGuid, "Direct3D HAL", "broken", true, [] {
                            return std::unique_ptr<EglContext>();
                          }}});
  std::shared_ptr<Direct3DRMDevice> device;
  EXPECT_EQ(Create(nullptr, device), D3DRMERR_BADDEVICE);
  EXPECT_EQ(device, nullptr);
}

// Uses the real catalog. The software device is listed last, and no device name contains both
// kinds.
TEST(RealDevices, SoftwareDeviceIsAlwaysListed) {
  const auto seen = Enumerate();
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(seen.back().name.find("RGB"), std::string::npos);
  for (const auto& s : seen) EXPECT_FALSE(s.name.find("HAL") != std::string::npos && s.name.find("RGB") != std::string::npos);
}

TEST(DeviceCreation, RefusesMissingWindowAndBadSizes) {
  std::shared_ptr<Direct3DRM> d3drm;
  Direct3DRMCreate(d3drm);
  std::shared_ptr<DirectDrawClipper> clipper;
  DirectDrawCreateClipper(0, clipper);
  std::shared_ptr<Direct3DRMDevice> device;
  // The window is checked before any size. A missing handle and a handle that is no window both
  // give BADOBJECT.
  EXPECT_EQ(d3drm->CreateDeviceFromClipper(clipper, nullptr, 10, 10, device), D3DRMERR_BADOBJECT);  // no window
  clipper->SetHWnd(0, 0x7FFF1234);
  EXPECT_EQ(d3drm->CreateDeviceFromClipper(clipper, nullptr, 10, 10, device), D3DRMERR_BADOBJECT);  // not a window
  rmtest::TestWindow window(10, 10);
  clipper->SetHWnd(0, window.Handle());
  // Each pair has one side out of range (zero, negative, or one past kMaxDeviceSide) and the other
  // side valid, so each side is shown to be checked on its own.
  for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {Direct3DRM::kMaxDeviceSide + 1, 10}})
    EXPECT_EQ(d3drm->CreateDeviceFromClipper(clipper, nullptr, w, h, device), D3DRMERR_BADVALUE);
  const GUID unknown{1, 2, 3, {}};
  EXPECT_EQ(d3drm->CreateDeviceFromClipper(clipper, &unknown, 10, 10, device), D3DRMERR_BADDEVICE);
}

}  // namespace

// Each test starts with no preparation begun, and leaves none behind.
class PreparedRenderer : public ::testing::Test {
 protected:
  // Resets first, so a preparation left by an earlier test cannot leak in.
  void SetUp() override {
    ResetPreparedRendererForTests();
    if (EglContext::HardwarePresent()) GTEST_SKIP() << "prepared only where the software device is the only one";
  }
  // Unhides the software device before resetting, so later tests see the real device list whatever
  // this test hid.
  void TearDown() override {
    EglContext::HideSoftwareDeviceForTests(false);
    ResetPreparedRendererForTests();
  }
};

// The renderer made ready on another thread at start-up draws on the thread
// that takes it, at the size asked for then, and is handed out once.
TEST_F(PreparedRenderer, DrawsOnTheTakingThreadAtTheAskedSizeOnce) {
  int firstRan = 0;
  // The callbacks capture nothing, so they reach the counter through a static pointer.
  static int* ran = nullptr;
  ran = &firstRan;
  PrepareSoftwareRenderer([] { ++*ran; });
  PrepareSoftwareRenderer([] { ++*ran; });  // once
  PreferPreparedSize(32, 16);
  // The renderer is preferred at 32 x 16 but taken at 40 x 30, and it comes out at the size given
  // when it is taken.
  auto renderer = TakePreparedRenderer(40, 30);
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->Width(), 40);
  EXPECT_EQ(renderer->Height(), 30);
  Direct3DRM d3drm;
  SceneContents scene;
  scene.meshes.push_back({rmtest::Quad(d3drm, 10, 50, 0xFF00FF00u), nullptr, Matrix4()});
  scene.ambient = {1, 1, 1};
  RenderView view;
  view.width = 40;
  view.height = 30;
  renderer->Clear(view, D3DRMCLEAR_ALL, 0xFF000000u);
  renderer->Render(view, RenderOptions{}, scene);
  std::vector<uint32_t> frame(40 * 30);
  renderer->ReadFrame(frame.data());
  // The centre pixel sits at index 15 * 40 + 20 = 620 of the row-major frame. Alpha is masked off,
  // so only the green of the quad is compared.
  EXPECT_EQ(frame[15 * 40 + 20] & 0xFFFFFFu, 0x00FF00u);
  // A second take finds nothing, and the second Prepare call left the callback count at one.
  EXPECT_FALSE(TakePreparedRenderer(40, 30));
  EXPECT_EQ(firstRan, 1);
}

// The caller's hooks run on the preparation's thread around the driver's
// load and at the end of each step, in order, each once.
TEST_F(PreparedRenderer, HooksRunAroundTheDriversLoadAndAtEachStepsEnd) {
  // The hooks capture nothing either, so the log is reached through a static pointer. The expected
  // list below fixes the order in which the hooks run.
  static std::vector<std::string>* seen = nullptr;
  std::vector<std::string> log;
  seen = &log;
  PreparationHooks hooks;
  hooks.first = [] { seen->push_back("first"); };
  hooks.loadingDriver = [] { seen->push_back("loading driver"); };
  hooks.driverLoaded = [] { seen->push_back("driver loaded"); };
  hooks.step = [](const char* name) { seen->push_back(name); };
  PrepareSoftwareRenderer(hooks);
  PreferPreparedSize(24, 12);
  ASSERT_TRUE(TakePreparedRenderer(24, 12));
  EXPECT_EQ(log, (std::vector<std::string>{"first", "loading driver", "driver loaded", "driver", "compiled",
                                           "prepared"}));
}

// Without Mesa's software EGL device the software renderer comes from its
// surfaceless platform, beside other threads as on the main one, and the
// environment stays as it was.
TEST_F(PreparedRenderer, WithoutTheSoftwareDeviceTheFallbackServesOrNoneIsPrepared) {
  // Saves the variable before the test, so it can check afterwards that preparation left it
  // unchanged. The placeholder text keeps "unset" apart from any set value.
  const char* before = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  const std::string kept = before ? before : "(unset)";
  EglContext::HideSoftwareDeviceForTests(true);
  // Probes the fallback on this thread first. Preparation must agree with it: a renderer exists
  // exactly when the fallback opens.
  const bool fallback = EglContext::OpenSoftware() != nullptr;
  PrepareSoftwareRenderer();
  auto renderer = TakePreparedRenderer(20, 10);
  EXPECT_EQ(renderer != nullptr, fallback);
  if (renderer) EXPECT_EQ(renderer->Width(), 20);
  const char* after = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  EXPECT_EQ(after ? after : "(unset)", kept);
}

// A device made while the renderer is still being prepared does not wait for
// it: it takes it at its first frame.
TEST_F(PreparedRenderer, ADeviceMadeMeanwhileTakesItAtItsFirstFrame) {
  // Starts preparation without waiting for it, so MakeView makes its device while preparation is
  // still pending.
  PrepareSoftwareRenderer();
  std::string why;
  auto view = rmtest::MakeView(40, 30, &why);
  ASSERT_TRUE(view) << why;
  EXPECT_TRUE(PreparedRendererPending());
  view->scene->AddVisual(rmtest::Quad(*view->d3drm, 10, 50, 0xFF00FF00u));
  std::shared_ptr<Direct3DRMLight> light;
  view->d3drm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 1, 1, 1, light);
  view->scene->AddLight(light);
  // Reading a pixel draws the first frame, which takes the prepared renderer. After that nothing
  // is pending and nothing is left to take.
  EXPECT_EQ(view->Pixel(20, 15) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_FALSE(PreparedRendererPending());
  EXPECT_FALSE(TakePreparedRenderer(40, 30));
}

// A deferred renderer is asked for once, at the first frame; when none can
// be made, drawing fails with a status and the frame stays black.
TEST(DeferredDevice, RendererAskedForOnceAndItsAbsenceFailsSoftly) {
  rmtest::TestWindow window(40, 30);
  std::shared_ptr<DirectDrawClipper> clipper;
  DirectDrawCreateClipper(0, clipper);
  clipper->SetHWnd(0, window.Handle());
  int asked = 0;
  std::shared_ptr<Direct3DRMDevice> device;
  ASSERT_EQ(Direct3DRMDevice::CreateDeferred(
                clipper, "RGB Emulation",
                [&] {
                  ++asked;
                  return std::unique_ptr<GlRenderer>();
                },
                40, 30, device),
            D3DRM_OK);
  // Making the device does not call the factory.
  EXPECT_EQ(asked, 0);
  Direct3DRM d3drm;
  std::shared_ptr<Direct3DRMFrame> scene, camera;
  d3drm.CreateFrame(nullptr, scene);
  d3drm.CreateFrame(scene, camera);
  std::shared_ptr<Direct3DRMViewport> viewport;
  ASSERT_EQ(d3drm.CreateViewport(device, camera, 0, 0, 40, 30, viewport), D3DRM_OK);
  // Both Clear and Render fail with BADDEVICE, yet the factory was asked only once. The failed
  // request is not repeated on the next call.
  EXPECT_EQ(viewport->Clear(D3DRMCLEAR_ALL), D3DRMERR_BADDEVICE);
  EXPECT_EQ(viewport->Render(scene), D3DRMERR_BADDEVICE);
  EXPECT_EQ(asked, 1);
  std::vector<uint32_t> frame;
  device->ReadFrame(frame);
  // Every one of the 40 * 30 pixels reads as zero.
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0u), 40 * 30);
  // Presenting still succeeds and copies the black frame to the window.
  EXPECT_EQ(device->Update(), D3DRM_OK);
  EXPECT_EQ(window.Pixel(20, 15), 0u);
}
