#include "tools/gallery/Gallery.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace gallery {

namespace {

constexpr const char* kClass = "GalleryFrame";
constexpr int kMargin = 12;
constexpr int kTitleHeight = 16;
constexpr int kWidth = 680;

std::vector<Sample>& Registry() {
  static std::vector<Sample> s;
  return s;
}

struct Placed {
  std::string title;
  RECT area;
};

std::vector<Placed>& Layout() {
  static std::vector<Placed> l;
  return l;
}

void PaintTitles(HWND hwnd) {
  win::PAINTSTRUCT ps;
  const HDC dc = win::BeginPaint(hwnd, &ps);
  const HFONT font = gdi::CreateFont(gdi::FontHeightFromPoints(8.25), 0, 0, 0, gdi::FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0,
                                     "Arial");
  const HGDIOBJ old = gdi::SelectObject(dc, font);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  gdi::SetTextColor(dc, RGB(0, 0, 128));
  for (const auto& p : Layout()) {
    RECT t{p.area.left, p.area.top - kTitleHeight, p.area.right, p.area.top - 2};
    gdi::DrawText(dc, p.title, &t, gdi::DT_SINGLELINE | gdi::DT_LEFT | gdi::DT_BOTTOM | gdi::DT_NOPREFIX);
    RECT frame = p.area;
    gdi::InflateRect(&frame, 2, 2);
    gdi::DrawEdge(dc, &frame, gdi::EDGE_ETCHED, gdi::BF_RECT);
  }
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(font);
  win::EndPaint(hwnd, &ps);
}

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case win::WM_PAINT:
      PaintTitles(hwnd);
      return 0;
    case win::WM_DESTROY:
      win::PostQuitMessage(0);
      return 0;
    default:
      return win::DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterSample(Sample sample) { Registry().push_back(std::move(sample)); }

const std::vector<Sample>& Samples() { return Registry(); }

HWND CreateGalleryWindow() {
  win::WNDCLASS wc;
  if (!win::GetClassInfo(kClass, &wc)) {
    wc.lpszClassName = kClass;
    wc.lpfnWndProc = FrameProc;
    wc.hCursor = win::LoadCursor(0, win::IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(gdi::COLOR_BTNFACE + 1);
    win::RegisterClass(wc);
  }

  // Rows of samples, left to right, wrapping at the window width.
  Layout().clear();
  int x = kMargin, y = kMargin + kTitleHeight, rowHeight = 0;
  for (const auto& s : Samples()) {
    if (x > kMargin && x + s.width > kWidth - kMargin) {
      x = kMargin;
      y += rowHeight + kMargin + kTitleHeight;
      rowHeight = 0;
    }
    Layout().push_back(Placed{s.title, RECT{x, y, x + s.width, y + s.height}});
    x += s.width + kMargin;
    rowHeight = std::max(rowHeight, s.height);
  }
  const int clientHeight = y + rowHeight + kMargin;

  const DWORD style = win::WS_OVERLAPPED | win::WS_CAPTION | win::WS_SYSMENU;
  RECT outer{0, 0, kWidth, clientHeight};
  win::AdjustWindowRectEx(&outer, style, FALSE, 0);
  const int left = std::max(0, (win::GetSystemMetrics(win::SM_CXSCREEN) - outer.width()) / 2);
  const int top = std::max(0, (win::GetSystemMetrics(win::SM_CYSCREEN) - outer.height()) / 2);
  const HWND frame =
      win::CreateWindowEx(0, kClass, "Gallery", style, left, top, outer.width(), outer.height(), 0);
  if (!frame) return 0;
  for (size_t i = 0; i < Samples().size(); ++i)
    if (Samples()[i].create) Samples()[i].create(frame, Layout()[i].area);
  win::ShowWindow(frame, win::SW_SHOW);
  return frame;
}

}  // namespace gallery
