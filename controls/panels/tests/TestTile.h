// A stand-in for the catalogue tile while the library has none registered:
// the members the browser sets (Caption, Picture, ForeColor, Selected, Reset)
// and the five mouse events of the tile, raised from its own window.
#pragma once

#include <memory>
#include <string>

#include "controls/panels/TOM.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/UserControl.h"

namespace kevor::test {

class TestTile : public forms::UserControl {
 public:
  std::string caption;
  automation::ObjectRef picture;
  int32_t foreColor = 0x80000012;
  bool selected = false;
  int resets = 0;

  const automation::TypeInfo& typeInfo() const override {
    static const automation::TypeInfo t = [] {
      automation::TypeInfo t("UserButton", TOM::kTileProgId);
      using automation::Args;
      using automation::Variant;
      using P = TestTile;
      automation::Members<P>(t)
          .prop(0x68030000, "Caption", [](P& p, Args&) { return Variant(p.caption); },
                [](P& p, Args&, const Variant& v) { p.caption = v.toString(); })
          .propRef(0x68030001, "Picture", [](P& p, Args&) { return Variant(p.picture); },
                   [](P& p, Args&, const Variant& v) { p.picture = v.toObject(); })
          .prop(0x68030003, "ForeColor", [](P& p, Args&) { return Variant(p.foreColor); },
                [](P& p, Args&, const Variant& v) { p.foreColor = v.toI4(); })
          .prop(0x68030005, "Selected", [](P& p, Args&) { return Variant::boolean(p.selected); },
                [](P& p, Args&, const Variant& v) { p.selected = v.toBool(); })
          .method(0x60030007, "Reset", [](P& p, Args&) { return ++p.resets, Variant(); });
      return t;
    }();
    return t;
  }

  // The tile in the library registers itself; this one stands in only when none did.
  static void RegisterUnlessPresent() {
    auto& reg = automation::ClassRegistry::instance();
    if (!reg.has(TOM::kTileProgId))
      reg.registerClass(TOM::kTileProgId, "", [] { return std::make_shared<TestTile>(); });
  }

 protected:
  void Initialize() override {
    using automation::Variant;
    Surface().SetScaleMode(forms::vbPixels);
    auto mouse = [this](int number) {
      return [this, number](int16_t& b, int16_t& s, float& x, float& y) {
        raiseEvent(number, {b, s, x, y});
      };
    };
    MouseDown.connect(mouse(3));
    MouseMove.connect(mouse(4));
    MouseUp.connect(mouse(5));
    Click.connect([this] { raiseEvent(1); });
    DblClick.connect([this] { raiseEvent(2); });
  }
};

}  // namespace kevor::test
