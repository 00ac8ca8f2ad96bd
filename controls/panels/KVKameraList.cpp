/*
 * Registers the viewpoint list under its ProgID and describes its members for late binding. Clear,
 * Add and Redraw forward to the list FL by KVSFL member ids. A caption set before the frame exists
 * is kept and applied in Design. A double click on a row raises OnKameraClick with a 1-based row
 * number.
 */
#include "controls/panels/KVKameraList.h"

#include "platform/automation/ClassRegistry.h"

namespace kevor {
namespace {

using automation::Args;
using automation::Variant;

constexpr int32_t kWhite = 0xFFFFFF;

// Registered at static initialisation; the factory makes a new instance for each creation.
automation::AutoRegister registration(KVKameraList::kProgId, "",
                                      [] { return std::make_shared<KVKameraList>(); });

}  // namespace

KVKameraList::KVKameraList()
    : FramedList({26, 0xFFC0C0, 16},
                 {.captionGerman = "Kamerastandorte",
                  .captionEnglish = "Camerapositions",
                  .listTipGerman = "Doppelklicken, um zu dieser Position zu wechseln",
                  .listTipEnglish = "Double click to jump to this position"},
                 {evOnSymbolClick, evOnMove}) {}

const automation::TypeInfo& KVKameraList::typeInfo() const {
  // The type description is built once, on first use, and shared by all instances.
  static const automation::TypeInfo t = [] {
    automation::TypeInfo t("KVKameraList", kProgId);
    using P = KVKameraList;
    automation::Members<P>(t)
        .method(KVKameraList::DispId::Clear, "Clear", [](P& p, Args&) { return p.Clear(), Variant(); })
        .method(KVKameraList::DispId::Add, "Add", [](P& p, Args& a) { return p.Add(a.str(0)), Variant(); })
        .method(KVKameraList::DispId::Redraw, "Redraw", [](P& p, Args&) { return p.Redraw(), Variant(); })
        .method(KVKameraList::DispId::SetCaption, "SetCaption", [](P& p, Args& a) { return p.SetCaption(a.str(0)), Variant(); })
        .prop(KVKameraList::DispId::SetLanguage, "SetLanguage", nullptr, [](P& p, Args&, const Variant& v) { p.SetLanguage(v.toI4()); })
        .event(evOnSymbolClick, "OnSymbolClick")
        .event(evOnKameraClick, "OnKameraClick", {"nIndex"})
        .event(evOnMove, "OnMove", {"X", "Y"});
    return t;
  }();
  return t;
}

void KVKameraList::Design() {
  FramedList::Design();
  // Applies the caption that SetCaption stored before the frame was built.
  if (caption_) frame_.SetCaption(*caption_);
}

void KVKameraList::Clear() { PanelFL::Call(*fl_.object, KVSFL::DispId::Clear); }

void KVKameraList::Add(const std::string& nText) {
  // Arguments in AddItem order: text, no data, white, not bold, no redraw, no picture, indent 2.
  // The host calls Redraw after adding rows.
  PanelFL::Call(*fl_.object, KVSFL::DispId::AddItem,
                {nText, Variant::missing(), kWhite, Variant::boolean(false), Variant::boolean(true),
                 Variant::nothing(), int16_t{2}});
}

void KVKameraList::Redraw() { PanelFL::Call(*fl_.object, KVSFL::DispId::Refresh); }

void KVKameraList::SetCaption(const std::string& nTxt) {
  // Before Design has built the frame, the caption is only stored.
  if (language_.IsBuilt()) frame_.SetCaption(nTxt);
  else caption_ = nTxt;
}

void KVKameraList::SetLanguage(int32_t value) {
  // Drops a pending caption, so that Design does not lay it over the caption of the chosen
  // language.
  caption_.reset();
  FramedList::SetLanguage(value);
}

void KVKameraList::FL_Event(int number, std::vector<Variant>&) {
  if (number != PanelFL::kEvDblClick) return;
  // A negative index means no row is selected, and nothing is raised.
  const int32_t index = PanelFL::ListIndex(*fl_.object);
  if (index < 0) return;
  // The list counts rows from 0, the event from 1: the first row reports nIndex 1.
  raiseEvent(evOnKameraClick, {index + 1});
}

}  // namespace kevor
