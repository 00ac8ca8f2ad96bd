/*
 * Runs the palette panel on the framed list. A drop-down chooser above the list picks a palette,
 * and each choice clears the list and fills it again. Transparency rows take pictures decoded from
 * resources. Colour rows are drawn one at a time on the hidden picture box mixer_ and added with
 * its image. Every row stores its drag text as item data, which a right-button release sends to
 * the host as OnStartDrag.
 */
#include "controls/panels/ListPanel.h"

#include "controls/panels/DragPayload.h"
#include "controls/panels/ListPanelPalettes.h"
#include "controls/panels/PanelAssets.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/win/MessageLoop.h"

namespace kevor {
namespace {

using automation::Args;
using automation::Variant;
namespace Palettes = ListPanelPalettes;

constexpr int kFLTop = 47;
constexpr int kComboTop = 25;
constexpr int kSwatch = 60;
constexpr int16_t kInvert = 6;
constexpr int16_t kCopyPen = 13;
constexpr uint32_t kWhite = 0xFFFFFF;

}  // namespace

ListPanel::ListPanel()
    : FramedList({kFLTop, 0xC0FFFF, kSwatch},
                 {.captionGerman = "Farben",
                  .captionEnglish = "Colors",
                  .listTipGerman = "Rechts klicken, um die markierte Farbe auf des Objekt zu ziehen...",
                  .listTipEnglish = "Click right to pull the color on the object"},
                 {evOnCloseClick, evOnMove}),
      Combo1(std::make_shared<forms::ComboBox>()) {
  // A drop-down list takes no typed text, so the choice is one of the listed palettes or none.
  Combo1->SetStyle(forms::vbComboDropdownList);
  Combo1->SetBackColor(0xFFFFFF);
  Combo1->SetForeColor(0);
  Combo1->SetFont(forms::Font::Create("Arial", 6.75));
  for (const char* name : Palettes::kNames) Combo1->AddItem(name);
  Combo1->Click.connect(links_, [this] { Combo1_Click(); });
}

const automation::TypeInfo& ListPanel::typeInfo() const {
  static const automation::TypeInfo t = [] {
    automation::TypeInfo t("ListPanel");
    using P = ListPanel;
    automation::Members<P>(t)
        .method(ListPanel::DispId::Fill, "Fill", [](P& p, Args& a) { return p.Fill(a.i2(0)), Variant(); })
        .prop(ListPanel::DispId::SetLanguage, "SetLanguage", nullptr, [](P& p, Args&, const Variant& v) { p.SetLanguage(v.toI4()); })
        .event(evOnStartDrag, "OnStartDrag", {"nDragContent"})
        .event(evOnCloseClick, "OnCloseClick")
        .event(evOnMove, "OnMove", {"X", "Y"});
    return t;
  }();
  return t;
}

void ListPanel::Design() {
  FramedList::Design();
  Add(Combo1, "Combo1");
  Combo1->Move(3, kComboTop, 149, 21);
  frame_.SetCombo(Combo1);
  mixer_ = Add<forms::PictureBox>("Mixer");
  mixer_->SetVisible(false);
  mixer_->SetBorderStyle(0);
  mixer_->SetScaleMode(forms::vbPixels);
  mixer_->Move(0, 0, kSwatch, kSwatch);
}

void ListPanel::Fill(int16_t nTransparency) {
  const int32_t shown = Combo1->ListIndex();
  // Example: with RAL (3) shown, -1 switches to transparency (0), while 0 keeps RAL. A colour
  // request with transparency or nothing shown falls back to greys (1).
  if (nTransparency == -1) {
    if (shown != Palettes::kTransparency) SelectPalette(Palettes::kTransparency);
  } else if (shown < 0 || shown == Palettes::kTransparency) {
    SelectPalette(Palettes::kGreys);
  }
}

void ListPanel::SelectPalette(int32_t index) {
  // -1 is accepted and clears the choice; any other index outside the list is ignored.
  if (index < -1 || index >= Combo1->ListCount()) return;
  Combo1->SetListIndex(index);
}

void ListPanel::Combo1_Click() {
  const int32_t palette = Combo1->ListIndex();
  if (palette < 0) return;
  automation::Dispatch& fl = *fl_.object;
  PanelFL::Call(fl, KVSFL::DispId::Clear);
  // Fails while the panel is hidden, as the host fills it before showing it.
  if (fl_.extender) fl_.extender->SetFocus();
  win::DoEvents();
  if (palette == Palettes::kTransparency) FillTransparency();
  else FillColours(palette);
  PanelFL::Call(fl, KVSFL::DispId::Refresh);
}

// The swatches are decoded from the library's own bytes; no working file is
// written for them.
void ListPanel::FillTransparency() {
  // A step whose bytes do not decode adds no row, so the list can hold fewer than ten.
  for (int n = 1; n <= Palettes::kTransparencySteps; ++n) {
    const std::vector<uint8_t> bytes = PanelAssets::LoadRes(Palettes::TransparencyResource(n));
    auto picture = pictures::LoadPictureFromBytes(bytes);
    if (picture) AddRow(DragPayload::Transparency(n), picture);
  }
}

void ListPanel::FillColours(int32_t palette) {
  if (mixer_) {
    int32_t background = 0x404040;
    try {
      // The swatch margin takes the list's background. If reading it raises an automation error,
      // dark grey 0x404040 stays.
      background = PanelFL::Get(*fl_.object, KVSFL::DispId::Hintergrundfarbe).toI4();
    } catch (const automation::Error&) {
    }
    mixer_->SetBackColor(static_cast<uint32_t>(background));
    // AutoRedraw keeps the drawing in the picture box's Image, which is what each row is handed.
    mixer_->SetAutoRedraw(true);
  }
  for (const auto& swatch : Palettes::ColourPalette(palette)) {
    // The swatch is drawn before its row is added, as the row is given mixer_'s image as it
    // stands.
    DrawSwatch(swatch.colour, swatch.label);
    AddRow(DragPayload::Color(swatch.colour), mixer_ ? automation::ObjectRef(mixer_->Image()) : nullptr);
  }
}

void ListPanel::DrawSwatch(uint32_t colour, const std::string& label) {
  if (!mixer_) return;
  forms::DrawSurface& s = mixer_->Surface();
  s.Cls();
  // A box from 5 to 54 is 50 pixels wide, leaving a 5-pixel margin in the 60-pixel swatch.
  s.Line(5, 5, 54, 54, colour, forms::LineBox::BoxFilled);
  if (label.empty()) return;
  s.SetForeColor(kWhite);
  // Centres the label on (30, 30): a label 40 wide and 12 high starts at x 10, y 24.
  s.SetCurrentX(30 - s.TextWidth(label) / 2);
  s.SetCurrentY(30 - s.TextHeight(label) / 2);
  // Invert mode sets the label off against the box colour. Copy-pen is restored for the next
  // swatch's drawing.
  s.SetDrawMode(kInvert);
  s.Print(label, false);
  s.SetDrawMode(kCopyPen);
}

void ListPanel::AddRow(const std::string& payload, automation::ObjectRef picture) {
  // The payload goes in as the row's item data, which FL_Event reads back. The row height is the
  // swatch size, and a null picture becomes Nothing.
  PanelFL::Call(*fl_.object, KVSFL::DispId::AddItem,
                {std::string(), payload, int32_t{0}, Variant::boolean(false), Variant::boolean(true),
                 picture ? Variant(std::move(picture)) : Variant::nothing(), int16_t{kSwatch}});
}

void ListPanel::FL_Event(int number, std::vector<Variant>& args) {
  // Only a mouse-up whose first argument is 2, the right button, starts a drag.
  if (number != PanelFL::kEvMouseUp || args.empty() || args[0].toI2() != 2) return;
  automation::Dispatch& fl = *fl_.object;
  const int32_t index = PanelFL::ListIndex(fl);
  if (index < 0) return;
  std::string payload;
  try {
    payload = PanelFL::ItemData(fl, index).toString();
  } catch (const automation::Error&) {
    return;
  }
  if (payload.empty()) return;
  raiseEvent(evOnStartDrag, {payload});
  // The swatch travels with the pointer; its selection bar, an empty box
  // beside the picture, would stay behind after the drop.
  if (fl_.object) PanelFL::SetListIndex(*fl_.object, -1);
}

}  // namespace kevor
