// A control library for the tests of pages' controls, loaded only through the class
// registry: a filled box that reads the page's document when it is shown.
#include "platform/automation/ClassRegistry.h"
#include "platform/pagehost/PageDocument.h"
#include "platform/forms/UserControl.h"

namespace {

class BoxControl final : public forms::UserControl {
 public:
  std::string pageUrl, project;
  int shows = 0;

  const automation::TypeInfo& typeInfo() const override {
    static automation::TypeInfo info = [] {
      automation::TypeInfo t("BoxControl", "BrowserTest.Box", "{6B0A7E10-3C52-4D0B-9E61-5A1F00C0B0C5}");
      automation::Members<BoxControl>(t)
          .prop(1, "PageUrl", [](BoxControl& b, automation::Args&) { return automation::Variant(b.pageUrl); })
          .prop(2, "Project", [](BoxControl& b, automation::Args&) { return automation::Variant(b.project); })
          .prop(3, "Shows", [](BoxControl& b, automation::Args&) { return automation::Variant(int32_t(b.shows)); });
      return t;
    }();
    return info;
  }

 protected:
  void Design() override { Surface().SetBackColor(0xFF8000); }  // RGB(0, 128, 255)
  void Show() override {
    ++shows;
    if (const pagehost::PageDocument* doc = pagehost::FindPageDocument(hWnd())) {
      pageUrl = doc->Url();
      project = doc->ElementValue("ZMRProject").value_or("<none>");
    }
  }
};

automation::AutoRegister registration{"BrowserTest.Box", "{6B0A7E10-3C52-4D0B-9E61-5A1F00C0B0C5}",
                                      [] { return std::make_shared<BoxControl>(); }};

}  // namespace
