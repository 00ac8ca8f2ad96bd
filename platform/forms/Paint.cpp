#include "platform/forms/Paint.h"

#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"

namespace forms {

void FillOle(HDC dc, const RECT& r, uint32_t oleColor) {
  HBRUSH b = gdi::CreateSolidBrush(TranslateColor(oleColor));
  gdi::FillRect(dc, &r, b);
  gdi::DeleteObject(b);
}

namespace {

// Each thread measures in a DC of its own kept for the next time (a label
// fits its caption each row of a photo); one made for a measure inside
// another is deleted after it.
struct SpareDC {
  HDC dc = 0;
  bool busy = false;
  ~SpareDC() {
    if (dc) gdi::DeleteDC(dc);
  }
};

SpareDC& Spare() {
  thread_local SpareDC spare;
  return spare;
}

}  // namespace

MeasureDC::MeasureDC(const FontRef& font) {
  SpareDC& spare = Spare();
  if (!spare.busy && !spare.dc) spare.dc = gdi::CreateCompatibleDC(0);
  if (!spare.busy && spare.dc) {
    spare.busy = true;
    dc_ = spare.dc;
  } else {
    dc_ = gdi::CreateCompatibleDC(0);
  }
  gdi::SelectObject(dc_, font ? font->Handle() : gdi::GetStockObject(gdi::SYSTEM_FONT));
}

MeasureDC::~MeasureDC() {
  SpareDC& spare = Spare();
  if (dc_ != spare.dc) {
    gdi::DeleteDC(dc_);
    return;
  }
  gdi::SelectObject(dc_, gdi::GetStockObject(gdi::SYSTEM_FONT));  // lets the font go
  spare.busy = false;
}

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
