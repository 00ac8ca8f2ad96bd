// The 3D control as its host places it: on a loaded form, reached through
// its extender by dispatch identifier or name, on a fresh window system, a
// private user folder and the software rasteriser, with scripted answers to
// modal dialogs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/services/tests/DialogFixture.h"
#include "controls/view3d/DeviceList.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/frmDevice.h"
#include "platform/fs/Folders.h"
#include "platform/rm/DeviceCatalog.h"
#include "platform/rm/EglContext.h"
#include "platform/win/Input.h"

namespace kevor::test {

using automation::Variant;
namespace ids = View3DIds;

// A box of side 2 x half around the origin with faces of one colour, front
// faces outwards.
std::shared_ptr<rm::Direct3DRMMeshBuilder> Box(rm::Direct3DRM& d3drm, float half, rm::D3DCOLOR colour);
// A frame holding one box (a model for LoadFrame).
std::shared_ptr<rm::Direct3DRMFrame> BoxFrame(rm::Direct3DRM& d3drm, float half, rm::D3DCOLOR colour);

class View3DTest : public DialogTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Places the control at w x h pixels; a bag gives saved properties.
  KEVOR_3D& Place(int w = 160, int h = 120, const automation::PropertyBag* bag = nullptr);
  // The device list the enumeration will see (software openers underneath).
  static void UseDevices(const std::vector<std::string>& names);
  // Skips the test when no software device can be opened here.
  bool HaveSoftwareDevice();

  KEVOR_3DRecord& R() { return control->Record(); }
  Variant Call(automation::DispId id, std::vector<Variant> args = {}) { return ext->callId(id, std::move(args)); }
  Variant Get(automation::DispId id) { return ext->getId(id); }
  void Put(automation::DispId id, Variant v) { ext->putId(id, std::move(v)); }
  // One pixel of the control's surface as 0x00RRGGBB.
  uint32_t Pixel(int x, int y);
  // Real mouse input at client pixels of the control; each runs the loop once.
  void MouseTo(int x, int y);
  void MousePress(int x, int y, win::MouseButton b = win::MouseButton::Left);
  void MouseRelease(int x, int y, win::MouseButton b = win::MouseButton::Left);

  std::unique_ptr<winfs::ScopedUserBase> base;
  std::shared_ptr<forms::Form> form;
  forms::ExtenderRef ext;
  std::shared_ptr<KEVOR_3D> control;
};

}  // namespace kevor::test
