/*
 * Builds the drop-down menu bar from a title strip with a lazily painted gradient, an icon and a
 * hidden list picture. Property setters and ReadProperties change state and then call Refresh.
 * Refresh works out the edge colours, schedules the strip's repaint and rebuilds the list through
 * MenueCreate, and PaintList relies on those edge colours. MenueShow enlarges the control, shows
 * the list, clips the window to title plus list with fitShape and starts a dismiss watch.
 * MenueHide, a press on an item or a press on the bar's own surface stop that watch and hide the
 * list again.
 */
#include "controls/widgets/KVPicMenue.h"

#include <algorithm>
#include <functional>

#include "controls/widgets/KVPicMenueGradient.h"
#include "controls/widgets/KVPicMenueList.h"
#include "controls/widgets/WidgetMath.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/Extender.h"
#include "platform/forms/MousePointer.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace kevor {

using automation::Args;
using automation::Variant;
using automation::ReadSetting;
using widgets::Try;

namespace {

// Back colour given to both the title strip and the list in Design. The stored BackColor later
// replaces the title's, and MenueCreate copies the title's colour onto the list.
constexpr uint32_t kPartBack = 0x00E0E0E0;
// Default for BackColor, passed both when reading and as the default when writing.
constexpr uint32_t kDefaultBack = 0x8000000F;
// Title height used when no height is stored, and the strip's first height in Design.
constexpr double kDefaultTitleHeight = 24;
// Sizes from a host's stored form are outside input: a strip larger than
// these would only allocate memory without showing anything more.
constexpr double kMaxTitleWidth = 4096;
constexpr double kMaxTitleHeight = 512;
// The icon's left inset inside the title, also used when centring it in TitleResized.
constexpr double kIconLeft = 4;

// Registers a factory under the ProgId and class id, so a bar can be created late-bound.
automation::AutoRegister g_register{kKVPicMenueProgId, kKVPicMenueClsid, [] { return std::make_shared<KVPicMenue>(); }};

// NaN becomes 0, negatives become 0 and large values are capped; for example Clamp(5000, 4096) is
// 4096.
double Clamp(double v, double max) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, max); }

// The title strip draws its picture when it is next painted, once for however
// many changes came before: a bar gets a dozen of them (size, colours, font,
// caption) before it is first shown.
class TitleStrip final : public forms::PictureBox {
 public:
  // The painter set in Design captures this, so the destructor clears it.
  void SetPainter(std::function<void()> paint) { paint_ = std::move(paint); }
  // Only marks the strip and invalidates it, so ten Redraw calls before the next paint still give
  // a single paint_ call.
  void Redraw() {
    pending_ = true;
    Invalidate();
  }

 protected:
  // pending_ is cleared before paint_ runs, so a Redraw made during painting schedules one more
  // paint. The base class then shows the AutoRedraw picture.
  void PaintWindow(win32::HWND hwnd) override {
    if (pending_ && paint_) {
      pending_ = false;
      paint_();
    }
    PictureBox::PaintWindow(hwnd);
  }

 private:
  std::function<void()> paint_;
  bool pending_ = false;
};

// The static_cast holds because Design, the only place that assigns Title, always makes it a
// TitleStrip.
TitleStrip& Strip(const std::shared_ptr<forms::PictureBox>& title) { return static_cast<TitleStrip&>(*title); }

}  // namespace

KVPicMenue::KVPicMenue() = default;
// The watch is cancelled first so its callback cannot call MenueHide on this object afterwards.
// Clearing the painter drops the lambda that holds this.
KVPicMenue::~KVPicMenue() {
  stopWatching();
  if (Title) Strip(Title).SetPainter(nullptr);
}

// ---------------------------------------------------------------- lifecycle

void KVPicMenue::Design() {
  // Every child size and position below is in pixels.
  Surface().SetScaleMode(forms::vbPixels);

  auto strip = std::make_shared<TitleStrip>();
  // The painter is wrapped in Try so that a failure while drawing stays inside the paint.
  strip->SetPainter([this] { Try([&] { PaintTitle(); }); });
  Title = strip;
  Title->SetBorderStyle(0);
  Title->SetScaleMode(forms::vbPixels);
  Title->SetMousePointer(forms::vbArrow);
  Title->SetBackColor(kPartBack);
  // AutoRedraw keeps what PaintTitle draws, so the base PaintWindow can show it again later.
  Title->SetAutoRedraw(true);
  Add(Title, "Title");

  Image1 = std::make_shared<forms::Image>();
  Image1->SetEnabled(false);
  Title->Add(Image1, "Image1");
  // TitleResized later centres the icon vertically, and ReadProperties sets its picture.
  Image1->Move(0, 0.0, 24, 24);

  MenuePic = std::make_shared<forms::PictureBox>();
  MenuePic->SetBorderStyle(0);
  MenuePic->SetScaleMode(forms::vbPixels);
  MenuePic->SetBackColor(kPartBack);
  MenuePic->SetAutoRedraw(true);
  // The list starts hidden and only MenueShow makes it visible.
  MenuePic->SetVisible(false);
  Add(MenuePic, "MenuePic");

  // A title resize re-centres the icon and refreshes everything, and a click toggles the list.
  Title->Resize.connectForSourceLife([this] { TitleResized(); });
  Title->Click.connectForSourceLife([this] { TitleClicked(); });
  Title->DblClick.connectForSourceLife([this] { raiseEvent(evDblClick); });
  // The mouse arguments go by reference: RaiseMouse copies back any values the host's handler
  // changed.
  Title->MouseDown.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseDown, b, s, x, y); });
  Title->MouseMove.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseMove, b, s, x, y); });
  Title->MouseUp.connectForSourceLife([this](int16_t& b, int16_t& s, float& x, float& y) { RaiseMouse(evMouseUp, b, s, x, y); });
  // Only y is used, because the items are stacked vertically.
  MenuePic->MouseDown.connectForSourceLife([this](int16_t&, int16_t&, float&, float& y) { ListPressed(y); });
  // A press on the bar's own surface, outside title and list.
  MouseDown.connectForSourceLife([this](int16_t&, int16_t&, float&, float&) {
    stopWatching();
    Try([&] { MenuePic->SetVisible(false); });
    fitShape();
    win::DoEvents();
  });

  // Starting size of 381 x 24 px. ReadProperties then moves the strip to the stored width and
  // height.
  Title->Move(0, 0.0, 381, kDefaultTitleHeight);
}

// A new instance starts with no caption and no items.
void KVPicMenue::InitProperties() {
  Caption.clear();
  MenueItems.clear();
  MenueCount = 0;
}

void KVPicMenue::ReadProperties(const automation::PropertyBag& bag) {
  // Each ReadSetting takes a name, a default and an applier that runs with the stored value or the
  // default.
  ReadSetting(bag, "BackColor", widgets::FromColor(kDefaultBack), [&](const Variant& v) { Title->SetBackColor(widgets::ToColor(v)); });
  // "Breit" is the stored key for TitleWidth; the value is clamped to 0..4096.
  ReadSetting(bag, "Breit", Variant(int32_t(0)), [&](const Variant& v) { TitleWidth = static_cast<int32_t>(Clamp(v.toI4(), kMaxTitleWidth)); });
  ReadSetting(bag, "ForeColor", Variant(int32_t(0)), [&](const Variant& v) { ForeColor = widgets::ToColor(v); });
  ReadSetting(bag, "Enabled", Variant::boolean(true), [&](const Variant& v) { UserControl::SetEnabled(v.toBool()); });
  ReadSetting(bag, "Font", widgets::FromFont(Ambient().Font), [&](const Variant& v) { Title->SetFont(widgets::ToFont(v)); });
  ReadSetting(bag, "Picture", Variant::nothing(), [&](const Variant& v) { Image1->SetPicture(widgets::ToPicture(v)); });
  ReadSetting(bag, "MouseIcon", Variant::nothing(), [&](const Variant& v) { Title->SetMouseIcon(widgets::ToPicture(v)); });
  ReadSetting(bag, "MousePointer", Variant(int16_t(0)), [&](const Variant& v) { Title->SetMousePointer(v.toI2()); });
  ReadSetting(bag, "Caption", Variant(""), [&](const Variant& v) { Caption = v.toString(); });
  // A width of 0, meaning nothing was stored, takes the control's current width: a control 300
  // wide gives TitleWidth 300.
  if (TitleWidth == 0) Try([&] { TitleWidth = static_cast<int32_t>(Clamp(ScaleWidth(), kMaxTitleWidth)); });
  // Height is read after the width because this Move uses TitleWidth. The height is clamped to
  // 0..512.
  ReadSetting(bag, "Height", Variant(float(kDefaultTitleHeight)), [&](const Variant& v) {
    Title->Move(0, 0.0, TitleWidth, Clamp(v.toR8(), kMaxTitleHeight));
  });
  // Repaints once, after every setting has been applied.
  Refresh();
}

void KVPicMenue::WriteProperties(automation::PropertyBag& bag) {
  // The host's ambient font is the default for Font, so the same default is used when reading and
  // when writing.
  const forms::FontRef ambient = Ambient().Font;
  // Each write is wrapped on its own, so one failing property does not stop the rest.
  Try([&] { bag.WriteProperty("Breit", Variant(TitleWidth), Variant(int32_t(0))); });
  Try([&] { bag.WriteProperty("BackColor", widgets::FromColor(GetBackColor()), widgets::FromColor(kDefaultBack)); });
  Try([&] {
    // Saved as the strip's pixel ScaleHeight, which ReadProperties reads back through toR8.
    bag.WriteProperty("Height", Variant(static_cast<float>(TitleHeightPx())), Variant(float(kDefaultTitleHeight)));
  });
  Try([&] { bag.WriteProperty("ForeColor", widgets::FromColor(ForeColor), Variant(int32_t(0))); });
  Try([&] { bag.WriteProperty("Enabled", Variant::boolean(UserControl::Enabled()), Variant::boolean(true)); });
  Try([&] { bag.WriteProperty("Font", widgets::FromFont(Title->GetFont()), widgets::FromFont(ambient)); });
  Try([&] { bag.WriteProperty("Picture", widgets::FromPicture(Image1->Picture()), Variant::nothing()); });
  Try([&] { bag.WriteProperty("MouseIcon", widgets::FromPicture(Title->MouseIcon()), Variant::nothing()); });
  Try([&] { bag.WriteProperty("MousePointer", Variant(Title->MousePointer()), Variant(int16_t(0))); });
  Try([&] { bag.WriteProperty("Caption", Variant(Caption), Variant("")); });
}

void KVPicMenue::Resize() {
  // Only pins the strip to the top-left corner; resizing the control leaves the strip's size as it
  // is.
  Try([&] { Title->Move(0, 0.0); });
}

// ---------------------------------------------------------------- painting

double KVPicMenue::TitleHeightPx() const { return Title->ScaleHeight(); }

// Measured with the title's font, and also used for the list's pitch and position.
double KVPicMenue::TextHeight(std::string_view s) const { return Title->Surface().TextHeight(s); }

void KVPicMenue::TitleResized() {
  // Centres the icon: a title 24 high with an icon 16 high puts the icon's top at 4.
  Try([&] { Image1->Move(kIconLeft, TitleHeightPx() / 2 - Image1->Height() / 2); });
  Refresh();
}

void KVPicMenue::Refresh() {
  // The edge colours now (the list is drawn with them), the strip's picture
  // when the strip is next painted.
  Try([&] {
    // The same gradient that PaintTitle draws, worked out here as well because MenueCreate, run
    // just below, paints the list with these edge colours before the strip is next painted.
    const widgets::TitleGradient g = widgets::ComputeTitleGradient(Title->BackColor(), TitleHeightPx());
    DarkEdgeColor = g.darkEdge;
    LightEdgeColor = g.lightEdge;
    Strip(Title).Redraw();
  });
  MenueCreate();
}

// Runs only from TitleStrip::PaintWindow, once per batch of Redraw calls.
void KVPicMenue::PaintTitle() {
  forms::DrawSurface& s = Title->Surface();
  const uint32_t back = Title->BackColor();
  const double h = TitleHeightPx();
  const double sw = s.ScaleWidth(), sh = s.ScaleHeight();
  // Clears the AutoRedraw picture before everything is drawn again.
  s.Cls();

  const widgets::TitleGradient g = widgets::ComputeTitleGradient(back, h);
  for (const auto& row : g.lower) s.Line(0, row.y, sw, row.y, row.color);
  DarkEdgeColor = g.darkEdge;
  for (const auto& row : g.upper) s.Line(0, row.y, sw, row.y, row.color);
  LightEdgeColor = g.lightEdge;

  // Two-pixel edges, dark on the right and light on the left; the inner lines are 2 px shorter at
  // top and bottom.
  s.Line(sw - 1, 0, sw - 1, sh - 1, DarkEdgeColor);
  s.Line(sw - 2, 2, sw - 2, sh - 3, DarkEdgeColor);
  s.Line(0, 0, 0, sh - 1, LightEdgeColor);
  s.Line(1, 2, 1, sh - 3, LightEdgeColor);

  // Without a caption, no recessed field or text is drawn.
  if (Caption.empty()) return;
  // Field bounds and shading rows come from the back colour, the title size, the icon's position
  // and the caption's text height.
  const widgets::CaptionField f = widgets::ComputeCaptionField(back, h, sw, Image1->Left(), Image1->Width(),
                                                               TextHeight(Caption));
  for (const auto& row : f.upper) s.Line(f.left, row.y, f.right, row.y, row.color);
  for (const auto& row : f.lower) s.Line(f.left, row.y, f.right, row.y, row.color);
  // Dark on the left and light on the right, the reverse of the outer edges.
  s.Line(f.left, f.top, f.left, f.bottom, DarkEdgeColor);
  s.Line(f.right, f.top, f.right, f.bottom, LightEdgeColor);
  s.SetForeColor(ForeColor);
  s.SetFontTransparent(true);
  // Text starts 4 px inside the field's left edge and 2 px below its top.
  s.SetCurrentX(f.left + 4);
  s.SetCurrentY(f.top + 2);
  s.Print(Caption);
}

void KVPicMenue::MenueCreate() {
  // Hidden while rebuilt; only MenueShow shows it again.
  Try([&] { MenuePic->SetVisible(false); });
  Try([&] {
    std::vector<std::optional<double>> widths;
    for (const auto& item : MenueItems) {
      std::optional<double> w;
      // An item whose width cannot be measured is passed on as empty to ListWidth.
      Try([&] { w = Title->Surface().TextWidth(item); });
      widths.push_back(w);
    }
    const double iconLeft = Image1->Left(), iconWidth = Image1->Width();
    // The list width comes from the control's width, the icon's place and the measured item
    // widths.
    const int32_t width = widgets::ListWidth(ScaleWidth(), iconLeft, iconWidth, widths);
    const double h = TitleHeightPx();
    // Sets the list's left, top and width; its height follows below.
    MenuePic->Move(widgets::ListLeft(iconLeft, iconWidth), widgets::ListTop(h, TextHeight("Üg")), width);
    // An empty list is kept 1 px high, and the control shrinks back to the title's height.
    if (MenueCount == 0) {
      MenuePic->SetHeight(1);
      widgets::SetOuterSize(*this, widgets::OuterSize(*this).cx, widgets::Nearest(h));
      return;
    }
    const double th = TextHeight("Üy");
    // Height follows from the text height and the number of items.
    MenuePic->SetHeight(widgets::ListHeight(th, MenueCount));
    MenuePic->SetFont(Title->GetFont());
    MenuePic->SetBackColor(Title->BackColor());
    // Draws with the edge colours just set by Refresh.
    PaintList();
  });
  // Runs on every path, including after an empty list shrinks the control.
  fitShape();
}

void KVPicMenue::PaintList() {
  forms::DrawSurface& s = MenuePic->Surface();
  const double sw = s.ScaleWidth(), sh = s.ScaleHeight();
  // Row pitch per item; item i is printed at p * (i - 1) + 2, so pitch 20 puts item 3 at y 42.
  const double p = widgets::ItemPitch(TextHeight("Üy"));
  s.Cls();
  s.Line(0, 0, sw, 0, LightEdgeColor);
  s.Line(0, 0, 0, sh, LightEdgeColor);
  s.Line(sw - 1, 0, sw - 1, sh, DarkEdgeColor);
  s.Line(0, sh - 1, sw, sh - 1, DarkEdgeColor);
  s.SetForeColor(ForeColor);
  s.SetFontTransparent(true);
  // The smaller of the count and the stored items bounds the loop, so indexing stays inside
  // MenueItems.
  const int32_t count = std::min<int32_t>(MenueCount, static_cast<int32_t>(MenueItems.size()));
  for (int32_t i = 1; i <= count; ++i) {
    s.SetCurrentX(5);
    s.SetCurrentY(p * (i - 1) + 2);
    s.Print(MenueItems[i - 1]);
    // Between items a dark line is drawn with a light line under it; nothing follows the last
    // item.
    if (i < count) {
      s.Line(0, p * i - 1, sw, p * i - 1, DarkEdgeColor);
      s.Line(0, p * i, sw, p * i, LightEdgeColor);
    }
  }
}

// ---------------------------------------------------------------- the list

int32_t KVPicMenue::MenueAdd(std::string nTitle) {
  // Always returns 0, and the count follows the vector. The list is not rebuilt until MenueCreate
  // or Refresh runs.
  MenueItems.push_back(std::move(nTitle));
  MenueCount = static_cast<int32_t>(MenueItems.size());
  return 0;
}

// Clears the items, then hides the list and shrinks the control to its title.
void KVPicMenue::MenueClear() {
  MenueCount = 0;
  MenueItems.clear();
  MenueHide();
}

void KVPicMenue::MenueHide() {
  stopWatching();
  Try([&] { MenuePic->SetVisible(false); });
  Try([&] {
    // The control takes exactly the title's pixel size.
    const win32::RECT& t = Title->PixelRect();
    widgets::SetOuterSize(*this, t.width(), t.height());
  });
  fitShape();
}

void KVPicMenue::MenueShow() {
  // An empty list is never shown.
  if (MenueCount < 1) return;
  Try([&] {
    const win32::RECT& t = Title->PixelRect();
    const win32::RECT& list = MenuePic->PixelRect();
    win32::SIZE size = widgets::OuterSize(*this);
    // Height becomes title plus list, and the width grows only when the list reaches past the
    // control's right edge.
    size.cy = t.height() + list.height();
    if (list.right > size.cx) size.cx = list.right + 1;  // 15 twips
    widgets::SetOuterSize(*this, size.cx, size.cy);
  });
  Try([&] {
    // Raises the control in its host and brings its window to the foreground before the list
    // appears.
    if (auto* ext = GetExtender()) ext->ZOrder(0);
    win::SetForegroundWindow(hWnd());
  });
  Try([&] {
    MenuePic->SetVisible(true);
    MenuePic->ZOrder(0);
  });
  fitShape();
  // The open list closes at a press outside the control and at Escape.
  stopWatching();
  // The callback clears the id before MenueHide, so the stopWatching inside MenueHide does not
  // cancel the very watch that is running.
  if (ListShown()) dismissWatch_ = win::WatchForDismiss(hWnd(), [this] {
    dismissWatch_ = 0;
    MenueHide();
  });
}

// The enlarged control shows only its title and the open list: the rest of
// its surface lets what lies beneath show and take the mouse.
void KVPicMenue::fitShape() {
  // Nothing to shape before the window exists.
  const win32::HWND h = hWnd();
  if (!h) return;
  Try([&] {
    const win32::RECT& t = Title->PixelRect();
    const win32::SIZE size = widgets::OuterSize(*this);
    // Not enlarged and no list showing: the region is removed, so the whole window shows.
    if (!ListShown() && size.cx == t.width() && size.cy == t.height()) {
      win::SetWindowRgn(h, 0, win32::TRUE);
      return;
    }
    // The region is the title rectangle, joined with the list's when the list shows. The temporary
    // list region is deleted, and the combined one is handed to SetWindowRgn.
    const win32::HRGN shape = gdi::CreateRectRgnIndirect(&t);
    if (ListShown()) {
      const win32::HRGN list = gdi::CreateRectRgnIndirect(&MenuePic->PixelRect());
      gdi::CombineRgn(shape, shape, list, gdi::RGN_OR);
      gdi::DeleteObject(list);
    }
    win::SetWindowRgn(h, shape, win32::TRUE);
  });
}

// Can be called any number of times; 0 means no watch.
void KVPicMenue::stopWatching() {
  if (dismissWatch_) win::CancelDismissWatch(dismissWatch_);
  dismissWatch_ = 0;
}

// False until Design has created the list.
bool KVPicMenue::ListShown() const { return MenuePic && MenuePic->Visible(); }

// Click is raised first, then the list toggles.
void KVPicMenue::TitleClicked() {
  raiseEvent(evClick);
  if (ListShown()) MenueHide();
  else MenueShow();
}

// HitItem returns 0 when y hits no item, and the press is then ignored. Otherwise the list closes
// before OnMenueClick reports the index.
void KVPicMenue::ListPressed(float y) {
  const int32_t pitch = widgets::ItemPitch(TextHeight("Üy"));
  const int32_t hit = widgets::HitItem(y, pitch, MenueCount);
  if (hit == 0) return;
  stopWatching();
  Try([&] { MenuePic->SetVisible(false); });
  fitShape();
  win::DoEvents();
  raiseEvent(evOnMenueClick, {Variant(hit)});
}

// raiseEvent returns the arguments as the handlers left them, and they are copied back into the
// caller's references.
void KVPicMenue::RaiseMouse(int event, int16_t& button, int16_t& shift, float& x, float& y) {
  auto args = raiseEvent(event, {Variant(button), Variant(shift), Variant(x), Variant(y)});
  Try([&] {
    button = args[0].toI2();
    shift = args[1].toI2();
    x = args[2].toR4();
    y = args[3].toR4();
  });
}

// ---------------------------------------------------------------- properties

uint32_t KVPicMenue::GetBackColor() const { return Title ? Title->BackColor() : 0; }

// Each setter changes the value, calls PropertyChanged and repaints through Refresh.
void KVPicMenue::SetBackColor(uint32_t c) {
  Title->SetBackColor(c);
  PropertyChanged("BackColor");
  Refresh();
}

void KVPicMenue::SetForeColor(uint32_t c) {
  ForeColor = c;
  PropertyChanged("ForeColor");
  Refresh();
}

int32_t KVPicMenue::GetTitleHeight() const { return Title ? widgets::Nearest(TitleHeightPx()) : 0; }

void KVPicMenue::SetTitleHeight(int32_t v) {
  // Values below 16 are ignored and larger ones are capped at 512. The list is rebuilt only when
  // it has items.
  if (v < 16) return;
  Title->SetHeight(Clamp(v, kMaxTitleHeight));
  if (MenueCount > 0) MenueCreate();
}

void KVPicMenue::SetTitleWidth(int32_t v) {
  // TitleWidth keeps the value as given while the strip gets the clamped width: 5000 gives a strip
  // 4096 wide.
  if (v == TitleWidth) return;
  TitleWidth = v;
  Title->SetWidth(Clamp(v, kMaxTitleWidth));
}

bool KVPicMenue::GetEnabled() {
  const bool e = UserControl::Enabled();
  Refresh();
  return e;
}

void KVPicMenue::SetEnabledProp(bool v) {
  UserControl::SetEnabled(v);
  PropertyChanged("Enabled");
  Refresh();
}

forms::FontRef KVPicMenue::GetFont() const { return Title ? Title->GetFont() : nullptr; }

void KVPicMenue::SetFontProp(forms::FontRef f) {
  // A null font is rejected with an object-not-set error before anything changes.
  if (!f) throw automation::Error(automation::kErrObjectNotSet);
  Title->SetFont(std::move(f));
  PropertyChanged("Font");
  Refresh();
}

forms::PictureRef KVPicMenue::GetMouseIcon() const { return Title ? Title->MouseIcon() : nullptr; }

void KVPicMenue::SetMouseIconProp(forms::PictureRef p) {
  Title->SetMouseIcon(std::move(p));
  PropertyChanged("MouseIcon");
}

int16_t KVPicMenue::GetMousePointer() const { return Title ? Title->MousePointer() : 0; }

void KVPicMenue::SetMousePointerProp(int16_t v) {
  Title->SetMousePointer(v);
  PropertyChanged("MousePointer");
}

forms::PictureRef KVPicMenue::GetPicture() const { return Image1 ? Image1->Picture() : nullptr; }

void KVPicMenue::SetPicture(forms::PictureRef p) {
  // TitleResized centres the new picture vertically.
  Image1->SetPicture(std::move(p));
  TitleResized();
}

void KVPicMenue::SetCaption(std::string c) {
  Caption = std::move(c);
  PropertyChanged("Caption");
  Refresh();
}

const automation::TypeInfo& KVPicMenue::typeInfo() const {
  using M = KVPicMenue;
  // Built once, on the first call, and shared by every bar.
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("KVPicMenue", kKVPicMenueProgId, kKVPicMenueClsid);
    // The methods return an empty Variant through this helper.
    auto nothing = [](M&, Args&) { return Variant(); };
    automation::Members<M>(t)
        .prop(DispId::Caption, "Caption", [](M& m, Args&) { return Variant(m.GetCaption()); },
              [](M& m, Args&, const Variant& v) { Try([&] { m.SetCaption(v.toString()); }); })
        .propRef(DispId::Picture, "Picture", [](M& m, Args&) { return widgets::FromPicture(m.GetPicture()); },
                 [](M& m, Args&, const Variant& v) { Try([&] { m.SetPicture(widgets::ToPicture(v)); }); })
        .prop(DispId::MousePointer, "MousePointer", [](M& m, Args&) { return Variant(m.GetMousePointer()); },
              [](M& m, Args&, const Variant& v) { Try([&] { m.SetMousePointerProp(v.toI2()); }); })
        .propRef(DispId::MouseIcon, "MouseIcon", [](M& m, Args&) { return widgets::FromPicture(m.GetMouseIcon()); },
                 [](M& m, Args&, const Variant& v) { Try([&] { m.SetMouseIconProp(widgets::ToPicture(v)); }); })
        .prop(DispId::hWnd, "hWnd", [](M& m, Args&) { return Variant(static_cast<int32_t>(m.hWnd())); })
        .prop(DispId::Enabled, "Enabled", [](M& m, Args&) { return Variant::boolean(m.GetEnabled()); },
              [](M& m, Args&, const Variant& v) { Try([&] { m.SetEnabledProp(v.toBool()); }); })
        .prop(DispId::TitleWidth, "TitleWidth", [](M& m, Args&) { return Variant(m.GetTitleWidth()); },
              [](M& m, Args&, const Variant& v) { Try([&] { m.SetTitleWidth(v.toI4()); }); })
        .prop(DispId::TitleHeight, "TitleHeight", [](M& m, Args&) { return Variant(m.GetTitleHeight()); },
              [](M& m, Args&, const Variant& v) { Try([&] { m.SetTitleHeight(v.toI4()); }); })
        .prop(DispId::ForeColor, "ForeColor", [](M& m, Args&) { return widgets::FromColor(m.GetForeColor()); },
              [](M& m, Args&, const Variant& v) { Try([&] { m.SetForeColor(widgets::ToColor(v)); }); })
        .prop(DispId::BackColor, "BackColor", [](M& m, Args&) { return widgets::FromColor(m.GetBackColor()); },
              [](M& m, Args&, const Variant& v) { Try([&] { m.SetBackColor(widgets::ToColor(v)); }); })
        .propRef(automation::kDispIdFont, "Font", [](M& m, Args&) { return widgets::FromFont(m.GetFont()); },
                 [](M& m, Args&, const Variant& v) { Try([&] { m.SetFontProp(widgets::ToFont(v)); }); })
        .method(DispId::MenueAdd, "MenueAdd", [](M& m, Args& a) { return Variant(m.MenueAdd(a.str(0))); })
        .method(DispId::MenueClear, "MenueClear", [nothing](M& m, Args& a) { m.MenueClear(); return nothing(m, a); })
        .method(DispId::MenueCreate, "MenueCreate", [nothing](M& m, Args& a) { m.MenueCreate(); return nothing(m, a); })
        .method(DispId::MenueHide, "MenueHide", [nothing](M& m, Args& a) { m.MenueHide(); return nothing(m, a); })
        .method(DispId::MenueShow, "MenueShow", [nothing](M& m, Args& a) { m.MenueShow(); return nothing(m, a); })
        .method(DispId::Refresh, "Refresh", [nothing](M& m, Args& a) { m.Refresh(); return nothing(m, a); })
        .event(evDblClick, "DblClick")
        .event(evClick, "Click")
        .event(evMouseDown, "MouseDown", {"Button", "Shift", "X", "Y"})
        .event(evMouseMove, "MouseMove", {"Button", "Shift", "X", "Y"})
        .event(evMouseUp, "MouseUp", {"Button", "Shift", "X", "Y"})
        .event(evOnMenueClick, "OnMenueClick", {"Index"});
    return t;
  }();
  return info;
}

}  // namespace kevor
