/*
 * Converts automation values to and from pictures, fonts and OLE colours. It also reads or sets a
 * placed control's pixel rectangle through its extender.
 */
#include "controls/widgets/WidgetSupport.h"

#include <algorithm>

#include "platform/automation/Error.h"
#include "platform/forms/Extender.h"

namespace kevor::widgets {

// An empty object gives no picture; any other object that is not a picture fails with a type
// mismatch.
forms::PictureRef ToPicture(const automation::Variant& v) {
  auto obj = v.toObject();
  if (!obj) return nullptr;
  auto pic = std::dynamic_pointer_cast<pictures::Picture>(obj);
  if (!pic) throw automation::Error(automation::kErrTypeMismatch);
  return pic;
}

automation::Variant FromPicture(const forms::PictureRef& p) { return automation::Variant(automation::ObjectRef(p)); }

forms::FontRef ToFont(const automation::Variant& v) {
  // Unlike ToPicture, an empty value also fails here.
  auto font = std::dynamic_pointer_cast<forms::Font>(v.toObject());
  if (!font) throw automation::Error(automation::kErrTypeMismatch);
  return font;
}

automation::Variant FromFont(const forms::FontRef& f) { return automation::Variant(automation::ObjectRef(f)); }

uint32_t ToColor(const automation::Variant& v) {
  // Colours above &H7FFFFFFF arrive as negative 32-bit numbers or as doubles.
  if (const auto* d = v.get<double>(); d && *d >= 2147483648.0 && *d <= 4294967295.0)
    return static_cast<uint32_t>(*d);
  // The double 4294967295 gives 0xFFFFFFFF above, and so does the integer -1 through toI4 here.
  return static_cast<uint32_t>(v.toI4());
}

automation::Variant FromColor(uint32_t c) { return automation::Variant(static_cast<int32_t>(c)); }

win32::SIZE OuterSize(const forms::UserControl& uc) {
  const forms::Extender* ext = uc.GetExtender();
  if (!ext) return win32::SIZE{};
  const win32::RECT& r = ext->PixelRect();
  return win32::SIZE{r.width(), r.height()};
}

void SetOuterSize(forms::UserControl& uc, int width, int height) {
  forms::Extender* ext = uc.GetExtender();
  if (!ext) return;
  win32::RECT r = ext->PixelRect();
  // Negative sizes become 0; the left and top edges stay where they are.
  r.right = r.left + std::max(0, width);
  r.bottom = r.top + std::max(0, height);
  ext->SetPixelRect(r);
}

}  // namespace kevor::widgets
