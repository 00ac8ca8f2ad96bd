// Start, resize, destroy and start again; the device choice with injected
// device lists and scripted dialog answers.
#include <filesystem>
#include <fstream>

#include "View3DFixture.h"
#include "controls/services/CLS_Registry.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Paint.h"

namespace kevor::test {
namespace {

// Every test here builds a device, so SetUp skips the whole fixture when no software rasteriser is
// present.
class View3DLifecycle : public View3DTest {
 protected:
  void SetUp() override {
    View3DTest::SetUp();
    if (!HaveSoftwareDevice()) GTEST_SKIP() << "no software rasteriser";
  }
  // True only for a direct child; a null child is never one.
  static bool IsChild(const std::shared_ptr<rm::Direct3DRMFrame>& parent, const std::shared_ptr<rm::Direct3DRMFrame>& child) {
    return child && child->Parent() == parent;
  }
  // Reads D3DDevice under the current user's product key. The default of -99 tells "never written"
  // apart from a stored 0 or 1.
  int32_t StoredDevice() {
    CLS_Registry reg;
    reg.ClassKey(CLS_Registry::HKEY_CURRENT_USER);
    reg.SectionKey("Software\\KEVOR\\3D Zimmerix");
    reg.ValueKey("D3DDevice");
    reg.Default(Variant(int32_t(-99)));
    return reg.Value().toI4();
  }
  // Answers the device dialog: checks the preselection, picks an option.
  void AnswerDevice(bool expectHardware, bool pickHardware, std::function<void()> meanwhile = nullptr) {
    // The handler runs when the device dialog shows. Option1[0] is the hardware choice and
    // Option1[1] the software one. The meanwhile step runs while the dialog is still open and
    // before any option is set, and Hide closes the dialog.
    answer<frmDevice>([=](frmDevice& f) {
      EXPECT_EQ(f.Option1[0]->Value(), expectHardware);
      if (meanwhile) meanwhile();
      f.Option1[pickHardware ? 0 : 1]->SetValue(true);
      f.Hide();
    });
  }
};

// One Start at 160 x 120 pixels must yield the retained-mode object, a device and viewport of that
// size with the lens defaults, and the frame tree with two lights in LightFrame plus a separate
// custom ambient light.
TEST_F(View3DLifecycle, StartBuildsTheFrameTreeLightsDeviceAndViewport) {
  Place(160, 120);
  Call(ids::Start);
  auto& r = R();
  ASSERT_TRUE(r.D3DRM && r.RMDevice && r.RMViewport && r.DDClipper);
  EXPECT_EQ(r.RMDevice->GetWidth(), 160u);
  EXPECT_EQ(r.RMDevice->GetHeight(), 120u);
  EXPECT_EQ(r.DeviceWidth, 160);
  EXPECT_EQ(r.DeviceHeight, 120);
  EXPECT_FLOAT_EQ(r.RMViewport->GetField(), 0.7f);
  EXPECT_FLOAT_EQ(r.RMViewport->GetFront(), 0.6f);
  EXPECT_FLOAT_EQ(r.RMViewport->GetBack(), 64000.0f);
  EXPECT_EQ(r.RMDevice->GetQuality(), 138u);
  EXPECT_EQ(r.RMDevice->GetRenderMode(), 3u);

  // SceneFrame is the root; the camera side hangs under CameraPivotFrame and the model side under
  // WorldFrame.
  EXPECT_EQ(r.SceneFrame->Parent(), nullptr);
  EXPECT_TRUE(IsChild(r.SceneFrame, r.CameraPivotFrame));
  EXPECT_TRUE(IsChild(r.SceneFrame, r.WorldFrame));
  EXPECT_TRUE(IsChild(r.CameraPivotFrame, r.CameraFrame));
  EXPECT_TRUE(IsChild(r.CameraFrame, r.TargetFrame));
  EXPECT_TRUE(IsChild(r.CameraFrame, r.BackdropFrame));
  EXPECT_TRUE(IsChild(r.WorldFrame, r.ContentFrame));
  EXPECT_TRUE(IsChild(r.WorldFrame, r.LightFrame));
  rm::D3DVECTOR target;
  r.TargetFrame->GetPosition(r.CameraFrame, target);
  // The target sits 500 units straight ahead along the camera's z axis.
  EXPECT_EQ(target, (rm::D3DVECTOR{0, 0, 500}));
  ASSERT_EQ(r.LightFrame->Lights().size(), 2u);
  EXPECT_EQ(r.LightFrame->Lights()[0], r.AmbientLight);
  EXPECT_EQ(r.LightFrame->Lights()[1], r.SunLight);
  ASSERT_TRUE(r.CustomAmbientLight);
  EXPECT_EQ(r.SceneFrame->GetSceneBackground() & 0xFFFFFF, 0x4040A0u) << "BackColor &H00A04040, red in the low byte";
  EXPECT_EQ(r.SceneFrame->GetZbufferMode(), rm::D3DRMZBUFFER_ENABLE);
}

// A second Start keeps the device but swaps in a fresh content frame, and it empties the camera
// and object tables down to one slot.
TEST_F(View3DLifecycle, ResetKeepsTheTreeAndEmptiesTablesAndContent) {
  Place();
  Call(ids::Start);
  auto& r = R();
  const auto device = r.RMDevice;
  const auto content = r.ContentFrame;
  Call(ids::CameraPositionAdd, {Variant(1.0f), Variant(2.0f), Variant(3.0f), Variant(0.5f), Variant(int32_t(0)),
                                Variant(int32_t(0)), Variant("Eingang")});
  // The tables are filled by hand with Grow(2), so a size of 1 afterwards shows that they shrank
  // and were not just cleared.
  r.PlacedObjectCount = 1;
  r.PlacedObjects.Grow(2);
  r.Dirty = true;
  const std::string work = control->WorkDir().Path();
  // Four of these files must be removed by the reset; only keep.jpg is expected to survive.
  for (const char* name : {"1.~", "2.~", "a.BMP", "m.x", "keep.jpg"})
    std::ofstream(control->WorkDir().LinuxPath() / name) << "x";

  Call(ids::Start);  // a second start: the enumeration is kept, the scene reset
  EXPECT_EQ(r.RMDevice, device);
  EXPECT_NE(r.ContentFrame, content);
  EXPECT_EQ(r.ContentFrame->Parent(), r.WorldFrame);
  // The old content frame is detached from the tree, not just replaced in R().
  EXPECT_EQ(content->Parent(), nullptr);
  EXPECT_EQ(r.CameraPositionCount, 0);
  EXPECT_EQ(r.CameraPositions.Size(), 1);
  EXPECT_EQ(r.PlacedObjectCount, 0);
  EXPECT_EQ(r.PlacedObjects.Size(), 1);
  EXPECT_FALSE(Get(ids::Dirty).toBool());
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(control->WorkDir().LinuxPath()))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"keep.jpg"});
  EXPECT_EQ(control->WorkDir().Path(), work) << "one folder for the life of the control";
}

// The working folder exists after Start, is open to its owner only, and is named with the KV3DTMP
// prefix.
TEST_F(View3DLifecycle, WorkingFolderIsPrivateAndGoesWithTheControl) {
  Place();
  Call(ids::Start);
  const auto folder = control->WorkDir().LinuxPath();
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  EXPECT_EQ(folder.filename().string().rfind("KV3DTMP", 0), 0u);
  // A second control gets a folder of its own.
  auto other = std::make_shared<KEVOR_3D>();
  EXPECT_NE(other->WorkDir().Path(), control->WorkDir().Path());
  form->Remove(*ext);
  // Both the extender and the control are released before the folder is checked as gone.
  ext.reset();
  control.reset();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// Move takes twips, 15 per pixel. 160 * 15 by 120 * 15 is the current size and keeps the device,
// while 200 x 300 pixels must build a new one.
TEST_F(View3DLifecycle, ResizeMakesANewDeviceOnlyForANewSize) {
  Place(160, 120);
  Call(ids::Start);
  auto& r = R();
  const auto device = r.RMDevice;
  ext->Move(0, 0, 160 * 15, 120 * 15);
  EXPECT_EQ(r.RMDevice, device) << "same size: only the child layout changes";
  ext->Move(0, 0, 200 * 15, 300 * 15);
  ASSERT_TRUE(r.RMDevice);
  EXPECT_NE(r.RMDevice, device);
  EXPECT_EQ(r.RMDevice->GetWidth(), 200u);
  EXPECT_EQ(r.RMViewport->GetHeight(), 300u);
  EXPECT_EQ(r.DeviceHeight, 300);
  // Panel1 is placed 14 pixels shorter than the 300-pixel view: 286.
  EXPECT_EQ(control->KameraList->Height(), 250) << "lists are limited to 250 pixels";
  EXPECT_EQ(control->Panel1->Height(), 300 - 14);
}

// Before any project, a paint (the view shown again after the portal, or
// behind a message box) shows the view's background, never a blank black device.
TEST_F(View3DLifecycle, APaintBeforeAnyProjectShowsTheBackground) {
  // Hiding and showing again forces a repaint with no project. The centre and a lower-left pixel
  // must both show the background colour.
  Place(160, 120);
  Call(ids::Start);
  ext->SetVisible(false);
  win::DoEvents();
  ext->SetVisible(true);
  win::UpdateWindow(control->hWnd());
  win::DoEvents();
  EXPECT_EQ(Pixel(80, 40), 0x4040A0u);
  EXPECT_EQ(Pixel(10, 100), 0x4040A0u);
}

// Destroy drops every renderer object and deletes the working files. Render and Refresh afterwards
// must do nothing, and a new Start rebuilds the whole tree.
TEST_F(View3DLifecycle, DestroyReleasesAndAStartAfterwardsBuildsAgain) {
  Place();
  Call(ids::Start);
  std::ofstream(control->WorkDir().LinuxPath() / "BX_TOP1.BMP") << "x";
  Call(ids::Destroy);
  auto& r = R();
  EXPECT_FALSE(r.D3DRM || r.RMDevice || r.RMViewport || r.SceneFrame || r.CameraFrame || r.WorldFrame);
  EXPECT_FALSE(std::filesystem::exists(control->WorkDir().LinuxPath() / "BX_TOP1.BMP"));
  Call(ids::Render);   // nothing to render, nothing happens
  Call(ids::Refresh);
  Call(ids::Start);
  ASSERT_TRUE(r.D3DRM) << "the retained-mode object is made again";
  EXPECT_TRUE(r.RMDevice && r.RMViewport && r.SceneFrame && r.ContentFrame);
  EXPECT_EQ(r.ContentFrame->Parent(), r.WorldFrame);
}

// One hardware and one software device are injected, so the dialog is shown. The registry keeps 1
// for software and 0 for hardware.
TEST_F(View3DLifecycle, BothKindsAskWithTheStoredChoiceOnEveryDeviceCreation) {
  UseDevices({"Direct3D HAL", "RGB Emulation"});
  Place(160, 120);
  AnswerDevice(true, false);  // nothing stored: hardware preselected; the user picks software
  Call(ids::Start);
  const auto& d = view3d::Devices();
  EXPECT_EQ(d.DeviceCount, 2);
  EXPECT_TRUE(d.HALPresent && d.RGBPresent);
  EXPECT_EQ(d.ChosenDevice, d.RGBIndex);
  EXPECT_EQ(StoredDevice(), 1);
  ASSERT_TRUE(R().RMDevice);
  EXPECT_EQ(R().RMDevice->GetDeviceName(), "RGB Emulation");

  // Resizing to 170 pixels wide makes a new device, which asks again with software preselected.
  AnswerDevice(false, true);  // a resize asks again, with the stored software choice preselected
  ext->Move(0, 0, 170 * 15, 120 * 15);
  EXPECT_EQ(StoredDevice(), 0);
  EXPECT_EQ(view3d::Devices().ChosenDevice, view3d::Devices().HALIndex);
}

// While the dialog is open, a resize, Refresh, Render and Start must none of them create a device.
// The single device is then made at the 180-pixel width set during the dialog.
TEST_F(View3DLifecycle, ResizeOrRepaintDuringTheDialogMakesNoSecondDevice) {
  UseDevices({"Direct3D HAL", "RGB Emulation"});
  Place(160, 120);
  AnswerDevice(true, true, [&] {
    ext->Move(0, 0, 180 * 15, 130 * 15);
    Call(ids::Refresh);
    Call(ids::Render);
    Call(ids::Start);
    EXPECT_FALSE(R().RMDevice) << "no device while the user chooses";
  });
  Call(ids::Start);
  ASSERT_TRUE(R().RMDevice);
  EXPECT_EQ(R().RMDevice->GetWidth(), 180u) << "made once, after the dialog, at the size of that moment";
}

// Eight software devices are offered. Only the first six are kept, and with no hardware device
// there is no dialog and no registry read or write.
TEST_F(View3DLifecycle, OneKindOnlyAsksNothingAndAtMostSixDevicesAreKept) {
  UseDevices({"RGB 1", "RGB 2", "RGB 3", "RGB 4", "RGB 5", "RGB 6", "RGB 7", "RGB 8"});
  Place();
  Call(ids::Start);  // an unexpected dialog would fail the test
  const auto& d = view3d::Devices();
  EXPECT_EQ(d.DeviceCount, 6);
  EXPECT_EQ(d.DeviceInfo[5].Name, "RGB 6");
  EXPECT_FALSE(d.HALPresent);
  EXPECT_EQ(d.ChosenDevice, 0) << "UseHAL true: no RGB device is chosen over index 0";
  EXPECT_EQ(StoredDevice(), -99) << "no registry access";
  EXPECT_TRUE(R().RMDevice);
}

// Each listed colour depth maps to a single flag, one bit lower per step; 15 and 0 have no flag
// and give 0.
TEST(View3DDevices, BitDepthFlags) {
  const std::pair<int32_t, uint32_t> table[] = {{1, 0x4000}, {2, 0x2000}, {4, 0x1000}, {8, 0x800}, {16, 0x400},
                                                {24, 0x200}, {32, 0x100}, {15, 0},     {0, 0}};
  for (const auto& [bits, flag] : table) EXPECT_EQ(view3d::BitDepthFlag(bits), flag) << bits;
}

}  // namespace
}  // namespace kevor::test
