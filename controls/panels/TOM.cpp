/*
 * Shows the items of a catalogue folder as a scrolled grid of tile controls. Init clears the
 * control and lists the folder through TOMListing by TomMode, root folder and language. For each
 * item it appends a tile with a thumbnail or folder picture to bn_, its path to ItemPaths and its
 * kind to ItemKinds. These run in step from index 1, with slot 0 holding no item. Refresh asks
 * TOMLayout for the grid, moves, shows or hides the tiles, and sets up the scroll bar VS, whose
 * changes call Refresh again. Border and Enabled are saved in the property bag, and key messages
 * of the control's own window are raised as events.
 */
#include "controls/panels/TOM.h"
#include "platform/automation/Settings.h"

#include <algorithm>
#include <cstdlib>

#include "controls/panels/PanelAssets.h"
#include "controls/panels/TOMLayout.h"
#include "controls/project/CatalogueUpdate.h"
#include "controls/services/Mod_Global.h"
#include "controls/widgets/UserButton.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/MousePointer.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/win/WindowSystem.h"

namespace kevor {
namespace {

using automation::Args;
using automation::DispId;
using automation::InvokeKind;
using automation::Variant;

constexpr int16_t vbHourglass = 11;
constexpr int16_t vbDefault = 0;


// Gives a picture decoded from the library's own resource bytes.
automation::ObjectRef Carried(const char* name) {
  const std::vector<uint8_t> bytes = PanelAssets::LoadRes(name);
  return pictures::LoadPictureFromBytes(bytes);
}

}  // namespace

// listPic_ holds the back picture at 0 and the folder picture at 1, as Init picks them. bn_ and
// bnSinks_ start with one empty slot, so item n sits at n.
TOM::TOM() : listPic_{Carried("FOLDERBACK"), Carried("FOLDER")}, bn_(1), bnSinks_(1, 0) {}

TOM::~TOM() {
  for (size_t i = 1; i < bn_.size(); ++i)
    if (bn_[i] && bn_[i]->Object()) bn_[i]->Object()->unadvise(bnSinks_[i]);
}

const automation::TypeInfo& TOM::typeInfo() const {
  static const automation::TypeInfo t = [] {
    automation::TypeInfo t("TOM");
    using P = TOM;
    automation::Members<P>(t)
        .method(DispId::Init, "Init", [](P& p, Args& a) { return p.Init(a.str(0), a.str(1)), Variant(); })
        .method(DispId::Clear, "Clear", [](P& p, Args&) { return p.Clear(), Variant(); })
        .prop(DispId::Item, "Item", [](P& p, Args& a) { return Variant(p.Item(a.i4(0))); })
        .prop(DispId::ItemData, "ItemData", [](P& p, Args& a) { return Variant(p.ItemData(a.i4(0))); })
        .prop(DispId::Path, "Path", [](P& p, Args&) { return Variant(p.Path()); })
        .prop(DispId::TopButton, "TopButton", [](P& p, Args&) { return Variant(p.TopButton()); })
        .method(DispId::ListCount, "ListCount", [](P& p, Args&) { return Variant(p.ListCount()); })
        .method(DispId::Refresh, "Refresh", [](P& p, Args&) { return p.Refresh(), Variant(); })
        .prop(DispId::Border, "Border", [](P& p, Args&) { return Variant::boolean(p.Border()); },
              [](P& p, Args&, const Variant& v) { p.SetBorder(v.toI2()); })
        .prop(DispId::Pattern, "Pattern", [](P& p, Args&) { return Variant(p.Pattern()); },
              [](P& p, Args&, const Variant& v) { p.SetPattern(v.toString()); })
        .prop(DispId::Enabled, "Enabled", [](P& p, Args&) { return Variant::boolean(p.Enabled()); },
              [](P& p, Args&, const Variant& v) { p.SetEnabledState(v.toBool()); })
        .prop(DispId::hWnd, "hWnd", [](P& p, Args&) { return Variant(static_cast<int32_t>(p.hWnd())); })
        .method(DispId::ScrollMax, "ScrollMax", [](P& p, Args&) { return p.ScrollMax(), Variant(); })
        .prop(DispId::SelectedItem, "SelectedItem", [](P& p, Args&) { return Variant(p.SelectedItem()); })
        .prop(DispId::TomMode, "TomMode", [](P& p, Args&) { return Variant(p.TomMode); },
              [](P& p, Args&, const Variant& v) { p.TomMode = v.toI4(); })
        .event(evKeyDown, "KeyDown", {"KeyCode", "Shift"})
        .event(evKeyPress, "KeyPress", {"KeyAscii"})
        .event(evKeyUp, "KeyUp", {"KeyCode", "Shift"})
        .event(evClick, "Click", {"Index"})
        .event(evDblClick, "DblClick", {"Index"})
        .event(evMouseDown, "MouseDown", {"Index", "Button", "Shift", "X", "Y"})
        .event(evMouseMove, "MouseMove", {"Index", "Button", "Shift", "X", "Y"})
        .event(evMouseUp, "MouseUp", {"Index", "Button", "Shift", "X", "Y"})
        .event(evOnPathChange, "OnPathChange", {"nPath"});
    return t;
  }();
  return t;
}

// ---- creation and settings ----

void TOM::Design() {
  // Pixels, since Refresh hands ScaleWidth and ScaleHeight to TOMLayout and moves the tiles to its
  // coordinates.
  Surface().SetScaleMode(forms::vbPixels);
  Surface().SetBackColor(0xFFFFFF);
  // Slot 0 gets a tile of its own, loaded with index 0 and no caption or picture. Refresh and
  // Reword start at 1.
  bn_[0] = LoadTile(0, {}, nullptr);
  vs_ = Add<forms::ScrollBar>("VS");
  vs_->SetMin(0);
  vs_->SetSmallChange(1);
  vs_->SetLargeChange(1);
  vs_->SetEnabled(false);
  vs_->Change.connect(links_, [this] { VS_Change(); });
}

void TOM::InitProperties() { ApplyBorder(); }

void TOM::ReadProperties(const automation::PropertyBag& bag) {
  automation::ReadSetting(bag, "BorderStyle", int16_t{0}, [&](const Variant& v) {
    // Kept to 0 or 1: a stored 5 reads as 1, and -3 as 0.
    borderStyle_ = static_cast<int16_t>(std::clamp<int32_t>(v.toI2(), 0, 1));
  });
  ApplyBorder();
  automation::ReadSetting(bag, "Enabled", Variant::boolean(true),
                          [&](const Variant& v) { UserControl::SetEnabled(v.toBool()); });
}

void TOM::WriteProperties(automation::PropertyBag& bag) {
  bag.WriteProperty("BorderStyle", borderStyle_, int16_t{0});
  bag.WriteProperty("Enabled", Variant::boolean(Enabled()), Variant::boolean(true));
}

void TOM::SetBorder(int16_t value) {
  // Any non-zero value, negative included, means a border: -3 gives 1.
  borderStyle_ = static_cast<int16_t>(std::min(std::abs(static_cast<int>(value)), 1));
  ApplyBorder();
  PropertyChanged("Border");
}

void TOM::ApplyBorder() {
  // Without a window there is no style to change; borderStyle_ still holds the choice.
  if (!hWnd()) return;
  const win32::LONG style = win::GetWindowLong(hWnd(), win::GWL_STYLE);
  // Only WS_BORDER is added or removed, the other style bits stay, and the style is written only
  // when it changes.
  const win32::LONG want = borderStyle_ ? (style | win::WS_BORDER) : (style & ~static_cast<win32::LONG>(win::WS_BORDER));
  if (want != style) win::SetWindowLong(hWnd(), win::GWL_STYLE, want);
}

// The tiles stay as they are: only Init lists a folder again.
void TOM::SetPattern(const std::string& value) {
  // Init sets pattern_ to the thumbnail pattern itself, so a value set here is replaced by the
  // next listing.
  pattern_ = value.empty() ? "*.*" : value;
  PropertyChanged("Pattern");
}

void TOM::SetEnabledState(bool value) {
  UserControl::SetEnabled(value);
  PropertyChanged("Enabled");
}

// ---- the item list ----

void TOM::Init(const std::string& nPath, const std::string& InitialDir) {
  // Clearing first retires the old tiles and cuts the arrays back to slot 0, so the appends below
  // number items from 1.
  Clear();
  path_ = TOMListing::FullPath(nPath);
  pattern_ = TOMListing::kThumbnailPattern;
  if (!InitialDir.empty()) RootFolder = InitialDir;
  forms::SetScreenMousePointer(vbHourglass);
  for (TOMListing::Item& item : TOMListing::List(nPath, RootFolder, TomMode, Mod_Global::LanguageCode)) {
    // The count goes up first, so the tile is loaded with the item's own number.
    ++ItemCount;
    ItemPaths.push_back(std::move(item.path));
    ItemKinds.push_back(item.kind);
    automation::ObjectRef picture;
    // File tiles load their thumbnail within kThumbnailLimits. Back tiles share listPic_[0], and
    // tiles of any other kind share listPic_[1].
    if (item.kind == TOMListing::kFile) picture = pictures::LoadPicture(item.thumbnail, nullptr, kThumbnailLimits);
    else picture = listPic_[item.kind == TOMListing::kBack ? 0 : 1];
    forms::ExtenderRef tile = LoadTile(ItemCount, item.caption, std::move(picture));
    if (tile && item.kind == TOMListing::kFile) {
      // Marked files get fore colour 255, which is red as an OLE colour; other files get black.
      automation::CarryOn([&] { tile->putId(UserButton::DispId::ForeColor, int32_t{item.marked ? 255 : 0}); });
    }
    // Pushed even when the tile failed to load, so the slots keep matching item numbers.
    bn_.push_back(tile);
    bnSinks_.push_back(0);
    if (tile) ConnectTile(ItemCount, *tile->Object());
  }
  Refresh();
  // The event carries nPath as passed in, while path_ holds its full form.
  raiseEvent(evOnPathChange, {nPath});
  forms::SetScreenMousePointer(vbDefault);
}

void TOM::Reword(int32_t languageCode) {
  const std::string back = TOMListing::BackCaption(languageCode);
  // Only back tiles are re-captioned. The loop stops at ItemCount or at the end of bn_, whichever
  // comes first.
  for (size_t i = 1; i <= static_cast<size_t>(ItemCount) && i < bn_.size(); ++i)
    if (ItemKinds[i] == TOMListing::kBack && bn_[i])
      automation::CarryOn([&] { bn_[i]->putId(UserButton::DispId::Caption, back); });
}

void TOM::Clear() {
  RetireTiles();
  ItemCount = 0;
  ItemPaths.assign(1, std::string());
  ItemKinds.assign(1, 0);
  selectedItem_ = 0;
}

std::string TOM::Item(int32_t index) const {
  // Outside 1..ItemCount, slot 0 included, the result is empty, which KVTomPanel reads as no item.
  return index >= 1 && index <= ItemCount ? ItemPaths[static_cast<size_t>(index)] : std::string();
}

int32_t TOM::ItemData(int32_t index) const {
  return index >= 1 && index <= ItemCount ? ItemKinds[static_cast<size_t>(index)] : 0;
}

int32_t TOM::SelectedItem() {
  // A selection beyond the current items, say 7 after a listing of 5, falls back to 0.
  if (selectedItem_ < 1 || selectedItem_ > ItemCount) selectedItem_ = 0;
  return selectedItem_;
}

// ---- scrolling and layout ----

int32_t TOM::TopButton() const {
  return vs_ && vs_->Enabled() && vs_->Visible() ? vs_->Value() : 0;
}

void TOM::SetScrollValue(int32_t value) {
  if (vs_) vs_->SetValue(static_cast<int16_t>(std::clamp<int32_t>(value, 0, vs_->Max())));
}

void TOM::VS_Change() {
  // Changes that Refresh makes itself while laying_ is set do not start another Refresh.
  if (vs_->Enabled() && !laying_) Refresh();
}

void TOM::ScrollMax() {
  if (vs_ && vs_->Enabled() && vs_->Max() > 1) vs_->SetValue(vs_->Max());
}

void TOM::Refresh() {
  SelectedItem();
  if (!vs_) return;
  const double width = ScaleWidth(), height = ScaleHeight();
  vs_->Move(width - TOMLayout::kBarWidth, 0, TOMLayout::kBarWidth, height);
  // Restores laying_ to its earlier value when Refresh leaves, also when it leaves through an
  // exception.
  struct Laying {
    bool& flag;
    bool was;
    ~Laying() { flag = was; }
  } laying{laying_, laying_};
  laying_ = true;
  const TOMLayout::Grid g = TOMLayout::Layout(width, height, ItemCount, vs_->Value());
  // When the grid fits, the view returns to the top before Max is set.
  if (!g.barEnabled) vs_->SetValue(0);
  vs_->SetMax(static_cast<int16_t>(g.scrollMax));
  for (int32_t i = 1; i <= ItemCount && static_cast<size_t>(i) < bn_.size(); ++i) {
    const forms::ExtenderRef& tile = bn_[static_cast<size_t>(i)];
    if (!tile) continue;
    const TOMLayout::Tile& t = g.tiles[static_cast<size_t>(i - 1)];
    if (t.visible) {
      tile->Move(t.x, t.y);
      tile->SetVisible(true);
      tile->callId(UserButton::DispId::Reset);
    } else {
      tile->SetVisible(false);
    }
  }
  if (vs_->Enabled() != g.barEnabled) vs_->SetEnabled(g.barEnabled);
}

void TOM::Resize() {
  forms::Extender* ext = GetExtender();
  if (ext) {
    const TOMLayout::Size min = TOMLayout::MinimumSize(borderStyle_);
    win32::RECT r = ext->PixelRect();
    // Grows the extender to the minimum for the border style, keeping its top-left corner: 50 x 40
    // against a minimum of 60 x 30 becomes 60 x 40.
    if (r.width() < min.width || r.height() < min.height) {
      r.right = r.left + std::max<int>(r.width(), min.width);
      r.bottom = r.top + std::max<int>(r.height(), min.height);
      ext->SetPixelRect(r);
    }
  }
  Refresh();
}

// ---- keys of the surface ----

win32::LRESULT TOM::HandleMessage(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam) {
  if (hwnd == hWnd()) {
    // The key code is the low 16 bits of wParam, and every message still reaches the base handler
    // below.
    const int16_t key = static_cast<int16_t>(wParam & 0xFFFF);
    if (msg == win::WM_KEYDOWN) raiseEvent(evKeyDown, {key, forms::CurrentShiftState()});
    else if (msg == win::WM_CHAR) raiseEvent(evKeyPress, {key});
    else if (msg == win::WM_KEYUP) raiseEvent(evKeyUp, {key, forms::CurrentShiftState()});
  }
  return UserControl::HandleMessage(hwnd, msg, wParam, lParam);
}

}  // namespace kevor
