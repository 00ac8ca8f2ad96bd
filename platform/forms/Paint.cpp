#include "platform/forms/Paint.h"

#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"

namespace forms {

void FillOle(HDC dc, const RECT& r, uint32_t oleColor) {
  HBRUSH b = gdi::CreateSolidBrush(TranslateColor(oleColor));
  gdi::FillRect(dc, &r, b);
  gdi::DeleteObject(b);
}

MeasureDC::MeasureDC(const FontRef& font) : dc_(gdi::CreateCompatibleDC(0)) {
  if (font) gdi::SelectObject(dc_, font->Handle());
}

MeasureDC::~MeasureDC() { gdi::DeleteDC(dc_); }

SIZE MeasureDC::Extent(std::string_view text) const {
  SIZE s{};
  gdi::GetTextExtentPoint32(dc_, text, &s);
  return s;
}

int MeasureDC::LineHeight() const {
  gdi::TEXTMETRIC tm;
  gdi::GetTextMetrics(dc_, &tm);
  return tm.tmHeight;
}

}  // namespace forms
