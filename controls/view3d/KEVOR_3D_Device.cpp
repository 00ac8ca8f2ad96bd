// Device enumeration, the frame tree and lights, device and viewport on the
// control window, scene resets and rendering.
#include <cctype>

#include "controls/services/CLS_Registry.h"
#include "controls/services/cDIBSection.h"
#include "controls/view3d/DeviceList.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/WidgetSupport.h"
#include "controls/widgets/frmDevice.h"
#include "platform/gdi/Gdi.h"
#include "platform/rm/DeviceCatalog.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Paint.h"

namespace kevor {

using automation::Variant;
using widgets::Try;

namespace view3d {

// One enumeration per process, shared by every control through this function-local static.
DeviceEnumeration& Devices() {
  static DeviceEnumeration devices;
  return devices;
}

// Replaces the shared list with a default-constructed one, dropping all stored devices and
// choices.
void ResetDeviceEnumeration() { Devices() = DeviceEnumeration{}; }

// Maps bits per pixel to the render-depth flag tested against a device's dwDeviceRenderBitDepth.
// Depths not listed give 0, so no device matches them.
uint32_t BitDepthFlag(int32_t bits) {
  switch (bits) {
    case 1: return 0x4000;
    case 2: return 0x2000;
    case 4: return 0x1000;
    case 8: return 0x800;
    case 16: return 0x400;
    case 24: return 0x200;
    case 32: return 0x100;
    default: return 0;
  }
}

}  // namespace view3d

namespace {

constexpr const char* kRegistryKey = "Software\\KEVOR\\3D Zimmerix";
constexpr int32_t kBitsPixel = 12;

int32_t EnumDeviceCallback(const rm::GUID& guid, const std::string& name, const rm::D3DDEVICEDESC& hardware,
                           const rm::D3DDEVICEDESC& emulation) {
  auto& d = view3d::Devices();
  // At most six devices are kept; once six are stored, the enumeration is cancelled.
  if (d.DeviceCount >= 6) return rm::D3DENUMRET_CANCEL;
  // The hardware description is used when it names a colour model, otherwise the emulation one.
  const rm::D3DDEVICEDESC& desc = hardware.dcmColorModel != rm::D3DCOLOR_NONE ? hardware : emulation;
  // A device is stored only if it can render at the display's depth; e.g. a 16-bit display needs
  // flag 0x400 in the device's render depths.
  if ((desc.dwDeviceRenderBitDepth & view3d::BitDepthFlag(d.DisplayBits)) != 0) {
    auto& entry = d.DeviceInfo[static_cast<size_t>(d.DeviceCount)];
    entry.Guid = guid;
    size_t end = 0;
    while (end < name.size() && end < 255 && static_cast<unsigned char>(name[end]) >= 32) ++end;
    entry.Name = name.substr(0, end);
    ++d.DeviceCount;
  }
  return rm::D3DENUMRET_OK;
}

// The registry value of the stored device choice.
CLS_Registry DeviceSetting() {
  // Value D3DDevice under kRegistryKey in HKEY_CURRENT_USER; ChooseDeviceWithDialog reads 0 as
  // hardware and writes 1 for software.
  CLS_Registry reg;
  reg.ClassKey(CLS_Registry::HKEY_CURRENT_USER);
  reg.SectionKey(kRegistryKey);
  reg.ValueKey("D3DDevice");
  reg.ValueType(4);
  return reg;
}

// Red is in the low byte, then green, then blue, and each is scaled to 0..1. For example,
// 0x00FF8000 gives r 0, g about 0.502 and b 1.
void ColourToRgb(uint32_t ole, float& r, float& g, float& b) {
  r = static_cast<float>(ole & 0xFF) / 255.0f;
  g = static_cast<float>((ole >> 8) & 0xFF) / 255.0f;
  b = static_cast<float>((ole >> 16) & 0xFF) / 255.0f;
}

}  // namespace

// ---------------------------------------------------------------- enumeration

void KEVOR_3D::Start() {
  // ResetScene builds the frame tree and device when none exist, so the enumeration has to run
  // before it to supply the device list.
  EnumerateDevices();
  ResetScene();
}

void KEVOR_3D::EnumerateDevices() {
  auto& d = view3d::Devices();
  // The device list is kept once per process; a control that has no
  // retained-mode object of its own (a second control, or one started again
  // after Destroy) still gets one.
  if (d.DeviceCount != 0) {
    if (!D3DRM) rm::Direct3DRMCreate(D3DRM);
    return;
  }
  Try([&] {
    const win32::HDC dc = win::GetDC(hWnd());
    d.DisplayBits = gdi::GetDeviceCaps(dc, kBitsPixel);
    win::ReleaseDC(hWnd(), dc);
  });
  // DirectDraw and Direct3D are created only for the enumeration and released at the end; the
  // retained-mode object is kept.
  rm::DirectDrawCreate(nullptr, DDraw);
  if (DDraw) DDraw->QueryDirect3D(D3D);
  rm::Direct3DRMCreate(D3DRM);
  if (D3D)
    D3D->EnumDevices([](const rm::GUID& guid, const std::string&, const std::string& name,
                        const rm::D3DDEVICEDESC& hw, const rm::D3DDEVICEDESC& em) {
      return EnumDeviceCallback(guid, name, hw, em);
    });
  d.ChosenDevice = 0;
  // Later matches overwrite earlier ones, so the last HAL and the last RGB device win. UseHAL
  // decides which of them is chosen; device 0 stays chosen when neither name is found.
  for (int32_t i = 0; i < d.DeviceCount; ++i) {
    const std::string name = text::AsciiUpper(d.DeviceInfo[static_cast<size_t>(i)].Name);
    if (name.find("HAL") != std::string::npos) {
      d.HALPresent = true;
      d.HALIndex = i;
      if (UseHAL) d.ChosenDevice = i;
    }
    if (name.find("RGB") != std::string::npos) {
      d.RGBPresent = true;
      d.RGBIndex = i;
      if (!UseHAL) d.ChosenDevice = i;
    }
  }
  RMDevice.reset();
  DDClipper.reset();
  D3D.reset();
  DDraw.reset();
}

// ---------------------------------------------------------------- scene

void KEVOR_3D::ResetScene() {
  if (deviceDialogOpen_) return;  // reached from inside the device dialog's message loop
  Dirty = false;
  MeshOverrides.Reset();
  MeshOverrideCount = 0;
  CameraPositions.Reset();
  CameraPositionCount = 0;
  Try([&] { KameraList->call("Clear"); });
  Floors.Reset();
  FloorCount = 0;
  Try([&] { PrivateChangeEtage(0); });
  Rooms.Reset();
  RoomCount = 0;
  Try([&] { RaumList->call("Clear"); });
  FurnishingGroups.Reset();
  FurnishingGroupCount = 0;
  FurnishingNotLoaded = false;
  KeptFurnishing.clear();
  PlacedObjects.Reset();
  PlacedObjectCount = 0;
  work_.Clean();
  UnloadFloorMenuItems();
  // Without a device or scene frame, the whole tree is built, which also creates the device.
  // Otherwise only ContentFrame is replaced, so camera, lights and backdrop stay.
  if (!RMDevice || !SceneFrame) {
    BuildSceneTree();
    return;
  }
  if (WorldFrame && ContentFrame) WorldFrame->DeleteChild(ContentFrame);
  ContentFrame.reset();
  if (D3DRM) D3DRM->CreateFrame(WorldFrame, ContentFrame);
}

// Keeps the first floor menu entry and removes every entry after it.
void KEVOR_3D::UnloadFloorMenuItems() {
  while (MainEtage.Items().size() > 1) MainEtage.RemoveItem(MainEtage.Items().size() - 1);
}

// Scene holds World (content, backdrop, lights) and the camera chain Pivot, Camera, Target; Target
// sits 500 units ahead of the camera on z.
void KEVOR_3D::BuildSceneTree() {
  if (!D3DRM) return;
  D3DRM->CreateFrame(nullptr, SceneFrame);
  if (SceneFrame) {
    ApplyBackColor();
    SceneFrame->SetZbufferMode(rm::D3DRMZBUFFER_ENABLE);
    SceneFrame->SetSortMode(rm::D3DRMSORT_FRONTTOBACK);
  }
  D3DRM->CreateFrame(SceneFrame, WorldFrame);
  D3DRM->CreateFrame(SceneFrame, CameraPivotFrame);
  D3DRM->CreateFrame(CameraPivotFrame, CameraFrame);
  D3DRM->CreateFrame(CameraFrame, TargetFrame);
  if (TargetFrame) TargetFrame->SetPosition(CameraFrame, 0, 0, 500);
  D3DRM->CreateFrame(WorldFrame, ContentFrame);
  CreateBackdrop();
  D3DRM->CreateFrame(WorldFrame, LightFrame);
  // Fixed ambient and directional lights go on LightFrame; CustomAmbientLight is built from
  // LightAmbient but not attached here.
  D3DRM->CreateLightRGB(rm::D3DRMLIGHT_AMBIENT, 0.7f, 0.7f, 0.7f, AmbientLight);
  if (LightFrame && AmbientLight) LightFrame->AddLight(AmbientLight);
  D3DRM->CreateLightRGB(rm::D3DRMLIGHT_DIRECTIONAL, 0.9f, 0.9f, 0.9f, SunLight);
  if (LightFrame && SunLight) LightFrame->AddLight(SunLight);
  float r, g, b;
  ColourToRgb(static_cast<uint32_t>(LightAmbient), r, g, b);
  D3DRM->CreateLightRGB(rm::D3DRMLIGHT_AMBIENT, r, g, b, CustomAmbientLight);
  // CreateDeviceAndViewport sets colours and shades again, to 256 and 128, whenever it gets past
  // its first check.
  D3DRM->SetDefaultTextureColors(64);
  D3DRM->SetDefaultTextureShades(256);
  CreateDeviceAndViewport();
  PlaceSunLight();
}

bool KEVOR_3D::ChooseDeviceWithDialog() {
  CLS_Registry reg = DeviceSetting();
  Try([&] {
    if (!reg.KeyExists()) reg.CreateKey();
  });
  // If reading the value does not set it, stored stays 0 and hardware is preselected.
  int32_t stored = 0;
  Try([&] { stored = reg.Value().toI4(); });
  SetUseHAL(stored == 0);
  bool hardware = UseHAL;
  // Set while the dialog runs, so ResetScene and CreateDeviceAndViewport reached through its
  // message loop return at once.
  deviceDialogOpen_ = true;
  Try([&] {
    auto dialog = std::make_shared<frmDevice>();
    dialog->Load();
    dialog->Option1[UseHAL ? 0 : 1]->SetValue(true);
    dialog->Show(1);
    win::DoEvents();
    hardware = dialog->Option1[0]->Value();
    dialog->Unload();
  });
  deviceDialogOpen_ = false;
  // The choice is written back: 0 for hardware, 1 for software.
  Try([&] { reg.Value(Variant(int32_t(hardware ? 0 : 1))); });
  return hardware;
}

void KEVOR_3D::CreateDeviceAndViewport() {
  if (!CameraFrame || deviceDialogOpen_) return;
  RMViewport.reset();
  DDClipper.reset();
  RMDevice.reset();
  auto& d = view3d::Devices();
  // The dialog is shown only when both a HAL and an RGB device exist; otherwise the enumeration's
  // choice stands.
  if (d.HALPresent && d.RGBPresent) d.ChosenDevice = ChooseDeviceWithDialog() ? d.HALIndex : d.RGBIndex;
  if (rm::SUCCEEDED(rm::DirectDrawCreateClipper(0, DDClipper)) && DDClipper) DDClipper->SetHWnd(0, hWnd());
  if (!D3DRM) return;
  D3DRM->SetDefaultTextureColors(256);
  D3DRM->SetDefaultTextureShades(128);
  const auto width = text::CheckedToI4(ScaleWidth()), height = text::CheckedToI4(ScaleHeight());
  // A zero size or a failed conversion returns with no device or viewport, leaving only the
  // clipper.
  if (!width || !height) return;
  // A chosen index outside the six slots gives an empty GUID.
  const rm::GUID guid = d.ChosenDevice >= 0 && d.ChosenDevice < 6 ? d.DeviceInfo[static_cast<size_t>(d.ChosenDevice)].Guid
                                                                  : rm::GUID{};
  if (DDClipper) D3DRM->CreateDeviceFromClipper(DDClipper, &guid, *width, *height, RMDevice);
  if (RMDevice) D3DRM->CreateViewport(RMDevice, CameraFrame, 0, 0, *width, *height, RMViewport);
  if (RMDevice) {
    RMDevice->SetDither(true);
    RMDevice->SetTextureQuality(rm::D3DRMTEXTURE_MIPLINEAR);
    RMDevice->SetQuality(138);
    RMDevice->SetRenderMode(3);
    RMDevice->SetShades(128);
    RMDevice->SetRenderState(161, 0xFFFFFFFFu, 0);
  }
  DeviceWidth = *width;
  DeviceHeight = *height;
  // Stays false until RenderView has drawn on the new device.
  framed_ = false;
  ApplyLens();
}

void KEVOR_3D::ApplyLens() {
  if (!RMViewport) return;
  RMViewport->SetField(LensField);
  RMViewport->SetFront(LensFront);
  RMViewport->SetBack(LensBack);
}

// Clears the colour and depth buffers, renders from the scene frame, marks framed_ and repaints
// the control.
void KEVOR_3D::RenderView() {
  if (!RMViewport) return;
  RMViewport->Clear(rm::D3DRMCLEAR_TARGET | rm::D3DRMCLEAR_ZBUFFER);
  if (SceneFrame) RMViewport->Render(SceneFrame);
  framed_ = true;
  RepaintView();
}

// Drops the control's references, with the device and clipper before the retained-mode object.
void KEVOR_3D::ReleaseScene() {
  CameraFrame.reset();
  LightFrame.reset();
  CustomAmbientLight.reset();
  WorldFrame.reset();
  BackdropFrame.reset();
  SceneFrame.reset();
  RMViewport.reset();
  RMDevice.reset();
  DDClipper.reset();
  D3DRM.reset();
}

}  // namespace kevor
