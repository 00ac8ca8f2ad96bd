// The settings kept in the host's property bag. Reading goes key by key and
// leaves a setting as it was when its value cannot be read or applied.
#include <cstdlib>
#include <limits>

#include "controls/panels/KVSFL.h"
#include "platform/automation/Settings.h"

namespace kevor {

using automation::ReadSetting;
using automation::Variant;

namespace {

// Packs the bits as a signed 32-bit Variant, so a value with the high bit set is stored as a
// negative Long.
Variant Long(uint32_t v) { return Variant(static_cast<int32_t>(v)); }

}  // namespace

void KVSFL::ReadProperties(const automation::PropertyBag& bag) {
  // Each ReadSetting hands the lambda the stored value or the default; a value that IsColour
  // rejects leaves the current back colour.
  ReadSetting(bag, "BackColor", Long(0xFFFFFF), [&](const Variant& v) {
    const auto c = static_cast<uint32_t>(v.toI4());
    if (IsColour(c)) Surface().SetBackColor(c);
  });
  ReadSetting(bag, "HeaderColor", Long(0x8000000F), [&](const Variant& v) {
    const int32_t c = v.toI4();
    if (IsColour(static_cast<uint32_t>(c))) Picture2BackColor = c;
  });
  ReadSetting(bag, "BorderStyle", Long(0), [&](const Variant& v) {
    const int32_t b = v.toI4();
    // INT32_MIN is skipped because its absolute value does not fit int32; any other value is
    // stored without its sign, e.g. -2 becomes 2.
    if (b != std::numeric_limits<int32_t>::min()) BorderStyle = std::abs(b);
  });
  ReadSetting(bag, "Enabled", Variant::boolean(true), [&](const Variant& v) { SetEnabled(v.toBool()); });
  ReadSetting(bag, "HScroll", Long(0), [&](const Variant& v) { HorizontalScroll = v.toBool(); });
  ReadSetting(bag, "Balkenfarbe", Long(0x800000), [&](const Variant& v) { Balkenfarbe = v.toI4(); });
  ReadSetting(bag, "Randfarbe1", Long(0xFFFFFF), [&](const Variant& v) { RandfarbeVorn = v.toI4(); });
  ReadSetting(bag, "Randfarbe2", Long(0x808080), [&](const Variant& v) { RandfarbeHinten = v.toI4(); });
  ReadSetting(bag, "HText", Long(0xFFFFFF), [&](const Variant& v) { Balkentextfarbe = v.toI4(); });
  ReadSetting(bag, "MouseIcon", Variant::nothing(), [&](const Variant& v) { SetMouseIcon(v.toObject()); });
  ReadSetting(bag, "MousePointer", Long(0), [&](const Variant& v) { SetMousePointer(v.toI2()); });
  // Only the two styles exist; a stored form cannot bring a third.
  ReadSetting(bag, "ListStyle", Long(0), [&](const Variant& v) {
    const int32_t s = v.toI4();
    if (s == 0 || s == 1) ListStyle = s;
  });
  ReadSetting(bag, "Schrift", Long(0), [&](const Variant& v) {
    Schriftart = v.toI4();
    // The font is applied at once, so the closing resize and repaint measure text with it.
    ApplyFont(Schriftart);
  });
  ApplyWindowBorder();
  // The row height that DrawList uses; a missing key gives 18.
  ReadSetting(bag, "Bildstil", Long(18), [&](const Variant& v) { Bildinhalt = v.toI2(); });
  ReadSetting(bag, "Enum", Long(0), [&](const Variant& v) { Numerierung = v.toBool(); });
  ReadSetting(bag, "HeaderEnabled", Long(0), [&](const Variant& v) { HeaderEnabled = v.toBool(); });
  ReadSetting(bag, "TreeStyle", Long(0), [&](const Variant& v) { TreeStyle = v.toBool(); });
  ReadSetting(bag, "HeaderText", Variant(""), [&](const Variant& v) { HeaderText = v.toString(); });
  // HS2 follows the HScroll setting read above; then the resize places the scroll bars and
  // repaints with all settings in place.
  HS2->SetVisible(HorizontalScroll);
  UserControl_Resize();
}

void KVSFL::WriteProperties(automation::PropertyBag& bag) {
  // Each key goes to the bag with the same default it is read against, Bildstil excepted.
  auto write = [&](std::string_view key, const Variant& value, const Variant& def) {
    bag.WriteProperty(key, value, def);
  };
  write("BackColor", Long(Surface().BackColor()), Long(0xFFFFFF));
  // HeaderColor is already held as a signed 32-bit value, so it is written as it is.
  write("HeaderColor", Variant(Picture2BackColor), Long(0x8000000F));
  write("BorderStyle", Variant(BorderStyle), Long(0));
  write("Enabled", Variant::boolean(Enabled()), Variant::boolean(true));
  write("ForeColor", Long(Surface().ForeColor()), Long(0x80000012));
  write("MouseIcon", Variant(MouseIcon()), Variant::nothing());
  write("MousePointer", Variant(MousePointer()), Variant(int16_t{0}));
  write("ListStyle", Variant(ListStyle), Long(0));
  write("Balkenfarbe", Variant(Balkenfarbe), Long(0x800000));
  write("HText", Variant(Balkentextfarbe), Long(0xFFFFFF));
  write("Randfarbe1", Variant(RandfarbeVorn), Long(0xFFFFFF));
  write("Randfarbe2", Variant(RandfarbeHinten), Long(0x808080));
  write("Schrift", Variant(Schriftart), Long(0));
  // Written against 0 but read against 18: a height of 0 comes back as 18.
  write("Bildstil", Variant(Bildinhalt), Variant(int16_t{0}));
  write("Enum", Variant::boolean(Numerierung), Long(0));
  write("HeaderEnabled", Variant::boolean(HeaderEnabled), Long(0));
  write("HeaderText", Variant(HeaderText), Variant(""));
  write("HScroll", Variant::boolean(HorizontalScroll), Long(0));
  write("TreeStyle", Variant::boolean(TreeStyle), Long(0));
}

}  // namespace kevor
