// Mouse and key input: row selection, check boxes that spread their mark
// through the tree of indents, arrow keys, and the plain events.
#include "controls/panels/KVSFL.h"
#include "platform/automation/Settings.h"
#include "platform/text/Numbers.h"

namespace kevor {

using automation::Variant;

namespace {
constexpr int16_t kKeyUp = 38;
constexpr int16_t kKeyDown = 40;

// Packs the values in the order the mouse events declare their parameters: Button, Shift, X, Y.
std::vector<Variant> MouseArgs(int16_t button, int16_t shift, float x, float y) {
  return {Variant(button), Variant(shift), Variant(x), Variant(y)};
}
}  // namespace

void KVSFL::UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  // A press above or below the control returns before MouseDown is raised, so handlers never see
  // it.
  if (Y < 0 || Y > ScaleHeight()) return;
  if (Button >= 1 && ListStyle == 0) {
    const int32_t first = VS->Visible() ? VS->Value() : 0;
    // The header takes the first Bildinhalt units, so rows count from below it; the MouseDown
    // event at the end receives this shifted Y.
    if (HeaderEnabled) Y -= static_cast<float>(Bildinhalt);
    // Example: Bildinhalt 16, header on, Y 50 gives y 34 and row first + 2; a Y that cannot be
    // converted counts as 0.
    const int32_t y = text::CheckedToI4(Y).value_or(0);
    if (Bildinhalt != 0) {
      const int32_t row = first + y / Bildinhalt;
      if (ValidIndex(row)) {
        const KVSFLItem& item = Items[static_cast<size_t>(row)];
        const double left = static_cast<double>(item.ItemIndent) + TextLeft + 2;
        // The box is hit from 2 to 13 units right of TextLeft plus the indent: with indent 20 and
        // TextLeft 18, X from 40 to 51 toggles it.
        if (X >= left && X <= left + 11 && item.ItemCheckBox == 1) ToggleCheck(row);
        // A click on the selected row only redraws, so a toggled mark shows without a second
        // selection notice.
        if (row == ListIndex) {
          DrawList();
        } else {
          ListIndex = row;
          DrawList();
          NotifySelection();
        }
      }
    }
  }
  Raise(evMouseDown, MouseArgs(Button, Shift, X, Y));
}

void KVSFL::UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  Raise(evMouseMove, MouseArgs(Button, Shift, X, Y));
}

void KVSFL::UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  Raise(evMouseUp, MouseArgs(Button, Shift, X, Y));
}

void KVSFL::UserControl_DblClick() { Raise(evDblClick); }

void KVSFL::UserControl_KeyDown(int16_t KeyCode, int16_t Shift) {
  auto args = Raise(evKeyDown, {Variant(KeyCode), Variant(Shift)});
  // The handler may have changed both (0 suppresses the arrow handling); what
  // is no key code handles nothing.
  if (args.size() < 2 || !automation::CarryOn([&] {
        KeyCode = args[0].toI2();
        Shift = args[1].toI2();
      }))
    return;
  if (KeyCode == kKeyUp && Shift == 0 && ListIndex > 0) SetListIndex(ListIndex - 1);
  if (KeyCode == kKeyDown && Shift == 0 && ListIndex < LastIndex) SetListIndex(ListIndex + 1);
}

void KVSFL::UserControl_KeyUp(int16_t KeyCode, int16_t Shift) { Raise(evKeyUp, {Variant(KeyCode), Variant(Shift)}); }

void KVSFL::UserControl_KeyPress(int16_t KeyAscii) { Raise(evKeyPress, {Variant(KeyAscii)}); }

// ------------------------------------------------------------ check marks

int32_t KVSFL::ParentOf(int32_t r) const {
  // The parent is the nearest earlier row with a smaller indent: indents 0, 10, 20, 10 give row 3
  // the parent row 0, and no such row gives -1.
  const int16_t indent = Items[static_cast<size_t>(r)].ItemIndent;
  for (int32_t p = r - 1; p >= 0; --p)
    if (Items[static_cast<size_t>(p)].ItemIndent < indent) return p;
  return -1;
}

void KVSFL::ToggleCheck(int32_t r) {
  auto indent = [this](int32_t i) { return Items[static_cast<size_t>(i)].ItemIndent; };
  auto checked = [this](int32_t i) -> int16_t& { return Items[static_cast<size_t>(i)].ItemChecked; };

  const int16_t state = checked(r) == 0 ? 1 : 0;
  checked(r) = state;
  // Descendants are the following rows indented deeper than r; the first row at r's indent or less
  // ends them.
  for (int32_t d = r + 1; d <= LastIndex && indent(d) > indent(r); ++d) checked(d) = state;

  const int32_t parent = ParentOf(r);
  if (state == 1) {
    if (parent >= 0) checked(parent) = 1;
    return;
  }
  // Unchecked: the parent stays checked while a sibling (or a sibling's
  // descendant) is still checked.
  for (int32_t i = r + 1; i <= LastIndex && indent(i) >= indent(r); ++i)
    if (checked(i) == 1) return;
  for (int32_t i = r - 1; i >= 0 && indent(i) >= indent(r); --i)
    if (checked(i) == 1) return;
  if (parent >= 0) checked(parent) = 0;
}

}  // namespace kevor
