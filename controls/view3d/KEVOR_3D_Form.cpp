// The control's surface: constituents and menus, layout on resize, paint,
// and the end of the control.
#include <array>
#include <utility>

#include "controls/panels/KVKameraList.h"
#include "controls/panels/KVRaumList.h"
#include "controls/panels/KVTomObject.h"
#include "controls/panels/KVTomTextur.h"
#include "controls/panels/ListPanel.h"
#include "controls/services/KVHttp.h"
#include "controls/services/Mod_Global.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/KVPanel.h"
#include "controls/widgets/KVStateBar.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/Font.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Scale.h"
#include "platform/rm/PreparedRenderer.h"
#include "platform/text/Numbers.h"

namespace kevor {

using automation::Variant;
using widgets::Try;

namespace {

// Registers a factory under kProgId at static initialisation, so the class registry can create new
// instances of the control by that id.
automation::AutoRegister registration{KEVOR_3D::kProgId, "", [] { return std::make_shared<KEVOR_3D>(); }};

// Each tool panel starts at the 7-pixel margin in its design size and hidden; Resize moves it
// later. The extender is hidden only when placement returned one.
forms::ExtenderRef PlaceHidden(forms::UserControl& host, std::shared_ptr<forms::UserControl> control,
                               const std::string& name, double width, double height) {
  auto ext = forms::PlaceUserControl(host, std::move(control), name, 7, 7, width, height);
  if (ext) ext->SetVisible(false);
  return ext;
}

}  // namespace

KEVOR_3D::KEVOR_3D() = default;
KEVOR_3D::~KEVOR_3D() = default;

// The menu items are created here with empty captions and get their words from WordObjectMenu at
// the end of the menu block. Initialize dereferences M_Delete and the other item pointers, so
// Design must run first.
void KEVOR_3D::Design() {
  Surface().SetScaleMode(forms::vbPixels);
  Surface().SetBackColor(kDesignBackColor);
  Surface().SetForeColor(kDesignForeColor);
  Try([&] { Surface().SetFont(forms::Font::Create("Arial", 8.25)); });
  SetMousePointer(forms::vbCustom);

  // Property sets run inside Try, so one that fails does not stop the rest of the design.
  Panel1 = PlaceHidden(*this, std::make_shared<KVPanel>(), "Panel1", 70, 300);
  Try([&] {
    Panel1->put("Max", Variant(int32_t(360)));
    Panel1->put("Value", Variant(int32_t(90)));
  });
  // The status bar and HTTP start hidden; FetchDroppedFile and DropObject show them while a
  // catalogue file loads and hide them again.
  StateBar = PlaceHidden(*this, std::make_shared<KVStateBar>(), "StateBar", 400, 44);

  HTTP = PlaceHidden(*this, std::make_shared<KVHttp>(), "HTTP", 260, 20);
  ListPanel = PlaceHidden(*this, std::make_shared<kevor::ListPanel>(), "ListPanel", 150, 300);
  KameraList = PlaceHidden(*this, std::make_shared<KVKameraList>(), "KameraList", 200, 250);
  RaumList = PlaceHidden(*this, std::make_shared<KVRaumList>(), "RaumList", 200, 250);
  TomTextur = PlaceHidden(*this, std::make_shared<KVTomTextur>(), "TomTextur", 200, 300);
  TomObject = PlaceHidden(*this, std::make_shared<KVTomObject>(), "TomObject", 200, 300);
  Try([&] { TomTextur->put("Tag", Variant("A")); });
  Try([&] { TomObject->put("Tag", Variant("A")); });
  // When the zip object cannot be created, Try leaves CZIP unset; DropObject still hands it to
  // SetZipControl.
  Try([&] { CZIP = automation::CreateObject("ZLIBOCX2LibCtl.zlibIF"); });
  ConnectRenderCancel();

  // Builds a hidden, borderless, pixel-scaled white picture box and adds it to the control under
  // the given name.
  auto box = [&](const char* name) {
    auto p = std::make_shared<forms::PictureBox>();
    p->SetVisible(false);
    p->SetBorderStyle(0);
    p->SetScaleMode(forms::vbPixels);
    p->SetBackColor(0x00FFFFFF);
    Add(p, name);
    return p;
  };
  Export = box("Export");
  PicImport = box("PicImport");
  PicWMF = Add(std::make_shared<forms::Image>(), "PicWMF");
  PicWMF->SetVisible(false);
  WhitePic = Add(std::make_shared<forms::Image>(), "WhitePic");
  WhitePic->SetVisible(false);

  // The timer stays disabled until other code enables it; each 5 ms tick then runs WalkTick.
  Timer1 = std::make_unique<forms::Timer>();
  Timer1->SetEnabled(false);
  Timer1->SetInterval(5);
  Timer1Tag = "-1";

  MouseFrame = Add(std::make_shared<forms::Frame>(), "MouseFrame");
  MouseFrame->SetCaption("Mauszeiger");
  MouseFrame->SetVisible(false);
  // Index 13 gets no image, so 17 of the 18 slots from 0 to 17 are filled.
  for (int i = 0; i <= 17; ++i)
    if (i != 13) Image1[i] = MouseFrame->Add(std::make_shared<forms::Image>(), "Image1", i);
  for (int i = 1; i <= 5; ++i) PanelIcon[i] = MouseFrame->Add(std::make_shared<forms::Image>(), "PanelIcon", i);
  for (int i = 0; i <= 1; ++i) MImage1[i] = MouseFrame->Add(std::make_shared<forms::Image>(), "MImage1", i);
  DrawWalkCursors();
  // Each handler lives as long as its source, and each handler captures this.
  Timer1->TimerEvent().connectForSourceLife([this] { WalkTick(); });
  MouseDown.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { OnMouseDown(b, s, x, y); });
  MouseMove.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { OnMouseMove(b, s, x, y); });
  MouseUp.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { OnMouseUp(b, s, x, y); });
  ConnectPanels();

  // Entries added as "-" sit between the named items and are never bound to a pointer.
  MainObject.SetVisible(false);
  M_Edit = &MainObject.Add("");
  M_Copy = &MainObject.Add("");
  M_Insert = &MainObject.Add("");
  MainObject.Add("-");
  M_Rotate = &MainObject.Add("");
  MainObject.Add("-");
  M_Delete = &MainObject.Add("");
  MainObject.Add("-");
  M_DeleteAll = &MainObject.Add("");
  M_DeleteComplete = &MainObject.Add("");
  WordObjectMenu();
  MainEtage.SetVisible(false);
  MainEtage.Add("");  // M_Etage(1)
}

// Connects the menu clicks and the drop handler, so it needs the menu items that Design created.
void KEVOR_3D::Initialize() { ConnectFurnishingCommands(); }

// The status bar's waiting line and the object menu in the language in use.
void KEVOR_3D::WordObjectMenu() {
  const bool en = Mod_Global::LanguageCode == 1;
  Try([&] { StateBar->put("Caption", Variant(en ? "Please wait..." : "Bitte etwas Geduld...")); });
  // Each item pairs its German caption (index 0) with its English one (index 1).
  const std::pair<forms::Menu*, std::array<const char*, 2>> items[] = {
      {M_Edit, {"&Bearbeiten", "&Edit"}},
      {M_Copy, {"&Kopieren", "&Copy"}},
      {M_Insert, {"&Einfügen", "&Paste"}},
      {M_Rotate, {"&Drehung ändern", "Change &rotation"}},
      {M_Delete, {"&Löschen", "&Delete"}},
      {M_DeleteAll, {"Alle Objekte der E&tage löschen", "Delete &all objects of this floor"}},
      {M_DeleteComplete, {"Alle Objekte des &Projekts löschen", "Delete all &objects of this project"}},
  };
  // Items that were never created are skipped.
  for (const auto& [menu, words] : items)
    if (menu) menu->SetCaption(words[en ? 1 : 0]);
}

// ---------------------------------------------------------------- layout

void KEVOR_3D::Resize() {
  // Every panel is drawn with a 7-pixel margin on each side. With a height of 500, each panel is
  // moved to a height of 486.
  const double w = ScaleWidth(), h = ScaleHeight();
  for (const auto& panel : {Panel1, ListPanel, TomTextur, TomObject})
    Try([&] { panel->Move(7, 7, panel->Width(), h - 14); });
  double barLeft = 7, barTop = 0, barWidth = w - 14;
  // The status bar lies along the bottom inside the margins. When reading its height fails, barTop
  // stays 0.
  Try([&] {
    barTop = h - 7 - StateBar->Height();
    StateBar->Move(barLeft, barTop, barWidth);
  });
  // HTTP takes the right two thirds of the bar. For w = 600, barWidth is 586, so HTTP starts at
  // 202.33 and is 389.67 wide.
  Try([&] { HTTP->Move(barLeft + barWidth / 3, barTop + 2, barWidth - barWidth / 3 - 1); });
  // The lists fill the height but stop at 250 pixels. A height that does not fit in 32 bits leaves
  // that list where it is.
  for (const auto& list : {KameraList, RaumList})
    Try([&] {
      const auto listHeight = text::CheckedToI4(h - 14);
      if (!listHeight) return;
      list->Move(7, 7, list->Width(), std::min<int32_t>(*listHeight, 250));
    });
  // As after every change of what the view shows in these files, the render capture is dropped.
  DropRenderCapture();
  // Until a device exists, only the size it should get is recorded.
  if (!RMDevice) {
    // The renderer made ready at start-up gets the size of the device to come.
    const auto width = text::CheckedToI4(w), height = text::CheckedToI4(h);
    if (width && height) rm::PreferPreparedSize(*width, *height);
    return;
  }
  // When the size is unchanged there is nothing to rebuild. Otherwise the device and viewport are
  // created again and the view is drawn.
  if (w == DeviceWidth && h == DeviceHeight) return;
  CreateDeviceAndViewport();
  RenderView();
}

void KEVOR_3D::Paint() { RepaintView(); }

// ---------------------------------------------------------------- end

void KEVOR_3D::Terminate() {
  DisconnectPanels();
  Destroy();
  work_.Remove();
}

void KEVOR_3D::Destroy() {
  ReleaseScene();
  DropRenderCapture();
  work_.Clean();
}

int32_t KEVOR_3D::hWndValue() const { return static_cast<int32_t>(hWnd()); }

}  // namespace kevor
