/*
 * Describes the room list's members for late binding and forwards them to the list FL by KVSFL
 * member ids. Each room row carries the room's number as its item data. A double click raises
 * OnRaumClick with that number and skips heading rows.
 */
#include "controls/panels/KVRaumList.h"

namespace kevor {
namespace {

using automation::Args;
using automation::Variant;

}  // namespace

KVRaumList::KVRaumList()
    : FramedList({24, 0xC0FFFF, 16},
                 {.captionGerman = "Räume",
                  .captionEnglish = "Rooms",
                  .listTipGerman = "Doppelklicken, um in einen Raum zu wechseln",
                  .listTipEnglish = "Double click to jump to this position"},
                 {evOnSymbolClick, evOnMove}) {}

const automation::TypeInfo& KVRaumList::typeInfo() const {
  static const automation::TypeInfo t = [] {
    automation::TypeInfo t("KVRaumList");
    using P = KVRaumList;
    automation::Members<P>(t)
        .prop(KVRaumList::DispId::SetLanguage, "SetLanguage", nullptr, [](P& p, Args&, const Variant& v) { p.SetLanguage(v.toI4()); })
        .method(KVRaumList::DispId::Add, "Add",
                [](P& p, Args& a) {
                  // The host's argument order is text, data, bold, colour, row colour, indent.
                  p.Add(a.str(0), a.i4(1), a.boolean(2), a.i4(3), a.i4(4), a.i2(5));
                  return Variant();
                })
        .method(KVRaumList::DispId::Clear, "Clear", [](P& p, Args&) { return p.Clear(), Variant(); })
        .method(KVRaumList::DispId::Refresh, "Refresh", [](P& p, Args&) { return p.Refresh(), Variant(); })
        .event(evOnSymbolClick, "OnSymbolClick")
        .event(evOnRaumClick, "OnRaumClick", {"nIndex"})
        .event(evOnMove, "OnMove", {"X", "Y"});
    return t;
  }();
  return t;
}

void KVRaumList::Add(const std::string& nText, int32_t nData, bool nBold, int32_t nColor, int32_t nRowColor,
                     int16_t nIndent) {
  // Reordered to AddItem's positions: text, data, colour, bold, no redraw, no picture, indent, row
  // colour. Rows added here show only after Refresh.
  PanelFL::Call(*fl_.object, KVSFL::DispId::AddItem,
                {nText, nData, nColor, Variant::boolean(nBold), Variant::boolean(true), Variant::nothing(),
                 nIndent, nRowColor});
}

void KVRaumList::Clear() { PanelFL::Call(*fl_.object, KVSFL::DispId::Clear); }

void KVRaumList::Refresh() { PanelFL::Call(*fl_.object, KVSFL::DispId::Refresh); }

void KVRaumList::FL_Event(int number, std::vector<Variant>&) {
  if (number != PanelFL::kEvDblClick) return;
  const int32_t index = PanelFL::ListIndex(*fl_.object);
  if (index < 0) return;
  int32_t room = 0;
  // Item data that cannot be turned into a 32-bit integer throws an automation error, and the
  // double click is then ignored.
  try {
    room = PanelFL::ItemData(*fl_.object, index).toI4();
  } catch (const automation::Error&) {
    return;
  }
  // Heading rows, with data 0 or less, raise nothing.
  if (room > 0) raiseEvent(evOnRaumClick, {room});
}

}  // namespace kevor
