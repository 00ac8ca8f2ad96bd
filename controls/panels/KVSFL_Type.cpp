// The list's automation interface: the dispatch identifiers by which the
// panels bind late, and the nine events.
#include "controls/panels/KVSFL.h"

namespace kevor {

using automation::Args;
using automation::Variant;

namespace {

// Value given back by methods that return nothing.
Variant None() { return Variant(); }
// Every boolean getter in the table goes through here and gets a Variant::boolean.
Variant Bool(bool b) { return Variant::boolean(b); }
// Optional arguments: an absent object reads as null and an absent byte as 0.
automation::ObjectRef Object(const Args& a, size_t i) { return a.has(i) ? a[i].toObject() : nullptr; }
uint8_t Byte(const Args& a, size_t i) { return a.has(i) ? a[i].toUI1() : 0; }

// Per-item accessor pair: the index comes first.
int32_t Index(const Args& a) { return a.required(0).toI4(); }

}  // namespace

// Every instance answers with the one table built in Type.
const automation::TypeInfo& KVSFL::typeInfo() const { return Type(); }

// Members, events and names are fixed at the first call and stay the same afterwards.
const automation::TypeInfo& KVSFL::Type() {
  // Built on first use as a function-local static, which C++ initialises once even when several
  // threads call at the same time.
  static const automation::TypeInfo t = [] {
    automation::TypeInfo t("KVSFL");
    using L = KVSFL;
    // Each entry binds a dispatch identifier and a name to lambdas: a method takes the argument
    // list, and a property takes a getter and an optional setter. FontScale and ShowLogo have a
    // null getter, NewIndex and hWnd have no setter, and MouseIcon uses propRef. hWnd reaches
    // callers cut to 32 bits, while Bildinhalt and MousePointer widen to int32_t.
    automation::Members<L>(t)
        // ---- items
        .method(KVSFL::DispId::AddItem, "AddItem",
                [](L& c, Args& a) {
                  // Argument positions: 0 text (required), 1 data, 2 colour, 3 bold, 4 no redraw,
                  // 5 picture, 6 indent, 7 row colour, 8 check box, 9 checked, 10 second data; an
                  // absent picture, check box or mark falls back through Object and Byte.
                  c.AddItem(a.required(0).toString(), a[1], a.i4(2), a.boolean(3), a.boolean(4), Object(a, 5),
                            a.i2(6), a.i4(7), Byte(a, 8), Byte(a, 9), a[10]);
                  // Here and in the one-line entries below, the comma operator runs the call and
                  // then yields the empty Variant.
                  return None();
                })
        .method(KVSFL::DispId::RemoveItem, "RemoveItem", [](L& c, Args& a) { return c.RemoveItem(a.required(0).toI4()), None(); })
        .method(KVSFL::DispId::SwapItem, "SwapItem",
                [](L& c, Args& a) { return c.SwapItem(a.required(0).toI4(), a.required(1).toI4()), None(); })
        .method(KVSFL::DispId::Clear, "Clear", [](L& c, Args&) { return c.Clear(), None(); })
        .method(KVSFL::DispId::Refresh, "Refresh", [](L& c, Args&) { return c.Refresh(), None(); })
        .method(KVSFL::DispId::ListCount, "ListCount", [](L& c, Args&) { return Variant(c.ListCount()); })
        .prop(KVSFL::DispId::NewIndex, "NewIndex", [](L& c, Args&) { return Variant(c.NewIndex); })
        .prop(KVSFL::DispId::ListIndex, "ListIndex", [](L& c, Args&) { return Variant(c.ListIndex); },
              [](L& c, Args&, const Variant& v) { c.SetListIndex(v.toI4()); })
        .method(KVSFL::DispId::SelCount, "SelCount", [](L& c, Args&) { return Variant(c.SelCount()); })
        .method(KVSFL::DispId::AddUserPic, "AddUserPic", [](L& c, Args& a) { return c.AddUserPic(a.required(0).toObject()), None(); })
        // ---- per item
        .method(KVSFL::DispId::GetItemText, "GetItemText", [](L& c, Args& a) { return Variant(c.GetItemText(Index(a))); })
        .method(KVSFL::DispId::SetItemText, "SetItemText",
                [](L& c, Args& a) { return c.SetItemText(Index(a), a.required(1).toString()), None(); })
        .method(KVSFL::DispId::GetItemData, "GetItemData", [](L& c, Args& a) { return c.GetItemData(Index(a)); })
        .method(KVSFL::DispId::SetItemData, "SetItemData", [](L& c, Args& a) { return c.SetItemData(Index(a), a.required(1)), None(); })
        .method(KVSFL::DispId::GetItemDataEx, "GetItemDataEx", [](L& c, Args& a) { return c.GetItemDataEx(Index(a)); })
        .method(KVSFL::DispId::SetItemDataEx, "SetItemDataEx",
                [](L& c, Args& a) { return c.SetItemDataEx(Index(a), a.required(1)), None(); })
        .method(KVSFL::DispId::GetItemDataLE, "GetItemDataLE",
                [](L& c, Args& a) {
                  // Zeroed first; the five values are written back into arguments 1 .. 5 only for
                  // a valid index, so with ItemDataLE {1, 2, 3, 4, 5} argument 3 receives 3, and a
                  // bad index leaves the caller's variables untouched.
                  std::array<int32_t, 5> v{};
                  if (c.GetItemDataLE(Index(a), v))
                    for (size_t k = 0; k < v.size(); ++k) a.set(k + 1, Variant(v[k]));
                  return None();
                })
        .method(KVSFL::DispId::SetItemDataLE, "SetItemDataLE",
                [](L& c, Args& a) {
                  // Arguments 1 .. 5 fill the array in order, after the index in argument 0.
                  return c.SetItemDataLE(Index(a), {a.i4(1), a.i4(2), a.i4(3), a.i4(4), a.i4(5)}), None();
                })
        .method(KVSFL::DispId::GetItemColor, "GetItemColor", [](L& c, Args& a) { return Variant(c.GetItemColor(Index(a))); })
        .method(KVSFL::DispId::SetItemColor, "SetItemColor",
                [](L& c, Args& a) { return c.SetItemColor(Index(a), a.required(1).toI4()), None(); })
        .method(KVSFL::DispId::GetItemBold, "GetItemBold", [](L& c, Args& a) { return Bool(c.GetItemBold(Index(a))); })
        .method(KVSFL::DispId::SetItemBold, "SetItemBold",
                [](L& c, Args& a) { return c.SetItemBold(Index(a), a.required(1).toBool()), None(); })
        .method(KVSFL::DispId::GetItemPicture, "GetItemPicture", [](L& c, Args& a) { return Variant(c.GetItemPicture(Index(a))); })
        .method(KVSFL::DispId::SetItemPicture, "SetItemPicture",
                [](L& c, Args& a) { return c.SetItemPicture(Index(a), a.required(1).toObject()), None(); })
        .method(KVSFL::DispId::GetItemIndent, "GetItemIndent", [](L& c, Args& a) { return Variant(c.GetItemIndent(Index(a))); })
        .method(KVSFL::DispId::SetItemIndent, "SetItemIndent",
                [](L& c, Args& a) { return c.SetItemIndent(Index(a), a.required(1).toI4()), None(); })
        .method(KVSFL::DispId::GetItemRowColor, "GetItemRowColor", [](L& c, Args& a) { return Variant(c.GetItemRowColor(Index(a))); })
        .method(KVSFL::DispId::SetItemRowColor, "SetItemRowColor",
                [](L& c, Args& a) { return c.SetItemRowColor(Index(a), a.required(1).toI4()), None(); })
        .method(KVSFL::DispId::GetItemSelected, "GetItemSelected", [](L& c, Args& a) { return Variant(c.GetItemSelected(Index(a))); })
        .method(KVSFL::DispId::SetItemSelected, "SetItemSelected",
                [](L& c, Args& a) { return c.SetItemSelected(Index(a), a.required(1).toUI1()), None(); })
        // ---- settings
        .prop(KVSFL::DispId::Balkenfarbe, "Balkenfarbe", [](L& c, Args&) { return Variant(c.Balkenfarbe); },
              [](L& c, Args&, const Variant& v) { c.SetBalkenfarbe(v.toI4()); })
        .prop(KVSFL::DispId::Balkentextfarbe, "Balkentextfarbe", [](L& c, Args&) { return Variant(c.Balkentextfarbe); },
              [](L& c, Args&, const Variant& v) { c.SetBalkentextfarbe(v.toI4()); })
        .prop(KVSFL::DispId::RandfarbeVorn, "Randfarbe\u00A0vorn", [](L& c, Args&) { return Variant(c.RandfarbeVorn); },
              [](L& c, Args&, const Variant& v) { c.SetRandfarbeVorn(v.toI4()); })
        .prop(KVSFL::DispId::RandfarbeHinten, "Randfarbe\u00A0hinten", [](L& c, Args&) { return Variant(c.RandfarbeHinten); },
              [](L& c, Args&, const Variant& v) { c.SetRandfarbeHinten(v.toI4()); })
        .prop(KVSFL::DispId::Hintergrundfarbe, "Hintergrundfarbe", [](L& c, Args&) { return Variant(c.Hintergrundfarbe()); },
              [](L& c, Args&, const Variant& v) { c.SetHintergrundfarbe(v.toI4()); })
        .prop(KVSFL::DispId::HeaderColor, "HeaderColor", [](L& c, Args&) { return Variant(c.HeaderColor()); },
              [](L& c, Args&, const Variant& v) { c.SetHeaderColor(v.toI4()); })
        .prop(KVSFL::DispId::HeaderEnabled, "HeaderEnabled", [](L& c, Args&) { return Bool(c.HeaderEnabled); },
              [](L& c, Args&, const Variant& v) { c.SetHeaderEnabled(v.toBool()); })
        .prop(KVSFL::DispId::HeaderText, "HeaderText", [](L& c, Args&) { return Variant(c.HeaderText); },
              [](L& c, Args&, const Variant& v) { c.SetHeaderText(v.toString()); })
        .prop(KVSFL::DispId::Numerierung, "Numerierung", [](L& c, Args&) { return Bool(c.Numerierung); },
              [](L& c, Args&, const Variant& v) { c.SetNumerierung(v.toBool()); })
        .prop(KVSFL::DispId::HorizontalScroll, "HorizontalScroll", [](L& c, Args&) { return Bool(c.HorizontalScroll); },
              [](L& c, Args&, const Variant& v) { c.SetHorizontalScroll(v.toBool()); })
        .prop(KVSFL::DispId::Bildinhalt, "Bildinhalt", [](L& c, Args&) { return Variant(int32_t{c.Bildinhalt}); },
              [](L& c, Args&, const Variant& v) { c.SetBildinhalt(v.toI4()); })
        .prop(KVSFL::DispId::TreeStyle, "TreeStyle", [](L& c, Args&) { return Bool(c.TreeStyle); },
              [](L& c, Args&, const Variant& v) { c.TreeStyle = v.toBool(); })
        .prop(KVSFL::DispId::CloseTable, "CloseTable", [](L& c, Args&) { return Bool(c.CloseTable); },
              [](L& c, Args&, const Variant& v) { c.CloseTable = v.toBool(); })
        .prop(KVSFL::DispId::FontScale, "FontScale", nullptr, [](L& c, Args&, const Variant& v) { c.FontScale = v.toR4(); })
        .prop(KVSFL::DispId::ShowLogo, "ShowLogo", nullptr, [](L& c, Args&, const Variant& v) { c.ShowLogo = v.toBool(); })
        .prop(KVSFL::DispId::InfoUeber, "Info\u00A0\u00FCber", [](L&, Args&) { return Variant(std::string()); },
              [](L&, Args&, const Variant& v) { (void)v.toString(); })
        .prop(KVSFL::DispId::Schriftart, "Schriftart", [](L& c, Args&) { return Variant(c.Schriftart); },
              [](L& c, Args&, const Variant& v) { c.SetSchriftart(v.toI4()); })
        .prop(KVSFL::DispId::ListStyle, "ListStyle", [](L& c, Args&) { return Variant(c.ListStyle); },
              [](L& c, Args&, const Variant& v) { c.SetListStyle(v.toI4()); })
        .prop(KVSFL::DispId::BorderStyle, "BorderStyle", [](L& c, Args&) { return Variant(c.BorderStyle); },
              [](L& c, Args&, const Variant& v) { c.SetBorderStyle(v.toI4()); })
        .prop(KVSFL::DispId::ScrollValue, "ScrollValue", [](L& c, Args&) { return Variant(c.ScrollValue()); },
              [](L& c, Args&, const Variant& v) { c.SetScrollValue(v.toI4()); })
        // ---- members of the surface
        .prop(KVSFL::DispId::Enabled, "Enabled", [](L& c, Args&) { return Bool(c.Enabled()); },
              [](L& c, Args&, const Variant& v) { c.LetEnabled(v.toBool()); })
        .prop(KVSFL::DispId::hWnd, "hWnd", [](L& c, Args&) { return Variant(static_cast<int32_t>(c.hWnd())); })
        .propRef(KVSFL::DispId::MouseIcon, "MouseIcon", [](L& c, Args&) { return Variant(c.MouseIcon()); },
                 [](L& c, Args&, const Variant& v) { c.SetMouseIcon(v.toObject()); })
        .prop(KVSFL::DispId::MousePointer, "MousePointer", [](L& c, Args&) { return Variant(int32_t{c.MousePointer()}); },
              [](L& c, Args&, const Variant& v) { c.LetMousePointer(v.toI4()); })
        // ---- events
        .event(evClick, "Click")
        .event(evDblClick, "DblClick")
        .event(evMouseDown, "MouseDown", {"Button", "Shift", "X", "Y"})
        .event(evMouseMove, "MouseMove", {"Button", "Shift", "X", "Y"})
        .event(evMouseUp, "MouseUp", {"Button", "Shift", "X", "Y"})
        .event(evKeyDown, "KeyDown", {"KeyCode", "Shift"})
        .event(evKeyUp, "KeyUp", {"KeyCode", "Shift"})
        .event(evKeyPress, "KeyPress", {"KeyAscii"})
        .event(evOnTextChange, "OnTextChange", {"nText", "nItemData", "nTextColor", "nTextBold", "nPicture"});
    // The events at the end of the chain carry their parameter names into this table; KeyDown's
    // two names match the two values UserControl_KeyDown reads back from its handler.
    return t;
  }();
  // The same reference each time, valid for the rest of the program.
  return t;
}

// Only a property put to ListStyle with at least one argument is handled here; every other call
// goes on to Dispatch::Invoke.
Variant KVSFL::Invoke(automation::DispId id, automation::InvokeKind kind, std::vector<Variant>& args) {
  // The caller's variable receives the clamped style.
  if (id == KVSFL::DispId::ListStyle && kind == automation::InvokeKind::PropertyPut && !args.empty()) {
    // SetListStyle's return, which may differ from the value passed, replaces the last argument,
    // which holds the new value in a put.
    args.back() = Variant(SetListStyle(args.back().toI4()));
    // ListStyle's setter in the table is not reached by puts that come through here.
    return {};
  }
  return Dispatch::Invoke(id, kind, args);
}

}  // namespace kevor
