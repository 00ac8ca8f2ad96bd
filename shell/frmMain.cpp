#include "shell/frmMain.h"

#include <algorithm>
#include <vector>

#include "controls/widgets/KVPicMenue.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Font.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Screen.h"
#include "platform/fs/Paths.h"
#include "platform/text/Strings.h"
#include "platform/webengine/BrowserLoader.h"
#include "platform/win/MessageLoop.h"
#include "shell/ControlHost.h"
#include "shell/ShellPictures.h"
#include "shell/frmMain_Texts.h"
#include "shell/modLanguage.h"
#include "shell/modPaths.h"

namespace zimview {

namespace {

using automation::PropertyBag;
using automation::Variant;
using Bar = kevor::KVPicMenue::DispId;

constexpr uint32_t kWindowBack = 0x00C08080;
constexpr uint32_t kToolBack = 0x00B07070;
constexpr uint32_t kComboBack = 0x00FFC0C0;
// Where the category captions of the portal bar start, in twips.
constexpr double kCategoryLeft[8] = {60, 600, 3855, 5145, 6945, 2190, 8070, 10155};

// A design place in twips as a pixel rectangle.
RECT Twips(double l, double t, double w, double h) {
  const auto px = [](double v) { return static_cast<int>(v / 15); };
  return RECT{px(l), px(t), px(l) + px(w), px(t) + px(h)};
}

PropertyBag BarDesign(int32_t titleWidth, float titleHeight, uint32_t back, const char* caption, bool picture,
                      bool hand) {
  PropertyBag bag;
  bag.WriteProperty("breit", Variant(titleWidth));
  bag.WriteProperty("height", Variant(titleHeight));
  bag.WriteProperty("backcolor", Variant(static_cast<int32_t>(back)));
  bag.WriteProperty("forecolor", Variant(int32_t(0x00FFFFFF)));
  if (*caption) bag.WriteProperty("caption", Variant(caption));
  if (picture) bag.WriteProperty("picture", Variant(automation::ObjectRef(ShellPictures::BarIcon())));
  if (hand) {
    bag.WriteProperty("mousepointer", Variant(int16_t(forms::vbCustom)));
    bag.WriteProperty("mouseicon", Variant(automation::ObjectRef(ShellPictures::HandCursor())));
  }
  return bag;
}

}  // namespace

frmMain::frmMain(Settings settings, std::string rawCommandLine)
    : settings_(std::move(settings)), rawCommandLine_(std::move(rawCommandLine)) {
  SetBorderStyle(forms::vbBSNone);
  SetControlBox(false);
  SetScaleMode(forms::vbPixels);
  SetFont(forms::Font::Create("Arial", 8.25));
  Surface().SetBackColor(kWindowBack);
  SetCaption("3D-Zimmerix");
  Loaded.connectForSourceLife([this] { Form_Load(); });
}

// ---------------------------------------------------------------- design

void frmMain::Design() {
  LoadControlLibraries();
  Move(0, 0, forms::ScreenWidth(), forms::ScreenHeight());

  Image2 = Add<forms::Image>("Image2");
  Image2->SetStretch(true);
  Image2->SetPixelRect(Twips(15, 0, 6750, 390));
  Image2->SetPicture(ShellPictures::TitleStrip());

  Label1 = Add<forms::Label>("Label1");
  Label1->SetBackStyle(0);
  Label1->SetForeColor(0x00FFD0D0);
  Label1->SetFont(forms::Font::Create("Arial", 9.75, true));
  Label1->SetPixelRect(Twips(75, 75, 2565, 240));
  Label1->SetAutoSize(true);

  for (int i = 0; i < 2; ++i) {
    auto img = Add(std::make_shared<forms::Image>(), "Image1", i);
    img->SetPixelRect(Twips(i == 0 ? 10500 : 10860, 30, 330, 330));
    img->SetPicture(i == 0 ? ShellPictures::MinimiseButton() : ShellPictures::CloseButton());
    img->SetMousePointer(forms::vbCustom);
    img->SetMouseIcon(ShellPictures::HandCursor());
    img->Click.connect(links_, [this, i] { Image1_Click(i); });
    Image1[i] = img;
  }

  DesignBars();
  DesignToolBars();
  DesignView();
  DesignBrowserBars();

  const PropertyBag status = BarDesign(200, 26, kToolBack, "Noch kein Projekt geladen...", true, false);
  KVM(7) = PlaceControl(*this, kKVPicMenueProgId, "KVM7", Twips(0, 6750, 4920, 390), &status);
  ConnectEvents();
  Form_Resize();
}

void frmMain::DesignBars() {
  // First row, left to right: FILE, LIGHT, VIEW, MATERIAL, 3D-OBJECTS, HELP & INFO, UPDATE.
  const int row[] = {1, 3, 2, 4, 5, 8, 9};
  for (int i = 0; i < 7; ++i) {
    const int n = row[i];
    const char* title = "";
    for (const auto& t : Texts::BarTexts())
      if (t.bar == n) title = t.titleDe;
    const PropertyBag bag = BarDesign(100, 27, kWindowBack, title, true, n == 1);
    KVM(n) = PlaceControl(*this, kKVPicMenueProgId, "KVM" + std::to_string(n), Twips(i * 1500.0, 390, 1500, 405),
                          &bag);
  }
  const PropertyBag filler = BarDesign(98, 27, kWindowBack, "", false, false);
  KVM(6) = PlaceControl(*this, kKVPicMenueProgId, "KVM6", Twips(10500, 390, 1095, 405), &filler);
}

void frmMain::DesignToolBars() {
  const PropertyBag b11 = BarDesign(300, 27, kToolBack, "", true, false);
  const PropertyBag b12 = BarDesign(100, 27, kToolBack, "", true, false);
  const PropertyBag b10 = BarDesign(318, 27, kToolBack, "", false, false);
  KVM(11) = PlaceControl(*this, kKVPicMenueProgId, "KVM11", Twips(0, 795, 4500, 405), &b11);
  KVM(12) = PlaceControl(*this, kKVPicMenueProgId, "KVM12", Twips(4500, 795, 1500, 405), &b12);
  KVM(10) = PlaceControl(*this, kKVPicMenueProgId, "KVM10", Twips(6000, 795, 5745, 405), &b10);

  const auto combo = [this](const forms::ExtenderRef& bar, const char* name, const RECT& r) {
    auto c = std::make_shared<forms::ComboBox>();
    c->SetStyle(2);
    c->SetBackColor(kComboBack);
    c->SetTag(Variant("0"));
    c->SetPixelRect(r);
    if (bar && bar->Object()) bar->Object()->Add(c, name);
    else Add(c, name);
    c->ZOrder(0);  // above the bar's own title strip
    return c;
  };
  Combo1 = combo(KVM(11), "Combo1", Twips(315, 30, 2655, 330));
  Combo3 = combo(KVM(11), "Combo3", Twips(3015, 30, 1425, 330));
  Combo2 = combo(KVM(12), "Combo2", Twips(315, 30, 1125, 330));
  Combo4 = combo(KVM(10), "Combo4", Twips(30, 15, 2910, 330));
  Combo4->SetVisible(false);
  for (const auto& e : Texts::ComboEntries(3, false)) Combo3->AddItem(e);
  Combo3->SetListIndex(0);
}

void frmMain::DesignView() {
  PropertyBag view;
  view.WriteProperty("backcolor", Variant(int32_t(0x00800000)));
  view.WriteProperty("movemode", Variant(int32_t(1)));
  view.WriteProperty("schrittweite", Variant(int32_t(0)));
  view.WriteProperty("lightposition", Variant(int32_t(121)));
  view.WriteProperty("ambientcolor", Variant(int32_t(0x00FFFFFF)));
  view.WriteProperty("uselandscape", Variant::boolean(true));
  Browser = Add(std::shared_ptr<webengine::BrowserControl>(std::make_shared<webengine::LazyBrowser>()), "Browser");
  Browser->SetPixelRect(Twips(10620, 4185, 2880, 2250));
  // Hidden until a page arrives (that shows it): behind the view only its
  // border would show, over the frame's own, for a window-sized surface.
  Browser->SetVisible(false);
  KV3D = PlaceControl(*this, kKEVOR3DProgId, "KV3D", Twips(-30, 1260, 9705, 5400), &view);

  Shape1 = Add<forms::Shape>("Shape1");
  Shape1->SetBorderColor(0x000000);
  Shape1->SetPixelRect(Twips(45, 1215, 10515, 4155));

  Picture4 = Add<forms::PictureBox>("Picture4");
  Picture4->SetBorderStyle(0);
  Picture4->SetForeColor(0x00FFFFFF);
  Picture4->SetPixelRect(Twips(1005, 3840, 9645, 7020));
  Picture4->SetAutoSize(true);
  Picture4->SetPicture(ShellPictures::StartPicture());
  // Until the first view switch: the start picture in front of the view,
  // the hidden browser behind both.
  Browser->ZOrder(1);
  Picture4->ZOrder(0);
}

void frmMain::DesignBrowserBars() {
  const PropertyBag b13 = BarDesign(508, 27, kToolBack, "", false, false);
  KVM(13) = PlaceControl(*this, kKVPicMenueProgId, "KVM13", Twips(1575, 1860, 7635, 405), &b13, false);
  if (KVM(13) && KVM(13)->Object()) {
    auto& bar = *KVM(13)->Object();
    const double naviLeft[] = {1350, 1815, 2295, 2760, 3240, 3720, 150};
    const double naviTop[] = {45, 45, 45, 45, 30, 30, 105};
    for (int i = 0; i < 7; ++i) {
      // Windowed, so that they show above the bar's title strip.
      auto n = bar.Add(std::make_shared<forms::PictureBox>(), "Navi", i);
      n->SetBorderStyle(0);
      n->SetPixelRect(Twips(naviLeft[i], naviTop[i], i == 6 ? 960 : 300, i == 6 ? 180 : 300));
      n->SetAutoSize(true);
      n->SetPicture(ShellPictures::NaviPicture(i));
      n->ZOrder(0);
      if (i == 5) {
        n->SetMousePointer(forms::vbCustom);
        n->SetMouseIcon(ShellPictures::HandCursor());
      }
      Navi[i] = n;
    }
    Navi[6]->SetEnabled(false);
    Picture1 = bar.Add<forms::PictureBox>("Picture1");
    Picture1->SetBorderStyle(0);
    Picture1->SetPixelRect(Twips(4170, 45, 480, 330));
    Picture1->SetVisible(false);
    Picture1->ZOrder(0);
    Picture3 = bar.Add<forms::PictureBox>("Picture3");
    Picture3->SetBorderStyle(0);
    Picture3->SetBackColor(kToolBack);
    Picture3->SetPixelRect(Twips(4665, 60, 2880, 285));
    Picture3->ZOrder(0);
  }
  const PropertyBag b14 = BarDesign(800, 27, kToolBack, "", true, false);
  KVM(14) = PlaceControl(*this, kKVPicMenueProgId, "KVM14", Twips(0, 2580, 12540, 405), &b14, false);
  if (KVM(14) && KVM(14)->Object()) {
    Picture2 = KVM(14)->Object()->Add<forms::PictureBox>("Picture2");
    Picture2->SetBorderStyle(0);
    Picture2->SetBackColor(kToolBack);
    Picture2->SetPixelRect(Twips(435, 60, 12300, 270));
    Picture2->ZOrder(0);
    const auto font = forms::Font::Create("Arial", 8.25, true);
    font->SetUnderline(true);
    for (int i = 0; i < 8; ++i) {
      auto l = Picture2->Add(std::make_shared<forms::Label>(), "Label2", i);
      l->SetBackStyle(0);
      l->SetForeColor(0x00FFF0F0);
      l->SetFont(font);
      l->SetAlignment(2);
      l->SetPixelRect(Twips(kCategoryLeft[i], 30, 1000, 210));
      l->SetAutoSize(true);
      l->SetMousePointer(forms::vbCustom);
      l->SetMouseIcon(ShellPictures::HandCursor());
      Label2[i] = l;
    }
  }
}

void frmMain::ConnectEvents() {
  Activate.connectForSourceLife([this] { Form_Activate(); });
  Click.connectForSourceLife([this] { Form_Click(); });
  Unloading.connectForSourceLife([this](int16_t& cancel) { Form_Unload(cancel); });
  Resize.connectForSourceLife([this] { Form_Resize(); });
  const std::pair<std::shared_ptr<forms::ComboBox>, int> boxes[] = {{Combo1, 1}, {Combo2, 2}, {Combo3, 3}, {Combo4, 4}};
  for (const auto& [box, n] : boxes) box->Click.connect(links_, [this, n = n] { Combo_Click(n); });
  if (KV3D && KV3D->Object())
    KV3D->Object()->advise([this](int number, std::vector<Variant>& args) { KV3D_Event(number, args); });
  ConnectMenus();
  ConnectBrowser();
  ConnectNews();
}

// ---------------------------------------------------------------- loading step

void frmMain::Form_Load() {
  // The language, asked for when no choice is stored.
  CarryOn([] {
    const int32_t stored = ReadLanguageSetting();
    if (stored == -1) ChooseLanguage();
    else LanguageCode = stored;
  });
  // The browser starts on an empty page; the view works in the per-user folder.
  CarryOn([&] { Browser->Navigate("about:blank"); });
  PageMissing = WindowStarted != 0;
  PutProp(KV3D, "AppPath", Variant(ProgramDataFolder()));
  // The window's title.
  CarryOn([&] { Label1->SetCaption(Texts::TitleText()); });
  // Every tool box back to its first entry; a box that changes passes
  // the entry on to the view (map off, automatic step, opaque map, walk).
  // A language change leaves the view as it is: the boxes keep their entries.
  const bool languageChange = WindowStarted != 0;
  if (!languageChange)
    for (const auto& box : {Combo1, Combo2, Combo3, Combo4}) CarryOn([&] { box->SetListIndex(0); });
  SetTexts();
  SetCursors();
  // The first load shows the window and starts the view.
  if (WindowStarted == 0) {
    CarryOn([&] { Show(); });
    CarryOn([] { win::DoEvents(); });
    CallMethod(KV3D, "Start");
    CarryOn([] { win::DoEvents(); });
  }
  WindowStarted = 1;
  // Walking step "Minimal".
  if (!languageChange) CarryOn([&] { Combo2->SetListIndex(1); });
}

void frmMain::SetTexts() {
  const bool en = English();
  // The translation service's credit on the browser bar shows only in English.
  CarryOn([&] {
    if (Picture1) Picture1->SetVisible(en);
  });
  // The tool boxes' entries in the language; Combo3 keeps its entries and its
  // selection, and after a language change the other boxes show the entry they
  // showed before.
  for (const auto& [box, n] : {std::pair{Combo1, 1}, std::pair{Combo2, 2}, std::pair{Combo4, 4}}) {
    CarryOn([&, box = box, n = n] {
      const int32_t shown = box->ListIndex();
      box->Clear();
      for (const auto& e : Texts::ComboEntries(n, en)) box->AddItem(e);
      if (WindowStarted != 0 && shown >= 0) SelectQuietly(*box, shown);
    });
  }
  // Category captions, then the tips of the browser buttons and tool boxes.
  for (auto& [i, label] : Label2) CarryOn([&, i = i, l = label] { l->SetCaption(Texts::CategoryLabel(i, en)); });
  FlowCategoryLabels();
  for (auto& [i, navi] : Navi) CarryOn([&, i = i, n = navi] { n->SetToolTipText(Texts::NaviTip(i, en)); });
  const std::pair<std::shared_ptr<forms::ComboBox>, int> boxes[] = {{Combo1, 1}, {Combo2, 2}, {Combo3, 3}, {Combo4, 4}};
  for (const auto& [box, n] : boxes) CarryOn([&, box = box, n = n] { box->SetToolTipText(Texts::ComboTip(n, en)); });
  // The bars' titles and tips, the window buttons' tips.
  for (const auto& t : Texts::BarTexts()) {
    const auto& bar = KVM(t.bar);
    if (!bar) continue;
    CarryOn([&] { bar->SetToolTipText(en ? t.tipEn : t.tipDe); });
    // The status bar keeps the line of the project that is open.
    const bool projectLine = t.bar == 7 && !projectLine_.empty();
    PutPropId(bar, Bar::Caption, Variant(projectLine ? projectLine_ : std::string(en ? t.titleEn : t.titleDe)));
  }
  for (auto& [i, img] : Image1) CarryOn([&, i = i, m = img] { m->SetToolTipText(Texts::WindowButtonTip(i, en)); });
  SetMenus();
  // The view and the browser follow the language.
  PutProp(KV3D, "SetLanguage", Variant(LanguageCode));
  if (Browser) Browser->SetEnglish(en);
}

// The category captions stand in one row at their places; a caption longer
// than its place (the English ones) moves those right of it along.
void frmMain::FlowCategoryLabels() {
  std::vector<std::pair<double, std::shared_ptr<forms::Label>>> row;
  for (auto& [i, label] : Label2)
    if (label && i >= 0 && i < 8) row.emplace_back(kCategoryLeft[i], label);
  std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  constexpr int kGap = 8;  // pixels between two captions
  int right = 0;
  for (const auto& [left, label] : row) {
    RECT r = label->PixelRect();
    const int x = std::max(Twips(left, 0, 0, 0).left, right == 0 ? 0 : right + kGap);
    r = RECT{x, r.top, x + r.width(), r.bottom};
    label->SetPixelRect(r);
    right = r.right;
  }
}

void frmMain::SetMenus() {
  const bool en = English();
  for (int n : Texts::MenuBars()) {
    const auto& bar = KVM(n);
    CallMethodId(bar, Bar::MenueClear);
    for (const auto& item : Texts::MenuItems(n, en, settings_.PortalName)) CallMethodId(bar, Bar::MenueAdd, {Variant(item)});
    CallMethodId(bar, Bar::MenueCreate);
  }
}

void frmMain::SetCursors() {
  if (!KVM(1)) return;
  Variant hand;
  CarryOn([&] { hand = KVM(1)->getId(Bar::MouseIcon); });
  for (int n : {2, 3, 4, 5, 8, 9}) {
    const auto& bar = KVM(n);
    if (!bar) continue;
    CarryOn([&] {
      std::vector<Variant> args{hand};
      bar->Invoke(Bar::MouseIcon, automation::InvokeKind::PropertyPutRef, args);
    });
    PutPropId(bar, Bar::MousePointer, Variant(int16_t(forms::vbCustom)));
  }
  // The news bar shows the hand over entries with a link.
  if (const auto& news = KVM(7))
    CarryOn([&] {
      std::vector<Variant> args{hand};
      news->Invoke(Bar::MouseIcon, automation::InvokeKind::PropertyPutRef, args);
    });
  CarryOn([&] {
    if (Navi.count(5))
      for (int i = 0; i < 5; ++i) {
        Navi[i]->SetMouseIcon(Navi[5]->MouseIcon());
        Navi[i]->SetMousePointer(Navi[5]->MousePointer());
      }
  });
  CarryOn([&] {
    if (Label2.count(0)) {
      Picture4->SetMouseIcon(Label2[0]->MouseIcon());
      Picture4->SetMousePointer(Label2[0]->MousePointer());
    }
  });
}

// ---------------------------------------------------------------- activation, click, unloading

void frmMain::Form_Activate() {
  if (WindowStarted != 0) return;
  WindowStarted = 1;
  if (!text::Trim(rawCommandLine_).empty()) return;
  CarryOn([] { win::DoEvents(); });
  NavigatePortal(PortalPage("modul=200", "%2findex.php4%3fmodul%3d200"));
  FocusPage();
  CarryOn([] { win::DoEvents(); });
}

void frmMain::Form_Click() {
  for (int n = 1; n <= 9; ++n) CallMethodId(KVM(n), Bar::MenueHide);
}

void frmMain::Form_Unload(int16_t& Cancel) {
  CallMethod(KV3D, "RenderAbort");
  // The view answers False when a changed project was neither saved nor
  // given up (the question closed, the save cancelled or failed): the window
  // and the project stay.
  const Variant goOn = CallMethod(KV3D, "AskForSaving");
  bool close = true;
  CarryOn([&] {
    if (!goOn.isEmpty()) close = goOn.toBool();
  });
  if (!close) {
    Cancel = 1;
    return;
  }
  CallMethod(KV3D, "Destroy");
  CarryOn([&] { Browser->Stop(); });
  Timer1.SetEnabled(false);
}

void frmMain::Image1_Click(int index) {
  if (index == 0) CarryOn([&] { Minimise(); });
  if (index == 1) CarryOn([&] { Unload(); });
}

// ---------------------------------------------------------------- 3D view

bool frmMain::LoadFile(const std::string& FileName) {
  Show3DView();
  const Variant opened = CallMethod(KV3D, "LoadFile", {Variant(FileName)});
  PutProp(KV3D, "ShowPanorama", Variant::boolean(Combo4->ListIndex() != 0));
  return AfterOpen(opened);
}

// With no project open, an open that failed shows the start picture again
// rather than an empty view, and so does the way back from the portal.
bool frmMain::AfterOpen(const Variant& answer) {
  bool opened = false;
  CarryOn([&] { opened = answer.toBool(); });
  if (opened) projectOpen_ = true;
  if (opened || projectOpen_) return opened;
  ProjectViewOpened = 0;
  CarryOn([&] {
    Picture4->SetVisible(true);
    Picture4->ZOrder(0);
  });
  return false;
}

void frmMain::Combo_Click(int n) {
  for (int bar : {1, 2, 3, 4, 5, 7, 8, 9}) CallMethodId(KVM(bar), Bar::MenueHide);
  forms::ComboBox* box = n == 1 ? Combo1.get() : n == 2 ? Combo2.get() : n == 3 ? Combo3.get() : Combo4.get();
  const int32_t entry = box->ListIndex();
  if (entry < 0) return;
  // Tag 1: the entry shows the view's state and is not passed back.
  double tag = 0;
  CarryOn([&] { tag = box->Tag().toR8(); });
  if (tag == 1) return;
  switch (n) {
    case 1:
      PutProp(KV3D, "UseMap", Variant(entry));
      // The view draws the map only when it repaints: show the new mode now.
      CallMethod(KV3D, "Refresh");
      break;
    case 2: PutProp(KV3D, "WalkStep", Variant(entry)); break;
    case 3: PutProp(KV3D, "UseMapTransparent", Variant::boolean(entry != 0)); break;
    case 4: PutProp(KV3D, "ShowPanorama", Variant::boolean(entry != 0)); break;
  }
}

// Shows an entry without passing it on to the view (the view's own state).
void frmMain::SelectQuietly(forms::ComboBox& box, int32_t entry) {
  box.SetTag(Variant("1"));
  CarryOn([&] { box.SetListIndex(entry); });
  box.SetTag(Variant("0"));
}

void frmMain::KV3D_Event(int number, std::vector<Variant>& args) {
  const automation::EventInfo* info = nullptr;
  CarryOn([&] { info = KV3D->Object()->typeInfo().findEvent(number); });
  if (!info || args.empty()) return;
  const std::string& name = info->name;
  const auto select = [this](forms::ComboBox& box, const Variant& v) {
    CarryOn([&] { SelectQuietly(box, v.toI4()); });
  };
  if (name == "OnFileLoad") {
    projectOpen_ = true;
    projectLine_ = winfs::ShownPath(args[0].toString());
    PutPropId(KVM(7), Bar::Caption, Variant(projectLine_));
  } else if (name == "OnNewMapMode") {
    select(*Combo1, args[0]);
  } else if (name == "OnEnableMoveMode") {
    bool on = false;
    CarryOn([&] { on = args[0].toI4() == -1; });
    CarryOn([&] {
      Combo4->SetVisible(on);
      if (on) Combo4->ZOrder(0);
    });
  } else if (name == "OnSwitchToPanorama") {
    select(*Combo4, args[0]);
  }
}

}  // namespace zimview
