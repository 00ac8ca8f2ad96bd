// Saved settings come from the host's stored form: every control must read
// any bag without crashing, hanging or allocating without bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "buttons/HooverButton.h"
#include "controls/panels/KVSFL.h"
#include "controls/panels/TOM.h"
#include "controls/services/KVHttp.h"
#include "controls/widgets/KVPanel.h"
#include "controls/widgets/KVPicMenue.h"
#include "controls/widgets/KVStateBar.h"
#include "controls/widgets/UserButton.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Framework.h"

namespace {

// A borderless host form with pixel scale, moved to 400*15 by 300*15 in the units that Move takes.
class Host : public forms::Form {
 public:
  Host() {
    SetBorderStyle(forms::vbBSNone);
    SetScaleMode(forms::vbPixels);
    Move(0, 0, 400 * 15, 300 * 15);
  }
};

// Places one control of type T, reading its settings from the bag, then saves them, moves it and
// removes it from the host. When placement gives no extender, the control is skipped.
template <class T>
void PlaceAndSave(Host& host, const automation::PropertyBag& bag) {
  auto ext = forms::PlaceUserControl(host, std::make_shared<T>(), "W", 5, 5, 120, 240, &bag);
  if (!ext) return;
  ext->SaveProperties();
  ext->Move(5, 5.0, 60, 30);
  host.Remove(*ext);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  automation::PropertyBag bag;
  // Input that does not parse as a property bag ends the run at once.
  if (!automation::PropertyBag::parse(std::string_view(reinterpret_cast<const char*>(data), size), bag)) return 0;
  // The framework is reset before and after each input, so every run starts from the same state.
  forms::ResetFramework();
  forms::Font::SetFaceOverride(gdi::kTestFontFace);
  auto host = forms::LoadForm<Host>();
  // Each control type reads the same bag on the same host form, one after another.
  PlaceAndSave<kevor::KVPicMenue>(*host, bag);
  PlaceAndSave<kevor::KVPanel>(*host, bag);
  PlaceAndSave<kevor::KVStateBar>(*host, bag);
  PlaceAndSave<kevor::UserButton>(*host, bag);
  PlaceAndSave<kevor::KVSFL>(*host, bag);
  PlaceAndSave<kevor::TOM>(*host, bag);
  PlaceAndSave<kevor::KVHttp>(*host, bag);
  PlaceAndSave<btns::HooverButton>(*host, bag);
  // The form is unloaded and released before the final reset.
  host->Unload();
  host.reset();
  forms::ResetFramework();
  return 0;
}
