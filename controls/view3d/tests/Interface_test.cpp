// The control's interface as the host reaches it: the member table by id and
// name, defaults, property ranges and the property bag.
#include <cmath>
#include <limits>

#include "View3DFixture.h"
#include "controls/panels/FramedList.h"
#include "controls/panels/KVTomPanel.h"
#include "controls/services/Mod_Global.h"
#include "controls/widgets/KVPanel.h"

namespace kevor::test {
namespace {

using View3DInterface = View3DTest;

// Each entry pairs a dispatch id with the name a host would ask for. The lookup is checked on the
// bare control and again through its extender, so a name that resolves in only one of the two
// fails with that name in the message.
TEST_F(View3DInterface, EveryMemberAnswersByIdAndByName) {
  Place();
  const struct {
    automation::DispId id;
    const char* name;
  } members[] = {
      {ids::WalkStep, "WalkStep"}, {ids::UseMapTransparent, "UseMapTransparent"}, {ids::UseMap, "UseMap"},
      {ids::UseLandscape, "UseLandscape"}, {ids::LensBack, "LensBack"}, {ids::LensField, "LensField"},
      {ids::MoveMode, "MoveMode"}, {ids::UseHAL, "UseHAL"}, {ids::BorderStyle, "BorderStyle"},
      {ids::BackColor, "BackColor"}, {ids::LightAngle, "LightAngle"}, {ids::LightAmbient, "LightAmbient"},
      {ids::Dirty, "Dirty"}, {ids::AppPath, "AppPath"}, {ids::ShowPanorama, "ShowPanorama"},
      {ids::SetLanguage, "SetLanguage"}, {ids::AskForSaving, "AskForSaving"},
      {ids::CameraPositionClear, "CameraPositionClear"}, {ids::CameraPositionAdd, "CameraPositionAdd"},
      {ids::CameraPositionSelect, "CameraPositionSelect"}, {ids::PrivateDrawCamera, "PrivateDrawCamera"},
      {ids::hWnd, "hWnd"}, {ids::LoadURL, "LoadURL"}, {ids::PrivateChangeEtage, "PrivateChangeEtage"},
      {ids::Destroy, "Destroy"}, {ids::PickedMeshGetInfo, "PickedMeshGetInfo"},
      {ids::PickedMeshGetMaterial, "PickedMeshGetMaterial"}, {ids::PickedMeshGetMeshBuilder, "PickedMeshGetMeshBuilder"},
      {ids::PickedMeshSetMaterial, "PickedMeshSetMaterial"}, {ids::PrivateCreateMouse, "PrivateCreateMouse"},
      {ids::LoadFile, "LoadFile"}, {ids::LoadFrame, "LoadFrame"}, {ids::Refresh, "Refresh"}, {ids::Render, "Render"},
      {ids::RenderAbort, "RenderAbort"}, {ids::ResetCamera, "ResetCamera"}, {ids::SaveAsPicture, "SaveAsPicture"},
      {ids::SaveAsFile, "SaveAsFile"}, {ids::ShowEditLightAngle, "ShowEditLightAngle"},
      {ids::ShowEditLightPower, "ShowEditLightPower"}, {ids::ShowEditCamera, "ShowEditCamera"},
      {ids::ShowEditRoom, "ShowEditRoom"}, {ids::ShowEditTransparency, "ShowEditTransparency"},
      {ids::ShowEditColor, "ShowEditColor"}, {ids::ShowEditLightColor, "ShowEditLightColor"},
      {ids::ShowEditLensField, "ShowEditLensField"}, {ids::ShowInsertTextur, "ShowInsertTextur"},
      {ids::ShowInsertObject, "ShowInsertObject"}, {ids::ShowMessage, "ShowMessage"},
      {ids::ShowRenderer, "ShowRenderer"}, {ids::UpdateTextures, "UpdateTextures"},
      {ids::UpdateObjects, "UpdateObjects"}, {ids::Start, "Start"},
      {ids::PrivateCheckPanorama, "PrivateCheckPanorama"}, {ids::DownloadFile, "DownloadFile"},
  };
  // Every member must map to the same id by both routes; the streamed name tells which entry
  // failed.
  for (const auto& m : members) {
    EXPECT_EQ(control->idOfName(m.name), m.id) << m.name;
    EXPECT_EQ(ext->idOfName(m.name), m.id) << m.name << " through the extender";
  }
  // Besides the member table, the type info carries exactly four events, two of them checked by
  // number, and the ProgID the host registers the control under.
  const auto& events = control->typeInfo().events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(control->typeInfo().findEvent("OnFileLoad")->number, 1);
  EXPECT_EQ(control->typeInfo().findEvent("OnSwitchToPanorama")->number, 4);
  EXPECT_EQ(control->typeInfo().progId(), "KEVOR_3DZMX.KEVOR_3D");
  // A freshly placed control reports no unsaved changes.
  EXPECT_EQ(Get(ids::Dirty).toBool(), false);
  // hWnd is reached with Call, not Get, and its result is compared with the window handle narrowed
  // to 32 bits.
  EXPECT_EQ(Call(ids::hWnd).toI4(), static_cast<int32_t>(control->hWnd()));
}

// Defaults of a new control first, then a save through the extender and a reload from that bag.
// Last comes a hand-made bag with values the loader must refuse.
TEST_F(View3DInterface, NewControlDefaultsAndBagRoundTrip) {
  Place();
  EXPECT_TRUE(Get(ids::UseHAL).toBool());
  EXPECT_EQ(Get(ids::MoveMode).toI4(), 0);
  EXPECT_FLOAT_EQ(Get(ids::LensField).toR4(), 0.7f);
  EXPECT_FLOAT_EQ(Get(ids::LensBack).toR4(), 64000.0f);
  EXPECT_EQ(Get(ids::WalkStep).toI4(), 1);
  EXPECT_EQ(Get(ids::LightAmbient).toI4(), 14737632);
  EXPECT_EQ(Get(ids::BackColor).toI4(), 0x00A04040);  // the design-time colour, not the bag default
  // LensFront has no entry in the member table, so it is read from the renderer state through R().
  EXPECT_FLOAT_EQ(R().LensFront, 0.6f);

  // Everything at its default: nothing but the differing surface colour is stored.
  automation::PropertyBag bag = ext->SaveProperties();
  EXPECT_EQ(bag.keys(), std::vector<std::string>{"BackColor"});

  // WalkStep is put as a float and later read back as a whole number, 3.0 giving 3.
  Put(ids::MoveMode, Variant(int32_t(1)));
  Put(ids::LensField, Variant(0.5f));
  Put(ids::WalkStep, Variant(3.0f));
  Put(ids::LightAngle, Variant(int32_t(90)));
  Put(ids::UseLandscape, Variant(int32_t(2)));
  Put(ids::UseMap, Variant(int32_t(1)));
  Put(ids::UseMapTransparent, Variant::boolean(true));
  Put(ids::UseHAL, Variant::boolean(false));
  // These four members are stored under bag keys that differ from their member names, so the keys
  // are checked by their stored spelling.
  bag = ext->SaveProperties();
  EXPECT_TRUE(bag.contains("Schrittweite"));
  EXPECT_TRUE(bag.contains("LightPosition"));
  EXPECT_TRUE(bag.contains("ShowWMF"));
  EXPECT_TRUE(bag.contains("WMFTransparent"));

  // A saved control comes back with the same values; "UseLandScape" is read under its odd key.
  form->Remove(*ext);
  Place(160, 120, &bag);
  EXPECT_EQ(Get(ids::MoveMode).toI4(), 1);
  EXPECT_FLOAT_EQ(Get(ids::LensField).toR4(), 0.5f);
  EXPECT_EQ(Get(ids::WalkStep).toI4(), 3);
  EXPECT_EQ(Get(ids::LightAngle).toI4(), 90);
  EXPECT_EQ(Get(ids::UseLandscape).toI4(), 2);
  EXPECT_EQ(Get(ids::UseMap).toI4(), 1);
  EXPECT_TRUE(Get(ids::UseMapTransparent).toBool());
  EXPECT_FALSE(Get(ids::UseHAL).toBool());

  // A bag written by hand with the key spelled "UseLandScape", NaN for LensFront and infinity for
  // LensField. Both non-finite values must leave the defaults 0.6 and 0.7 in place.
  automation::PropertyBag odd;
  odd.WriteProperty("UseLandScape", Variant(int32_t(1)));
  odd.WriteProperty("LensFront", Variant(std::numeric_limits<float>::quiet_NaN()));
  odd.WriteProperty("LensField", Variant(std::numeric_limits<float>::infinity()));
  form->Remove(*ext);
  Place(160, 120, &odd);
  EXPECT_EQ(Get(ids::UseLandscape).toI4(), 1);
  EXPECT_FLOAT_EQ(R().LensFront, 0.6f) << "a value that is no finite number keeps the default";
  EXPECT_FLOAT_EQ(R().LensField, 0.7f);
  EXPECT_EQ(Get(ids::BackColor).toI4(), static_cast<int32_t>(0x8000000F)) << "bag default of a saved control";
}

// Each case puts one value and compares the read-back as a double. An accepted value must come
// back unchanged, and a rejected one must leave the previous value. The pairs pin the edges:
// LensField 0.1 to 1.0, LensBack up to 100000 but not 0, LightAngle -160 to 360, WalkStep not
// negative, and NaN refused.
TEST_F(View3DInterface, OutOfRangePutsLeaveTheValue) {
  Place();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    automation::DispId id;
    Variant value;
    bool accepted;
  } cases[] = {
      {ids::LensField, Variant(0.05f), false}, {ids::LensField, Variant(1.5f), false},
      {ids::LensField, Variant(0.1f), true},   {ids::LensField, Variant(1.0f), true},
      {ids::LensField, Variant(nan), false},   {ids::LensBack, Variant(0.0f), false},
      {ids::LensBack, Variant(100000.0f), true}, {ids::LensBack, Variant(100001.0f), false},
      {ids::LightAngle, Variant(int32_t(-161)), false}, {ids::LightAngle, Variant(int32_t(361)), false},
      {ids::LightAngle, Variant(int32_t(-160)), true},  {ids::LightAngle, Variant(int32_t(360)), true},
      {ids::WalkStep, Variant(-1.0f), false},  {ids::WalkStep, Variant(7.0f), true},
      {ids::WalkStep, Variant(nan), false},
  };
  for (const auto& c : cases) {
    // Read afresh for every case, since an accepted case earlier in the table changes the value
    // later cases start from.
    const Variant before = Get(c.id);
    Put(c.id, c.value);
    if (c.accepted)
      EXPECT_EQ(Get(c.id).toR8(), c.value.toR8()) << c.id << " " << automation::describe(c.value);
    else
      EXPECT_EQ(Get(c.id).toR8(), before.toR8()) << c.id << " " << automation::describe(c.value);
  }
  // The stored WalkStep keeps the fraction, 2.5 in R().WalkStep. Only the dispatch read rounds,
  // half to even, so 2.5 reads as 2.
  Put(ids::WalkStep, Variant(2.5f));
  EXPECT_EQ(Get(ids::WalkStep).toI4(), 2) << "read back to the nearest whole number, halves to even";
  EXPECT_FLOAT_EQ(R().WalkStep, 2.5f);
}

// German, English, German again: the menus, the status bar and every panel,
// the open slider panel naming what it edits.
TEST_F(View3DInterface, LanguageSwitchRewordsPanelsAndMenusBothWays) {
  // The slider panel is opened before the switch so that its caption is reworded while it is
  // showing.
  Place();
  control->ShowEditLightPower();
  // The three panels share no base type shown here, so each is tried in turn. Any other object
  // yields "?", which fails every comparison.
  const auto caption = [](const forms::ExtenderRef& panel) -> std::string {
    if (auto p = std::dynamic_pointer_cast<KVPanel>(panel->Object())) return p->Frame().Caption();
    if (auto p = std::dynamic_pointer_cast<FramedList>(panel->Object())) return p->Frame().Caption();
    if (auto p = std::dynamic_pointer_cast<KVTomPanel>(panel->Object())) return p->Frame().Caption();
    return "?";
  };
  struct Words {
    int32_t code;
    const char *statusBar, *edit, *deleteComplete, *slider, *palette, *objects;
  };
  // English (code 1) comes first, then German (code 0), so each language is reached by a real
  // change from the other.
  for (const Words& w : {Words{1, "Please wait...", "&Edit", "Delete all &objects of this project", "Luminosity",
                               "Colors", "3D-Objects"},
                         Words{0, "Bitte etwas Geduld...", "&Bearbeiten", "Alle Objekte des &Projekts l\xC3\xB6schen",
                               "Lichtst\xC3\xA4rke", "Farben", "3D-Objekte"}}) {
    Put(ids::SetLanguage, Variant(w.code));
    // SetLanguage also sets the process-wide Mod_Global::LanguageCode.
    EXPECT_EQ(Mod_Global::LanguageCode, w.code);
    EXPECT_EQ(control->StateBar->get("Caption").toString(), w.statusBar);
    EXPECT_EQ(control->M_Edit->Caption(), w.edit);
    EXPECT_EQ(control->M_DeleteComplete->Caption(), w.deleteComplete);
    EXPECT_TRUE(control->Panel1->Visible());
    EXPECT_EQ(caption(control->Panel1), w.slider) << w.code;
    EXPECT_EQ(caption(control->ListPanel), w.palette) << w.code;
    EXPECT_EQ(caption(control->TomObject), w.objects) << w.code;
  }
}

// With no project loaded, turning ShowPanorama on is only stored. The camera keeps its place
// relative to its pivot frame.
TEST_F(View3DInterface, ShowPanoramaWithoutProjectOnlyStores) {
  Place();
  // Start needs a device, so the test is skipped without a software rasteriser.
  if (!HaveSoftwareDevice()) GTEST_SKIP() << "no software rasteriser";
  Call(ids::Start);
  rm::D3DVECTOR before;
  R().CameraFrame->GetPosition(R().CameraPivotFrame, before);
  Put(ids::ShowPanorama, Variant::boolean(true));
  EXPECT_TRUE(Get(ids::ShowPanorama).toBool());
  rm::D3DVECTOR after;
  R().CameraFrame->GetPosition(R().CameraPivotFrame, after);
  EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace kevor::test
