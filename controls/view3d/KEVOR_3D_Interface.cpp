// The member table of the 3D control, its property accessors, persistence
// and the language switch.
#include <cmath>

#include "controls/services/Mod_Global.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/RmDispatch.h"
#include "platform/text/Numbers.h"

namespace kevor {

using automation::Args;
using automation::Variant;
using widgets::Try;
namespace ids = View3DIds;

namespace {

constexpr uint32_t kDefaultBackColor = 0x8000000F;
constexpr int32_t kDefaultAmbient = 14737632;  // &H00E0E0E0

Variant Bool(bool b) { return Variant::boolean(b); }

// A float setting from the bag: a value that is not a finite number keeps the default.
float ReadFloat(const automation::PropertyBag& bag, std::string_view key, float def) {
  // v starts at def, so if the assignment inside Try does not complete, the default is what comes
  // back.
  float v = def;
  Try([&] { v = bag.ReadProperty(key, Variant(def)).toR4(); });
  // A stored NaN or infinity is replaced by def as well. For example, an infinite LensBack comes
  // back as 64000, so the lens values read here are always finite.
  return std::isfinite(v) ? v : def;
}
// Same pattern as ReadFloat, with no range or finiteness test: if the assignment inside Try does
// not complete, def is returned.
int32_t ReadLong(const automation::PropertyBag& bag, std::string_view key, int32_t def) {
  int32_t v = def;
  Try([&] { v = bag.ReadProperty(key, Variant(def)).toI4(); });
  return v;
}
bool ReadBool(const automation::PropertyBag& bag, std::string_view key, bool def) {
  bool v = def;
  Try([&] { v = bag.ReadProperty(key, Bool(def)).toBool(); });
  return v;
}

}  // namespace

// ---------------------------------------------------------------- persistence

void KEVOR_3D::InitProperties() {
  // These are the same values that ReadProperties and WriteProperties pass as defaults for these
  // keys, so a fresh control starts from the persisted defaults. LightAngle, UseMap and
  // UseMapTransparent are not set here.
  UseHAL = true;
  MoveMode = 0;
  LensField = 0.7f;
  LensFront = 0.6f;
  LensBack = 64000;
  WalkStep = 1;
  LightAmbient = kDefaultAmbient;
  UseLandscape = 0;
  // The HTTP call has its own Try, separate from the field assignments above.
  Try([&] { HTTP->call("Activate"); });
}

// Each value is read with its own default. Most values are assigned straight to the fields, so the
// setters' range checks are skipped; for example, a stored LensField of 5 is accepted here, but
// SetLensField would ignore it. The finiteness check in ReadFloat still applies.
void KEVOR_3D::ReadProperties(const automation::PropertyBag& bag) {
  // BackColor and BorderStyle go straight to the surface and the base control, so no
  // PropertyChanged, ApplyBackColor or render runs while loading. The stored Long is cast back to
  // the unsigned colour bit for bit.
  Try([&] { Surface().SetBackColor(static_cast<uint32_t>(bag.ReadProperty("BackColor", Variant(int32_t(kDefaultBackColor))).toI4())); });
  Try([&] { forms::UserControl::SetBorderStyle(bag.ReadProperty("BorderStyle", Variant(int16_t(0))).toI2()); });
  UseHAL = ReadBool(bag, "UseHAL", true);
  MoveMode = ReadLong(bag, "MoveMode", 0);
  LensField = ReadFloat(bag, "LensField", 0.7f);
  LensFront = ReadFloat(bag, "LensFront", 0.6f);
  LensBack = ReadFloat(bag, "LensBack", 64000);
  // The walk step is kept under the key Schrittweite, which WriteProperties uses too.
  WalkStep = ReadFloat(bag, "Schrittweite", 1);
  LightAngle = ReadLong(bag, "LightPosition", 0);
  LightAmbient = ReadLong(bag, "AmbientColor", kDefaultAmbient);
  UseLandscape = ReadLong(bag, "UseLandScape", 0);
  UseMap = ReadLong(bag, "ShowWMF", 0);
  UseMapTransparent = ReadBool(bag, "WMFTransparent", false);
  // The steps after the properties each run in their own Try, one after another, in this order.
  Try([] { Mod_Global::UseLibraryFolderAsAppPath(); });
  Try([&] { ListPanel->putRef("DragIcon", Image1.at(4)->get("Picture")); });
  Try([&] { ListPanel->put("Tag", Variant("  ")); });
  Try([&] { LastPath = ReadLastPath(); });
}

// The default passed with each value is the one ReadProperties uses for it. BackColor is written
// as the signed Long image of the unsigned surface colour, so it round-trips unchanged through the
// cast in ReadProperties.
void KEVOR_3D::WriteProperties(automation::PropertyBag& bag) {
  bag.WriteProperty("BackColor", Variant(static_cast<int32_t>(Surface().BackColor())), Variant(int32_t(kDefaultBackColor)));
  bag.WriteProperty("BorderStyle", Variant(BorderStyle()), Variant(int16_t(0)));
  bag.WriteProperty("UseHAL", Bool(UseHAL), Bool(true));
  bag.WriteProperty("MoveMode", Variant(MoveMode), Variant(int32_t(0)));
  bag.WriteProperty("LensField", Variant(LensField), Variant(0.7f));
  bag.WriteProperty("LensFront", Variant(LensFront), Variant(0.6f));
  bag.WriteProperty("LensBack", Variant(LensBack), Variant(64000.0f));
  bag.WriteProperty("Schrittweite", Variant(WalkStep), Variant(1.0f));
  bag.WriteProperty("LightPosition", Variant(LightAngle), Variant(int32_t(0)));
  bag.WriteProperty("AmbientColor", Variant(LightAmbient), Variant(kDefaultAmbient));
  bag.WriteProperty("UseLandscape", Variant(UseLandscape), Variant(int32_t(0)));
  bag.WriteProperty("ShowWMF", Variant(UseMap), Variant(int32_t(0)));
  bag.WriteProperty("WMFTransparent", Bool(UseMapTransparent), Bool(false));
}

// ---------------------------------------------------------------- accessors

void KEVOR_3D::SetUseHAL(bool v) {
  UseHAL = v;
  PropertyChanged("UseHAL");
}

void KEVOR_3D::SetMoveMode(int32_t v) {
  MoveMode = v;
  PropertyChanged("MoveMode");
  DropRenderCapture();
  RenderView();
}

void KEVOR_3D::SetLensField(float v) {
  // The negated test also rejects NaN, because every comparison with NaN is false. A value such as
  // 1.5 or 0.05 is dropped silently: there is no PropertyChanged and no redraw.
  if (!(v >= 0.1f && v <= 1.0f)) return;
  LensField = v;
  PropertyChanged("LensField");
  ApplyLens();
  DropRenderCapture();
  RenderView();
}

void KEVOR_3D::SetLensBack(float v) {
  // The same NaN-rejecting window, here 1 to 100000. The default 64000 passes, 0.5 does not.
  if (!(v >= 1.0f && v <= 100000.0f)) return;
  LensBack = v;
  PropertyChanged("LensBack");
  ApplyLens();
  DropRenderCapture();
  RenderView();
}

// This only stores the number, with no notification or rebuild. BuildLandscape reads it later to
// form resource and file names; for example, 2 selects PANORAMA2 and BX_PANORAMA2.BMP.
void KEVOR_3D::SetUseLandscape(int32_t v) { UseLandscape = v; }

void KEVOR_3D::SetUseMap(int32_t v) {
  // Only the value 2 triggers a repaint. Any other value, including 0, hides TomObject instead and
  // does not repaint.
  UseMap = v;
  if (v == 2) RepaintView();
  else Try([&] { TomObject->put("Visible", Bool(false)); });
}

void KEVOR_3D::SetUseMapTransparent(bool v) {
  // DrawMapOverlay reads this flag to play the plan with R2_MASKPEN rather than the normal pen, so
  // the repaint shows the change.
  UseMapTransparent = v;
  RepaintView();
}

int32_t KEVOR_3D::GetWalkStep() const {
  // WalkStep is a float but is handed out as a Long. When CheckedToI4 gives no value because the
  // number does not fit, automation error 6 is raised instead of returning a truncated number. For
  // example, 3e10 raises, while 2.0 gives 2.
  const auto n = text::CheckedToI4(WalkStep);
  if (!n) throw automation::Error(6, "KEVOR_3D", "Overflow");
  return *n;
}

void KEVOR_3D::SetWalkStep(float v) {
  if (!std::isfinite(v) || v < 0) return;  // a speed that is not a number never reaches the walk
  // Zero passes the check above, so a walk step of 0 can be stored.
  WalkStep = v;
}

void KEVOR_3D::SetLightAngle(int32_t v) {
  // Angles outside -160 to 360 degrees are ignored. PlaceSunLight turns the stored degrees into
  // the light frame's rotation and position.
  if (v < -160 || v > 360) return;
  LightAngle = v;
  DropRenderCapture();
  PlaceSunLight();
}

void KEVOR_3D::SetLightAmbient(int32_t v) {
  // The value is stored even when CustomAmbientLight does not exist, so it is still persisted and
  // returned by the getter.
  LightAmbient = v;
  DropRenderCapture();
  // The Long is split low byte first: red, then green, then blue, each scaled to 0..1. For
  // example, the default &H00E0E0E0 gives 224/255 ≈ 0.878 for all three channels.
  if (CustomAmbientLight) CustomAmbientLight->SetColorRGB((v & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f);
  RenderView();
}

// The colour lives only on the drawing surface; no separate field holds it.
uint32_t KEVOR_3D::GetBackColor() const { return Surface().BackColor(); }

void KEVOR_3D::SetBackColor(uint32_t v) {
  // ApplyBackColor copies the surface colour into the scene background, so the surface has to be
  // updated first.
  Surface().SetBackColor(v);
  PropertyChanged("BackColor");
  ApplyBackColor();
  RenderView();
}

void KEVOR_3D::SetControlBorderStyle(int16_t v) {
  // Passes the value on to the base control and adds the change notification, which the base call
  // alone does not send here.
  forms::UserControl::SetBorderStyle(v);
  PropertyChanged("BorderStyle");
}

void KEVOR_3D::SetShowPanorama(bool v) {
  ShowPanorama = v;
  // The flag is stored even without a device, viewport or panorama project; in that case nothing
  // else happens, not even a render.
  if (!RMDevice || !RMViewport || !PanoramaProject) return;
  PrivateCheckPanorama();
  // When a first camera position exists, the pivot keeps its x and z relative to SceneFrame and
  // takes that position's Y. The pivot is moved only if reading its current position succeeded.
  if (CameraPositionCount > 0 && CameraPositions.Has(1)) {
    rm::D3DVECTOR p;
    if (rm::SUCCEEDED(CameraPivotFrame->GetPosition(SceneFrame, p)))
      CameraPivotFrame->SetPosition(SceneFrame, p.x, CameraPositions[1].Y, p.z);
  }
  RenderView();
}

// Every panel, open or not, the status bar and the object menu say what
// they say in the new language; the slider panel keeps naming what it edits.
void KEVOR_3D::SetLanguage(int32_t v) {
  Mod_Global::SetLanguage(v);
  // Each panel gets the language in its own Try, independent of the others.
  for (const auto& panel : {KameraList, ListPanel, Panel1, RaumList, TomObject, TomTextur})
    Try([&] { panel->put("SetLanguage", Variant(v)); });
  // If SliderCaption returns an empty string, the slider panel is not called and keeps its
  // caption.
  if (const std::string caption = SliderCaption(PanelMode); !caption.empty())
    Try([&] { Panel1->call("SetCaption", {Variant(caption)}); });
  WordObjectMenu();
}

// The path is held in Mod_Global, not in this control, and both accessors go through it.
std::string KEVOR_3D::GetAppPath() const { return Mod_Global::AppPath; }
void KEVOR_3D::SetAppPath(const std::string& v) { Mod_Global::SetAppPath(v); }

// ---------------------------------------------------------------- member table

const automation::TypeInfo& KEVOR_3D::typeInfo() const {
  using C = KEVOR_3D;
  // The table is built once, on the first call; a function-local static is initialised only once,
  // even across threads. Later calls return the same object.
  static const automation::TypeInfo info = [] {
    // Every setter in the table runs inside Try except those for BorderStyle and BackColor. Dirty
    // is registered with a getter only, and SetLanguage with a setter only (a null getter).
    automation::TypeInfo t("KEVOR_3D", kProgId);
    // Optional by-reference arguments: written back only where the caller passed them.
    automation::Members<C>(t)
        .prop(ids::WalkStep, "WalkStep", [](C& c, Args&) { return Variant(c.GetWalkStep()); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetWalkStep(v.toR4()); }); })
        .prop(ids::UseMapTransparent, "UseMapTransparent", [](C& c, Args&) { return Bool(c.UseMapTransparent); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetUseMapTransparent(v.toBool()); }); })
        .prop(ids::UseMap, "UseMap", [](C& c, Args&) { return Variant(c.UseMap); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetUseMap(v.toI4()); }); })
        .prop(ids::UseLandscape, "UseLandscape", [](C& c, Args&) { return Variant(c.UseLandscape); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetUseLandscape(v.toI4()); }); })
        .prop(ids::LensBack, "LensBack", [](C& c, Args&) { return Variant(c.LensBack); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetLensBack(v.toR4()); }); })
        .prop(ids::LensField, "LensField", [](C& c, Args&) { return Variant(c.LensField); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetLensField(v.toR4()); }); })
        .prop(ids::MoveMode, "MoveMode", [](C& c, Args&) { return Variant(c.MoveMode); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetMoveMode(v.toI4()); }); })
        .prop(ids::UseHAL, "UseHAL", [](C& c, Args&) { return Bool(c.UseHAL); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetUseHAL(v.toBool()); }); })
        .prop(ids::BorderStyle, "BorderStyle", [](C& c, Args&) { return Variant(c.BorderStyle()); },
              [](C& c, Args&, const Variant& v) { c.SetControlBorderStyle(v.toI2()); })
        .prop(ids::BackColor, "BackColor", [](C& c, Args&) { return widgets::FromColor(c.GetBackColor()); },
              [](C& c, Args&, const Variant& v) { c.SetBackColor(widgets::ToColor(v)); })
        .prop(ids::LightAngle, "LightAngle", [](C& c, Args&) { return Variant(c.LightAngle); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetLightAngle(v.toI4()); }); })
        .prop(ids::LightAmbient, "LightAmbient", [](C& c, Args&) { return Variant(c.LightAmbient); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetLightAmbient(static_cast<int32_t>(widgets::ToColor(v))); }); })
        .prop(ids::Dirty, "Dirty", [](C& c, Args&) { return Bool(c.Dirty); })
        .prop(ids::AppPath, "AppPath", [](C& c, Args&) { return Variant(c.GetAppPath()); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetAppPath(v.toString()); }); })
        .prop(ids::ShowPanorama, "ShowPanorama", [](C& c, Args&) { return Bool(c.ShowPanorama); },
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetShowPanorama(v.toBool()); }); })
        .prop(ids::SetLanguage, "SetLanguage", nullptr,
              [](C& c, Args&, const Variant& v) { Try([&] { c.SetLanguage(v.toI4()); }); })
        .method(ids::AskForSaving, "AskForSaving", [](C& c, Args&) { return Bool(c.AskForSaving()); })
        .method(ids::CameraPositionClear, "CameraPositionClear",
                [](C& c, Args&) { return c.CameraPositionClear(), Variant(); })
        .method(ids::CameraPositionAdd, "CameraPositionAdd",
                [](C& c, Args& a) {
                  // Positions 0 to 5 are read through required. The seventh, a string, is read
                  // with str, the same accessor used for optional string arguments elsewhere in
                  // the table.
                  c.CameraPositionAdd(a.required(0).toR4(), a.required(1).toR4(), a.required(2).toR4(),
                                      a.required(3).toR4(), a.required(4).toI4(), a.required(5).toI4(), a.str(6));
                  return Variant();
                })
        .method(ids::CameraPositionSelect, "CameraPositionSelect",
                [](C& c, Args& a) { return c.CameraPositionSelect(a.required(0).toI4(), a.boolean(1)), Variant(); })
        .method(ids::PrivateDrawCamera, "PrivateDrawCamera", [](C& c, Args&) { return c.PrivateDrawCamera(), Variant(); })
        .method(ids::hWnd, "hWnd", [](C& c, Args&) { return Variant(c.hWndValue()); })
        .method(ids::LoadURL, "LoadURL", [](C& c, Args& a) { return Bool(c.LoadURL(a.str(0))); })
        .method(ids::PrivateChangeEtage, "PrivateChangeEtage",
                [](C& c, Args& a) { return c.PrivateChangeEtage(a.required(0).toI4()), Variant(); })
        .method(ids::Destroy, "Destroy", [](C& c, Args&) { return c.Destroy(), Variant(); })
        .method(ids::PickedMeshGetInfo, "PickedMeshGetInfo",
                [](C& c, Args& a) {
                  // The name and data start from whatever the caller passed at positions 2 and 3.
                  // PickedMeshGetInfo may overwrite them.
                  std::string name = a.str(2);
                  int32_t data = a.i4(3);
                  const bool ok = c.PickedMeshGetInfo(a.required(0).toR4(), a.required(1).toR4(), name, data);
                  if (a.has(2)) a.set(2, Variant(name));
                  if (a.has(3)) a.set(3, Variant(data));
                  return Bool(ok);
                })
        .method(ids::PickedMeshGetMaterial, "PickedMeshGetMaterial",
                [](C& c, Args& a) {
                  // Colour, texture name and texture object are in/out arguments. They are seeded
                  // from positions 2 to 4 and written back only where the caller passed them. The
                  // texture crosses the automation boundary through FromVariant and ToVariant.
                  int32_t colour = a.i4(2);
                  std::string textureName = a.str(3);
                  auto texture = rm::FromVariant<rm::Direct3DRMTexture>(a[4]);
                  const bool ok = c.PickedMeshGetMaterial(a.required(0).toR4(), a.required(1).toR4(), colour,
                                                          textureName, texture);
                  if (a.has(2)) a.set(2, Variant(colour));
                  if (a.has(3)) a.set(3, Variant(textureName));
                  if (a.has(4)) a.set(4, rm::ToVariant(texture));
                  return Bool(ok);
                })
        .method(ids::PickedMeshGetMeshBuilder, "PickedMeshGetMeshBuilder",
                [](C& c, Args& a) {
                  auto mb = rm::FromVariant<rm::Direct3DRMMeshBuilder>(a[2]);
                  const bool ok = c.PickedMeshGetMeshBuilder(a.required(0).toR4(), a.required(1).toR4(), mb);
                  // Unlike the other picking methods, position 2 is written back without an a.has
                  // check.
                  a.set(2, rm::ToVariant(mb));
                  return Bool(ok);
                })
        .method(ids::PickedMeshSetMaterial, "PickedMeshSetMaterial",
                [](C& c, Args& a) { return Bool(c.PickedMeshSetMaterial(a.required(0).toR4(), a.required(1).toR4(), a)); })
        .method(ids::PrivateCreateMouse, "PrivateCreateMouse",
                [](C& c, Args& a) {
                  c.PrivateCreateMouse(a.required(0).toR4(), a.required(1).toR4(), a.required(2).toI2());
                  return Variant();
                })
        .method(ids::LoadFile, "LoadFile", [](C& c, Args& a) { return Bool(c.LoadFile(a.str(0))); })
        .method(ids::LoadFrame, "LoadFrame",
                [](C& c, Args& a) {
                  // The frame at position 0 is required; the two flags are read with boolean, as
                  // optional arguments are elsewhere in the table.
                  c.LoadFrame(rm::FromVariant<rm::Direct3DRMFrame>(a.required(0)), a.boolean(1), a.boolean(2));
                  return Variant();
                })
        .method(ids::Refresh, "Refresh", [](C& c, Args&) { return c.Refresh(), Variant(); })
        .method(ids::Render, "Render", [](C& c, Args&) { return c.Render(), Variant(); })
        .method(ids::RenderAbort, "RenderAbort", [](C& c, Args&) { return c.RenderAbort(), Variant(); })
        .method(ids::ResetCamera, "ResetCamera", [](C& c, Args& a) { return c.ResetCamera(a.boolean(0)), Variant(); })
        .method(ids::SaveAsPicture, "SaveAsPicture", [](C& c, Args& a) { return Bool(c.SaveAsPicture(a.str(0))); })
        .method(ids::SaveAsFile, "SaveAsFile", [](C& c, Args& a) { return Bool(c.SaveAsFile(a.str(0))); })
        .method(ids::ShowEditLightAngle, "ShowEditLightAngle", [](C& c, Args&) { return c.ShowEditLightAngle(), Variant(); })
        .method(ids::ShowEditLightPower, "ShowEditLightPower", [](C& c, Args&) { return c.ShowEditLightPower(), Variant(); })
        .method(ids::ShowEditCamera, "ShowEditCamera", [](C& c, Args&) { return c.ShowEditCamera(), Variant(); })
        .method(ids::ShowEditRoom, "ShowEditRoom", [](C& c, Args&) { return c.ShowEditRoom(), Variant(); })
        .method(ids::ShowEditTransparency, "ShowEditTransparency",
                [](C& c, Args&) { return c.ShowEditTransparency(), Variant(); })
        .method(ids::ShowEditColor, "ShowEditColor", [](C& c, Args&) { return c.ShowEditColor(), Variant(); })
        .method(ids::ShowEditLightColor, "ShowEditLightColor", [](C& c, Args&) { return c.ShowEditLightColor(), Variant(); })
        .method(ids::ShowEditLensField, "ShowEditLensField", [](C& c, Args&) { return c.ShowEditLensField(), Variant(); })
        .method(ids::ShowInsertTextur, "ShowInsertTextur", [](C& c, Args&) { return c.ShowInsertTextur(), Variant(); })
        .method(ids::ShowInsertObject, "ShowInsertObject", [](C& c, Args&) { return c.ShowInsertObject(), Variant(); })
        .method(ids::ShowMessage, "ShowMessage",
                [](C& c, Args& a) { return Variant(c.ShowMessage(a.str(0), a.i4(1), a.str(2), a[3])); })
        .method(ids::ShowRenderer, "ShowRenderer", [](C& c, Args&) { return c.ShowRenderer(), Variant(); })
        .method(ids::UpdateTextures, "UpdateTextures", [](C& c, Args&) { return Bool(c.UpdateTextures()); })
        .method(ids::UpdateObjects, "UpdateObjects", [](C& c, Args&) { return Bool(c.UpdateObjects()); })
        .method(ids::Start, "Start", [](C& c, Args&) { return c.Start(), Variant(); })
        .method(ids::PrivateCheckPanorama, "PrivateCheckPanorama",
                [](C& c, Args&) { return c.PrivateCheckPanorama(), Variant(); })
        .method(ids::DownloadFile, "DownloadFile",
                [](C& c, Args& a) {
                  // Both strings are required. Whatever DownloadFile leaves in them is written
                  // back to positions 0 and 1 without an a.has check. The third argument falls
                  // back to 0.
                  std::string url = a.required(0).toString(), file = a.required(1).toString();
                  const int32_t r = c.DownloadFile(url, file, a.i4(2, 0));
                  a.set(0, Variant(url));
                  a.set(1, Variant(file));
                  return Variant(r);
                })
        .event(ids::evOnFileLoad, "OnFileLoad", {"FileName"})
        .event(ids::evOnNewMapMode, "OnNewMapMode", {"nMode"})
        .event(ids::evOnEnableMoveMode, "OnEnableMoveMode", {"nEnabled"})
        .event(ids::evOnSwitchToPanorama, "OnSwitchToPanorama", {"Index"});
    return t;
  }();
  return info;
}

}  // namespace kevor
