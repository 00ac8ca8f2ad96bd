// The item store: adding, removing, exchanging and clearing rows, and the
// per-item accessors. An index outside 0 .. LastIndex is never an error: a
// setter does nothing and a getter gives the empty value of its type.
#include <utility>

#include "controls/panels/KVSFL.h"

namespace kevor {

using automation::Variant;

namespace {
// The scroll bars take row indices as 16-bit values.
int16_t Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }
}  // namespace

// On an empty list both bars are disabled with maximum 0; otherwise both take LastIndex as their
// maximum.
void KVSFL::SetScrollRanges() {
  if (LastIndex < 0) {
    VS->SetEnabled(false);
    VS->SetMax(0);
    HS->SetMax(0);
    HS->SetEnabled(false);
  } else {
    // Low16 keeps the low 16 bits, so LastIndex 70000 gives 4464.
    VS->SetMax(Low16(LastIndex));
    VS->SetEnabled(true);
    HS->SetMax(Low16(LastIndex));
    HS->SetEnabled(true);
  }
}

void KVSFL::AddItem(std::string clText, Variant clData, int32_t clColor, bool clBold, bool clNoRedraw,
                    automation::ObjectRef clPicture, int16_t clIndent, int32_t clRowColor, uint8_t clCheckBox,
                    uint8_t clChecked, Variant clData2) {
  KVSFLItem& item = Items.emplace_back();
  // Kept equal to the item count minus one, so it is -1 when the list is empty.
  LastIndex = static_cast<int32_t>(Items.size()) - 1;
  item.ItemColor = clColor;
  item.ItemText = std::move(clText);
  item.ItemData = std::move(clData);
  item.ItemDataEx = std::move(clData2);
  item.ItemBold = clBold;
  item.ItemIndent = clIndent;
  item.ItemRowColor = clRowColor;
  item.ItemCheckBox = clCheckBox;
  item.ItemChecked = clChecked;
  item.ItemPicture = std::move(clPicture);
  // NewIndex names the row just added, for callers that read it after AddItem.
  NewIndex = LastIndex;
  SetScrollRanges();
  // With clNoRedraw many rows can be added before one DrawList; the scroll ranges are still
  // updated for each row.
  if (!clNoRedraw) DrawList();
}

void KVSFL::RemoveItem(int32_t clIndex) {
  // ListIndex and NewIndex keep their values, while later rows move up one place.
  if (!ValidIndex(clIndex)) return;
  Items.erase(Items.begin() + clIndex);
  LastIndex = static_cast<int32_t>(Items.size()) - 1;
  SetScrollRanges();
  DrawList();
}

void KVSFL::SwapItem(int32_t Item1, int32_t Item2) {
  if (!ValidIndex(Item1) || !ValidIndex(Item2)) return;
  // The whole items trade places, marks and data included, while ListIndex stays on its position.
  std::swap(Items[static_cast<size_t>(Item1)], Items[static_cast<size_t>(Item2)]);
  DrawList();
}

void KVSFL::Clear() {
  // All three indices go to -1 before the items are dropped.
  ListIndex = LastIndex = NewIndex = -1;
  Items.clear();
  DrawList();
}

int32_t KVSFL::SelCount() const {
  int32_t n = 0;
  for (const auto& item : Items)
    if (item.ItemCheckBox > 0 && item.ItemChecked > 0) ++n;
  return n;
}

void KVSFL::AddUserPic(automation::ObjectRef nPic) {
  UserPictures.push_back(std::move(nPic));
  // Pictures are numbered from 1 in the [image]index=n markup, in their order of adding.
  UserPictureCount = static_cast<int32_t>(UserPictures.size());
}

// ---------------------------------------------------------------- accessors

std::string KVSFL::GetItemText(int32_t nIndex) const {
  // Getters return copies of the stored values; a bad index gives an empty string here.
  return ValidIndex(nIndex) ? Items[static_cast<size_t>(nIndex)].ItemText : std::string();
}

void KVSFL::SetItemText(int32_t nIndex, std::string nText) {
  if (!ValidIndex(nIndex)) return;
  Items[static_cast<size_t>(nIndex)].ItemText = std::move(nText);
  // The text, indent and row colour setters redraw; the data, colour, bold, picture and selected
  // setters leave the display as it is until the next DrawList.
  DrawList();
}

Variant KVSFL::GetItemData(int32_t nIndex) const {
  return ValidIndex(nIndex) ? Items[static_cast<size_t>(nIndex)].ItemData : Variant();
}

void KVSFL::SetItemData(int32_t nIndex, Variant nData) {
  if (ValidIndex(nIndex)) Items[static_cast<size_t>(nIndex)].ItemData = std::move(nData);
}

Variant KVSFL::GetItemDataEx(int32_t nIndex) const {
  return ValidIndex(nIndex) ? Items[static_cast<size_t>(nIndex)].ItemDataEx : Variant();
}

void KVSFL::SetItemDataEx(int32_t nIndex, Variant nData) {
  if (ValidIndex(nIndex)) Items[static_cast<size_t>(nIndex)].ItemDataEx = std::move(nData);
}

bool KVSFL::GetItemDataLE(int32_t nIndex, std::array<int32_t, 5>& v) const {
  // On a bad index v keeps what the caller passed and false is returned.
  if (!ValidIndex(nIndex)) return false;
  v = Items[static_cast<size_t>(nIndex)].ItemDataLE;
  return true;
}

void KVSFL::SetItemDataLE(int32_t nIndex, const std::array<int32_t, 5>& v) {
  if (ValidIndex(nIndex)) Items[static_cast<size_t>(nIndex)].ItemDataLE = v;
}

int32_t KVSFL::GetItemColor(int32_t nIndex) const {
  return ValidIndex(nIndex) ? Items[static_cast<size_t>(nIndex)].ItemColor : 0;
}

void KVSFL::SetItemColor(int32_t nIndex, int32_t nColor) {
  if (ValidIndex(nIndex)) Items[static_cast<size_t>(nIndex)].ItemColor = nColor;
}

bool KVSFL::GetItemBold(int32_t nIndex) const {
  // A bad index reads as not bold.
  return ValidIndex(nIndex) && Items[static_cast<size_t>(nIndex)].ItemBold;
}

void KVSFL::SetItemBold(int32_t nIndex, bool nBold) {
  if (ValidIndex(nIndex)) Items[static_cast<size_t>(nIndex)].ItemBold = nBold;
}

automation::ObjectRef KVSFL::GetItemPicture(int32_t nIndex) const {
  return ValidIndex(nIndex) ? Items[static_cast<size_t>(nIndex)].ItemPicture : nullptr;
}

void KVSFL::SetItemPicture(int32_t nIndex, automation::ObjectRef nPicture) {
  if (ValidIndex(nIndex)) Items[static_cast<size_t>(nIndex)].ItemPicture = std::move(nPicture);
}

int32_t KVSFL::GetItemIndent(int32_t nIndex) const {
  return ValidIndex(nIndex) ? Items[static_cast<size_t>(nIndex)].ItemIndent : 0;
}

void KVSFL::SetItemIndent(int32_t nIndex, int32_t nPixels) {
  if (!ValidIndex(nIndex)) return;
  // Truncated to 16 bits: 70000 pixels becomes 4464, and 40000 becomes -25536.
  Items[static_cast<size_t>(nIndex)].ItemIndent = Low16(nPixels);
  DrawList();
}

int32_t KVSFL::GetItemRowColor(int32_t nIndex) const {
  return ValidIndex(nIndex) ? Items[static_cast<size_t>(nIndex)].ItemRowColor : 0;
}

void KVSFL::SetItemRowColor(int32_t nIndex, int32_t nColor) {
  if (!ValidIndex(nIndex)) return;
  Items[static_cast<size_t>(nIndex)].ItemRowColor = nColor;
  DrawList();
}

uint8_t KVSFL::GetItemSelected(int32_t nIndex) const {
  // Only the low byte of the mark is given: 300 reads as 44.
  return ValidIndex(nIndex) ? static_cast<uint8_t>(Items[static_cast<size_t>(nIndex)].ItemChecked & 0xFF) : 0;
}

void KVSFL::SetItemSelected(int32_t nIndex, uint8_t nSelected) {
  // Sets the mark directly, with no check box test, no spreading through the tree as in
  // ToggleCheck, and no redraw.
  if (ValidIndex(nIndex)) Items[static_cast<size_t>(nIndex)].ItemChecked = nSelected;
}

}  // namespace kevor
