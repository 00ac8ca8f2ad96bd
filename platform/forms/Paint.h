// Small drawing helpers of the standard controls.
#pragma once

#include <string_view>

#include "platform/base/WinTypes.h"
#include "platform/forms/Font.h"

namespace forms {

using namespace win32;

void FillOle(HDC dc, const RECT& r, uint32_t oleColor);
// A memory DC with the font selected, for measuring text outside painting.
class MeasureDC {
 public:
  explicit MeasureDC(const FontRef& font);
  ~MeasureDC();
  MeasureDC(const MeasureDC&) = delete;
  MeasureDC& operator=(const MeasureDC&) = delete;
  HDC dc() const { return dc_; }
  SIZE Extent(std::string_view text) const;
  int LineHeight() const;

 private:
  HDC dc_;
};

}  // namespace forms
