// The floating tool panels over the 3D view: the methods that open them (one
// at a time), the message box offered to the host, and the handlers of the
// panels' events (slider and colour values applied to the light and the lens,
// jumps to viewpoints and rooms, catalogue folders remembered).
#include <cmath>

#include "controls/panels/KVKameraList.h"
#include "controls/panels/KVRaumList.h"
#include "controls/panels/KVTomPanel.h"
#include "controls/panels/ListPanel.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/Mod_Global_Boxes.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/KVPanel.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/fs/Files.h"
#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/text/Numbers.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/WindowPos.h"

namespace kevor {

using automation::Variant;
using widgets::Try;

namespace {

// True only when Mod_Global::LanguageCode is 1; every other code picks the German texts.
bool English() { return Mod_Global::LanguageCode == 1; }

// Converts a double to int32 through CheckedToI4 and returns `fallback` when that conversion gives
// no value.
int32_t N(double v, int32_t fallback = 0) { return text::CheckedToI4(v).value_or(fallback); }

}  // namespace

// Each panel's object gets one event handler, and the (panel, cookie) pair is kept in panelSinks_
// so DisconnectPanels can unadvise it later. A panel without an object gets no handler.
void KEVOR_3D::ConnectPanels() {
  auto sink = [this](const forms::ExtenderRef& panel, std::function<void(int, std::vector<Variant>&)> handler) {
    if (panel && panel->Object()) panelSinks_.emplace_back(panel, panel->Object()->advise(std::move(handler)));
  };
  // A missing argument reads as an empty Variant, so an event with a shorter argument list than
  // expected does not index past its end.
  auto arg = [](std::vector<Variant>& a, size_t i) { return i < a.size() ? a[i] : Variant(); };
  sink(Panel1, [this, arg](int n, std::vector<Variant>& a) {
    // Argument 0 of evChange is the slider or colour value; Panel1Change decides what it changes
    // from PanelMode.
    if (n == KVPanel::evChange) Panel1Change(arg(a, 0).toI4());
    if (n == KVPanel::evOnSymbolClick) {
      HideSidePanels();
      PanelsChanged();
    }
  });
  sink(KameraList, [this, arg](int n, std::vector<Variant>& a) {
    if (n == KVKameraList::evOnSymbolClick) {
      Try([&] { KameraList->SetVisible(false); });
      PanelsChanged();
    }
    // Argument 0 is the 1-based viewpoint index; ViewpointJump ignores it when out of range.
    if (n == KVKameraList::evOnKameraClick) ViewpointJump(arg(a, 0).toI4());
    // evOnMove reports the panel's top-left corner in screen pixels as arguments 0 and 1.
    if (n == KVKameraList::evOnMove) KeepPanelAt(KameraList, arg(a, 0).toI4(), arg(a, 1).toI4());
  });
  sink(RaumList, [this, arg](int n, std::vector<Variant>& a) {
    if (n == KVRaumList::evOnSymbolClick) {
      Try([&] { RaumList->SetVisible(false); });
      PanelsChanged();
    }
    if (n == KVRaumList::evOnRaumClick) RoomJump(arg(a, 0).toI4());
    if (n == KVRaumList::evOnMove) KeepPanelAt(RaumList, arg(a, 0).toI4(), arg(a, 1).toI4());
  });
  sink(ListPanel, [this, arg](int n, std::vector<Variant>& a) {
    // Passing false means the list panel keeps its own drag icon.
    if (n == ListPanel::evOnStartDrag) StartPanelDrag(ListPanel, arg(a, 0).toString(), false);
    if (n == ListPanel::evOnCloseClick) {
      Try([&] { ListPanel->SetVisible(false); });
      PanelsChanged();
      // Pending window messages are processed before the handler returns, so hiding the panel
      // takes effect at once.
      win::DoEvents();
    }
    if (n == ListPanel::evOnMove) KeepPanelAt(ListPanel, arg(a, 0).toI4(), arg(a, 1).toI4());
  });
  // One loop gives both catalogue panels the same handler. `textures` picks the panel and which
  // remembered folder a path change writes to.
  for (bool textures : {true, false}) {
    const forms::ExtenderRef& panel = textures ? TomTextur : TomObject;
    // `panel` is a reference to the member TomTextur or TomObject itself, so the handler always
    // uses the member's current value.
    sink(panel, [this, arg, textures, &panel](int n, std::vector<Variant>& a) {
      if (n == KVTomPanel::evOnSymbolClick) {
        Try([&] { panel->SetVisible(false); });
        PanelsChanged();
        win::DoEvents();
      }
      // The remembered folder is what OpenCatalogue passes to Init the next time the panel opens.
      if (n == KVTomPanel::evOnPathChange) (textures ? TextureFolder : ObjectFolder) = arg(a, 0).toString();
      if (n == KVTomPanel::evOnStartDrag) StartPanelDrag(panel, arg(a, 0).toString(), true);
      if (n == KVTomPanel::evOnMove) KeepPanelAt(panel, arg(a, 0).toI4(), arg(a, 1).toI4());
    });
  }
}

// Unadvises every cookie whose panel still has an object, then empties the list so a later
// ConnectPanels starts fresh.
void KEVOR_3D::DisconnectPanels() {
  for (auto& [panel, cookie] : panelSinks_)
    if (panel && panel->Object()) panel->Object()->unadvise(cookie);
  panelSinks_.clear();
}

// ---------------------------------------------------------------- opening

// The slider panel's caption for what it edits, in the language in use;
// empty for a mode that edits nothing.
std::string KEVOR_3D::SliderCaption(int32_t mode) {
  // Modes 1, 2, 4 and 5 are the ones the ShowEdit methods below pass; any other mode leaves the
  // caption empty.
  switch (mode) {
    case 1: return English() ? "Sun" : "Sonne";
    case 2: return English() ? "Lens" : "Linse";
    case 4: return English() ? "Luminosity" : "Lichtst\u00e4rke";
    case 5: return English() ? "Ambience" : "Ambient";
    default: return {};
  }
}

// PanelMode is set before the panel is shown, so Panel1Change sends values to the right target.
// maxMinValue holds {max, min, value}; with nullopt the slider keeps its previous range.
void KEVOR_3D::OpenSlider(int32_t mode, bool picker, std::optional<std::array<int32_t, 3>> maxMinValue) {
  // Other side panels are hidden first, so only one tool panel is open at a time.
  DropRenderCapture();
  HideSidePanels();
  Try([&] {
    Panel1->call("ShowColorPicker", {Variant::boolean(picker)});
    PanelMode = mode;
    Panel1->call("SetCaption", {Variant(SliderCaption(mode))});
    if (maxMinValue) {
      Panel1->put("Max", Variant((*maxMinValue)[0]));
      Panel1->put("Min", Variant((*maxMinValue)[1]));
      Panel1->put("Value", Variant((*maxMinValue)[2]));
    }
    Panel1->SetVisible(true);
    // ZOrder brings the slider panel in front of the view.
    Panel1->call("ZOrder");
  });
  PanelsChanged();
}

// The range is 0 to 360, starting at the current LightAngle.
void KEVOR_3D::ShowEditLightAngle() { OpenSlider(1, false, std::array{360, 0, LightAngle}); }

void KEVOR_3D::ShowEditLightPower() {
  int32_t power = 0;
  if (SunLight) {
    const rm::D3DCOLOR c = SunLight->GetColor();
    // The slider shows the sun's mean channel as a percentage. For example, colour (0.9, 0.6, 0.3)
    // has mean 0.6, which gives power 60; the value is capped at 100.
    const double mean = (rm::D3DRMColorGetRed(c) + rm::D3DRMColorGetGreen(c) + rm::D3DRMColorGetBlue(c)) / 3.0;
    power = std::min(N(mean * 100), 100);
  }
  OpenSlider(4, false, std::array{100, 0, power});
}

void KEVOR_3D::ShowEditLensField() {
  // The lens field is scaled by 10 so an integer slider from 1 to 10 can show it: LensField 0.5
  // starts the slider at 5, and Panel1Change divides by 10 again.
  OpenSlider(2, false, std::array{10, 1, N(LensField * 10.0)});
}

void KEVOR_3D::ShowEditLightColor() { OpenSlider(5, true, std::nullopt); }

void KEVOR_3D::OpenPanel(const forms::ExtenderRef& panel, bool toFront) {
  DropRenderCapture();
  HideSidePanels();
  Try([&] {
    panel->SetVisible(true);
    if (toFront) panel->call("ZOrder");
  });
  PanelsChanged();
}

void KEVOR_3D::ShowEditCamera() { OpenPanel(KameraList, true); }
void KEVOR_3D::ShowEditRoom() { OpenPanel(RaumList, true); }

// The same ListPanel serves this and ShowEditColor; only the argument to Fill differs (true here,
// false there).
void KEVOR_3D::ShowEditTransparency() {
  DropRenderCapture();
  HideSidePanels();
  Try([&] { ListPanel->call("Fill", {Variant::boolean(true)}); });
  OpenPanel(ListPanel, true);
}

void KEVOR_3D::ShowEditColor() {
  DropRenderCapture();
  HideSidePanels();
  Try([&] { ListPanel->call("Fill", {Variant::boolean(false)}); });
  OpenPanel(ListPanel, true);
}

// The catalogue opens in the remembered folder, or in its root (database path plus TEXTURES or
// OBJECTS) when none is remembered.
void KEVOR_3D::OpenCatalogue(bool textures) {
  DropRenderCapture();
  HideSidePanels();
  DatabasePath = Mod_Global::GetDatabasePath();
  const std::string root = Mod_Global::AddBackslash(DatabasePath) + (textures ? "TEXTURES" : "OBJECTS");
  std::string& folder = textures ? TextureFolder : ObjectFolder;
  if (folder.empty()) folder = root;
  // If the remembered folder no longer exists, the panel falls back to the root, which is created
  // so Init receives a folder that exists.
  if (!winfs::FolderExists(folder)) {
    folder = root;
    Mod_Global::CreateDirTree(root);
  }
  const forms::ExtenderRef& panel = textures ? TomTextur : TomObject;
  // Init receives both the folder to show and the root the catalogue lies under.
  Try([&] { panel->call("Init", {Variant(folder), Variant(root)}); });
  Try([&] { panel->SetVisible(true); });
  PanelsChanged();
}

void KEVOR_3D::ShowInsertTextur() { OpenCatalogue(true); }

void KEVOR_3D::ShowInsertObject() {
  // A shown photo goes before the map mode's repaint.
  DropRenderCapture();
  // Only an actual change of map mode raises evOnNewMapMode with 2 and repaints the view.
  if (UseMap != MAP_SHOW_XFILES) {
    UseMap = MAP_SHOW_XFILES;
    raiseEvent(View3DIds::evOnNewMapMode, {Variant(int32_t(2))});
    RepaintView();
  }
  OpenCatalogue(false);
}

int32_t KEVOR_3D::ShowMessage(const std::string& nMessage, int32_t nType, const std::string& nTitle,
                              const automation::Variant& nPic) {
  int32_t result = 0;
  Try([&] {
    // The picture is passed only when the Variant holds an object that is a pictures::Picture;
    // otherwise nullptr is passed.
    const auto pic = nPic.isObject() ? std::dynamic_pointer_cast<pictures::Picture>(nPic.toObject()) : nullptr;
    // If the box call fails inside Try, the result stays 0.
    result = Mod_Global::ShowMessageBox(nMessage, nType, nTitle, pic).toI4();
  });
  return result;
}

// ---------------------------------------------------------------- panel events

void KEVOR_3D::Panel1Change(int32_t v) {
  bool shown = false;
  Try([&] { shown = Panel1->Visible(); });
  // Values arriving while the slider panel is hidden are ignored, which covers a change raised
  // while OpenSlider sets Value before showing the panel.
  if (!shown) return;
  if (PanelMode == 1) {
    SetLightAngle(v);
    RenderView();
  } else if (PanelMode == 2) {
    // The slider's integer is divided by 10 back into the lens field: 7 becomes 0.7.
    LensField = static_cast<float>(v / 10.0);
    ApplyLens();
    RenderView();
  } else if (PanelMode == 4 && SunLight) {
    const rm::D3DCOLOR c = SunLight->GetColor();
    float r = rm::D3DRMColorGetRed(c), g = rm::D3DRMColorGetGreen(c), b = rm::D3DRMColorGetBlue(c);
    // Power rescales each channel by k/m, so the hue is kept and the mean becomes k before
    // capping. Example: (0.8, 0.4, 0.6) has mean 0.6; v = 30 gives k = 0.3 and the result (0.4,
    // 0.2, 0.3).
    float m = (r + g + b) / 3;
    if (!(m > 0)) r = g = b = m = 1;  // a black sun starts again from grey 1
    const float k = static_cast<float>(v) / 100;
    SetSunColour(std::min(k * r / m, 1.0f), std::min(k * g / m, 1.0f), std::min(k * b / m, 1.0f));
  } else if (PanelMode == 5 && v != 0 && SunLight) {
    const rm::D3DCOLOR c = SunLight->GetColor();
    const float m0 = (rm::D3DRMColorGetRed(c) + rm::D3DRMColorGetGreen(c) + rm::D3DRMColorGetBlue(c)) / 3;
    const auto ole = static_cast<rm::D3DCOLOR>(v);
    // v is an OLE colour with red in the low byte, while D3DCOLOR keeps blue there. So reading
    // "blue" from it gives OLE red, and reading "red" gives OLE blue.
    const float r = rm::D3DRMColorGetBlue(ole), g = rm::D3DRMColorGetGreen(ole), b = rm::D3DRMColorGetRed(ole);
    const float m = (r + g + b) / 3;
    if (!(m > 0)) return;
    // The picked colour adds a tenth of its shape, relative to its own mean, around the current
    // brightness m0. Example: m0 = 0.6 and pick (1, 0, 0.5) with m = 0.5 give (0.66, 0.54, 0.6).
    auto tint = [&](float x) { return std::min(m0 * (x / m + 9) / 10, 1.0f); };
    SetSunColour(tint(r), tint(g), tint(b));
  }
}

// The sun gets the colour; the ambient light gets each channel minus 0.2, floored at 0. The
// landscape material's ambient is 10 × that share + 5, so sun red 0.7 gives ambient red 0.5 and
// material red 10.
void KEVOR_3D::SetSunColour(float r, float g, float b) {
  Try([&] { SunLight->SetColorRGB(r, g, b); });
  auto share = [](float x) { return x - 0.2f > 0 ? x - 0.2f : 0.0f; };
  const float ar = share(r), ag = share(g), ab = share(b);
  Try([&] {
    if (AmbientLight) AmbientLight->SetColorRGB(ar, ag, ab);
  });
  Try([&] {
    if (!LandscapeSky || !D3DRM) return;
    std::shared_ptr<rm::Direct3DRMMaterial> material;
    if (!rm::SUCCEEDED(D3DRM->CreateMaterial(10, material)) || !material) return;
    material->SetEmissive(-1, -1, -1);
    material->SetSpecular(-1, -1, -1);
    material->SetAmbient(10 * ar + 5, 10 * ag + 5, 10 * ab + 5);
    material->SetPower(1);
    // One material is shared by all three landscape meshes; a null mesh is skipped.
    for (const auto& mesh : {LandscapeSky, LandscapeTop, LandscapeGround})
      if (mesh) mesh->SetMaterial(material);
  });
  RenderView();
}

// The panel reports the screen place of its top-left corner after the user
// dragged it by its caption; it stays there, in the view's own pixels.
void KEVOR_3D::KeepPanelAt(const forms::ExtenderRef& panel, int32_t X, int32_t Y) {
  Try([&] {
    // The view's client origin, not its window's corner: with a border the
    // panel would otherwise move by the border's width at every drag.
    win32::POINT origin{0, 0};
    if (!panel || !hWnd() || !win::ClientToScreen(hWnd(), &origin)) return;
    // Screen coordinates are turned into client coordinates. Example: client origin at screen
    // (100, 50) and a report of (340, 210) move the panel to (240, 160).
    panel->Move(static_cast<double>(X) - origin.x, static_cast<double>(Y) - origin.y);
  });
  PanelsChanged();
  win::DoEvents();
}

void KEVOR_3D::PanelsChanged() {
  // The view is repainted after a panel change only when UseMap is above 0.
  if (UseMap > 0) RepaintView();
}

// A swatch, texture or catalogue object dragged from a panel: the payload
// travels in the panel's Tag, and all three panels drag with one icon.
void KEVOR_3D::StartPanelDrag(const forms::ExtenderRef& panel, const std::string& payload, bool catalogue) {
  if (payload.empty() || !panel) return;
  // Catalogue panels borrow ListPanel's drag icon, so all drags look alike.
  if (catalogue) Try([&] { panel->SetDragIcon(ListPanel->DragIcon()); });
  // The Tag is set before Drag starts, so it is already there when the drag begins.
  panel->SetTag(Variant(payload));
  Try([&] { panel->Drag(forms::vbBeginDrag); });
}

void KEVOR_3D::ViewpointJump(int32_t index) {
  // Indices run from 1 to CameraPositionCount; anything else is ignored and the list stays open.
  if (index < 1 || index > CameraPositionCount) return;
  Try([&] { KameraList->SetVisible(false); });
  CameraPositionSelect(index, false);
}

void KEVOR_3D::RoomJump(int32_t index) {
  if (index < 1 || index > RoomCount || !Rooms.Has(index) || !RMDevice || !RMViewport) return;
  Try([&] { RaumList->SetVisible(false); });
  const RoomRecord& room = Rooms[index];
  // n is capped at the size of the points vector, so a PointCount larger than the stored points is
  // never read past.
  const int32_t n = std::min(room.PointCount, static_cast<int32_t>(room.Points.size()));
  int32_t sx = 0, sz = 0;
  for (int32_t i = 0; i < n; ++i) {
    // If adding a coordinate would not fit in int32, N keeps the previous sum, and that point's
    // coordinate is left out.
    sx = N(sx + static_cast<double>(room.Points[static_cast<size_t>(i)].X), sx);
    sz = N(sz + static_cast<double>(room.Points[static_cast<size_t>(i)].Z), sz);
  }
  // The camera pivot goes to the mean X and Z of the points. Points with X 0, 400, 400, 0 give sx
  // = 800 and n = 4, so x = 200.
  const int32_t x = n > 0 ? N(static_cast<double>(sx) / n) : 0, z = n > 0 ? N(static_cast<double>(sz) / n) : 0;
  // The height is the first point's Y plus 16.
  const int32_t y = n > 0 ? N(room.Points[0].Y + 16.0) : 0;
  Try([&] {
    if (CameraPivotFrame) CameraPivotFrame->SetPosition(SceneFrame, static_cast<float>(x), static_cast<float>(y),
                                                         static_cast<float>(z));
  });
  RenderView();
}

}  // namespace kevor
