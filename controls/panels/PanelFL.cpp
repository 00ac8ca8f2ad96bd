/*
 * Creates the list object KVSFL with a panel's design and places it in the panel, applying the
 * design again once it is sited. Every late-bound call goes through Invoke, which turns an
 * automation error into an empty Variant. Callers therefore get nothing back instead of an
 * exception.
 */
#include "controls/panels/PanelFL.h"

#include "controls/widgets/WidgetResources.h"
#include "platform/pictures/PictureFiles.h"

namespace kevor::PanelFL {
namespace {

using automation::DispId;
using automation::InvokeKind;
using automation::Variant;


constexpr int32_t kDarkGrey = 0x404040;
constexpr int16_t vbCustom = 99;

Variant Invoke(automation::Dispatch& list, DispId id, InvokeKind kind, std::vector<Variant>& args) {
  try {
    return list.Invoke(id, kind, args);
  } catch (const automation::Error&) {
    return Variant();
  }
}

void Put(automation::Dispatch& list, DispId id, Variant v, InvokeKind kind = InvokeKind::PropertyPut) {
  std::vector<Variant> args{std::move(v)};
  Invoke(list, id, kind, args);
}


// Colours, border, font and row height are set first. The hand pointer is set, and MousePointer
// switched to custom, only when its picture decodes.
void ApplyDesign(automation::Dispatch& fl, const Design& design) {
  Put(fl, KVSFL::DispId::Hintergrundfarbe, kDarkGrey);
  Put(fl, KVSFL::DispId::Balkenfarbe, design.barColour);
  Put(fl, KVSFL::DispId::Balkentextfarbe, int32_t{0});
  Put(fl, KVSFL::DispId::RandfarbeHinten, kDarkGrey);
  Put(fl, KVSFL::DispId::BorderStyle, int32_t{2});
  Put(fl, KVSFL::DispId::Schriftart, int32_t{1});
  Put(fl, KVSFL::DispId::Bildinhalt, design.rowHeight);
  if (auto pointer = pictures::LoadPictureFromBytes(widgets::resources::HandCursor())) {
    // The picture is an object, so it is assigned by reference.
    Put(fl, KVSFL::DispId::MouseIcon, automation::ObjectRef(pointer), InvokeKind::PropertyPutRef);
    Put(fl, KVSFL::DispId::MousePointer, int32_t{vbCustom});
  }
}

}  // namespace

List Create(const Design& design) {
  // The list has no extender until Site.
  List l{std::make_shared<KVSFL>(), nullptr, design};
  ApplyDesign(*l.object, design);
  return l;
}

void Site(forms::UserControl& panel, List& list) {
  auto uc = std::dynamic_pointer_cast<forms::UserControl>(list.object);
  // A list that is not a user control is left unsited, with no extender.
  if (!uc) return;
  list.extender = forms::PlaceUserControl(panel, uc, "FL", 3, list.design.top, 100, 100);
  ApplyDesign(*list.object, list.design);
}

Variant Call(automation::Dispatch& list, DispId id, std::vector<Variant> args) {
  return Invoke(list, id, InvokeKind::Method, args);
}

Variant Get(automation::Dispatch& list, DispId id) {
  std::vector<Variant> args;
  return Invoke(list, id, InvokeKind::PropertyGet, args);
}

int32_t ListIndex(automation::Dispatch& list) {
  const Variant v = Get(list, KVSFL::DispId::ListIndex);
  try {
    // Invoke's empty result on failure reads as -1, as does a value that will not convert.
    return v.isEmpty() ? -1 : v.toI4();
  } catch (const automation::Error&) {
    return -1;
  }
}

void SetListIndex(automation::Dispatch& list, int32_t index) { Put(list, KVSFL::DispId::ListIndex, index); }

Variant ItemData(automation::Dispatch& list, int32_t index) { return Call(list, KVSFL::DispId::GetItemData, {index}); }

}  // namespace kevor::PanelFL
