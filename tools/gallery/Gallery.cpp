/*
 * Builds the gallery window from the registered samples. Plan() spreads the samples over pages
 * once, and OptionPlaces puts one option button per page in rows at the top of the frame.
 * CreateGalleryWindow then makes one hidden child window per page, lets each sample create its
 * controls in its area, and shows the chosen page. The page windows, the selector and the shown
 * page index are module state, which a later CreateGalleryWindow call replaces. PageProc paints
 * each sample's title and etched frame, and closing the frame posts the quit message.
 */
#include "tools/gallery/Gallery.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/forms/OptionButton.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"
#include "tools/gallery/FormsHost.h"
#include "tools/gallery/PagePlan.h"

namespace gallery {

namespace {

constexpr const char* kClass = "GalleryFrame";
constexpr const char* kPageClass = "GalleryPage";
constexpr DWORD kStyle = win::WS_OVERLAPPED | win::WS_CAPTION | win::WS_SYSMENU;
constexpr int kWidth = 680;
// The whole window fits a 1024x768 screen with room for a task bar.
constexpr int kMaxOuterHeight = 740;
constexpr int kOptionTop = 6;
constexpr int kOptionHeight = 22;
constexpr int kOptionGap = 16;

// GalleryRegistration objects fill this during static initialisation; being a function-local
// static, it exists before the first of them runs.
std::vector<Sample>& Registry() {
  static std::vector<Sample> s;
  return s;
}

int TextWidth(const std::string& text);

std::string Caption(const std::vector<PagePlan>& plan, size_t i) { return std::to_string(i + 1) + " " + plan[i].name; }

// The page buttons' places in the frame: left to right, in a new row where
// the next one would pass the window's right edge.
std::vector<RECT> OptionPlaces(const std::vector<PagePlan>& plan) {
  std::vector<RECT> places;
  int x = kPageMargin, top = kOptionTop;
  for (size_t i = 0; i < plan.size(); ++i) {
    const int width = 20 + TextWidth(Caption(plan, i));
    // The x > kPageMargin test keeps the first button of a row in place however wide it is. With
    // 80 pixels of text the button is 100 wide; at x = 600 it would end at 700, past 668, so it
    // starts a new row at top 28.
    if (x > kPageMargin && x + width > kWidth - kPageMargin) {
      x = kPageMargin;
      top += kOptionHeight;
    }
    places.push_back(RECT{x, top, x + width, top + kOptionHeight});
    x += width + kOptionGap;
  }
  return places;
}

int SelectorHeight(const std::vector<PagePlan>& plan) {
  const std::vector<RECT> places = OptionPlaces(plan);
  // With no pages this is one row (28), so the layout still keeps room for the selector.
  return places.empty() ? kOptionTop + kOptionHeight : static_cast<int>(places.back().bottom);
}

// The pages fill what the selector leaves of the height; planned again
// while the selector's rows change with the pages.
const std::vector<PagePlan>& Plan() {
  // Computed on the first call only, so samples registered later never appear. The height limit
  // depends on the selector's rows, which depend on how many pages the plan makes. With a 30-pixel
  // non-client frame, the first pass allows 740 - 30 - 28 = 682; if the captions then wrap to two
  // rows, the selector ends at 50 and the next pass allows 660, which can add pages. At most three
  // more passes run, stopping once the selector height is stable.
  static const std::vector<PagePlan> plan = [] {
    RECT frame{0, 0, 0, 0};
    win::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    int selector = kOptionTop + kOptionHeight;
    std::vector<PagePlan> p = PlanPages(Samples(), kWidth, kMaxOuterHeight - frame.height() - selector);
    for (int pass = 0; pass < 3 && SelectorHeight(p) != selector; ++pass) {
      selector = SelectorHeight(p);
      p = PlanPages(Samples(), kWidth, kMaxOuterHeight - frame.height() - selector);
    }
    return p;
  }();
  return plan;
}

// The page windows, in the order of Plan().
std::vector<HWND>& PageWindows() {
  static std::vector<HWND> w;
  return w;
}

void PaintTitles(HWND hwnd) {
  win::PAINTSTRUCT ps;
  const HDC dc = win::BeginPaint(hwnd, &ps);
  const auto& windows = PageWindows();
  // The page index is this window's position in PageWindows, which follows Plan(); a window not
  // found there is only validated.
  const auto it = std::find(windows.begin(), windows.end(), hwnd);
  if (it != windows.end()) {
    const HFONT font = gdi::CreateFont(gdi::FontHeightFromPoints(8.25), 0, 0, 0, gdi::FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0,
                                       "Arial");
    const HGDIOBJ old = gdi::SelectObject(dc, font);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::SetTextColor(dc, RGB(0, 0, 128));
    for (const auto& p : Plan()[static_cast<size_t>(it - windows.begin())].samples) {
      // The title goes in the kTitleHeight strip that LayOut leaves above each area and ends 2
      // pixels above it; the etched edge lies 2 pixels outside the area.
      RECT t{p.area.left, p.area.top - kTitleHeight, p.area.right, p.area.top - 2};
      gdi::DrawText(dc, p.title, &t, gdi::DT_SINGLELINE | gdi::DT_LEFT | gdi::DT_BOTTOM | gdi::DT_NOPREFIX);
      RECT frame = p.area;
      gdi::InflateRect(&frame, 2, 2);
      gdi::DrawEdge(dc, &frame, gdi::EDGE_ETCHED, gdi::BF_RECT);
    }
    // The old font is put back before the created one is deleted.
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(font);
  }
  win::EndPaint(hwnd, &ps);
}

LRESULT PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != win::WM_PAINT) return win::DefWindowProc(hwnd, msg, wParam, lParam);
  PaintTitles(hwnd);
  return 0;
}

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != win::WM_DESTROY) return win::DefWindowProc(hwnd, msg, wParam, lParam);
  // Closing the frame ends the message loop.
  win::PostQuitMessage(0);
  return 0;
}

void Register(const char* name, win::WNDPROC proc) {
  win::WNDCLASS wc;
  // An already registered class is kept, so CreateGalleryWindow may run more than once.
  if (win::GetClassInfo(name, &wc)) return;
  wc.lpszClassName = name;
  wc.lpfnWndProc = std::move(proc);
  wc.hCursor = win::LoadCursor(0, win::IDC_ARROW);
  // Win32 accepts a system colour index plus one in place of a brush handle.
  wc.hbrBackground = static_cast<HBRUSH>(gdi::COLOR_BTNFACE + 1);
  win::RegisterClass(wc);
}

// The page buttons, in the frame.
struct Selector {
  explicit Selector(HWND frame) : host(frame) {}
  FormsHost host;
  std::vector<std::shared_ptr<forms::OptionButton>> options;
};

std::unique_ptr<Selector>& TheSelector() {
  static std::unique_ptr<Selector> s;
  return s;
}

// SIZE_MAX means no page is shown yet.
size_t g_shown = SIZE_MAX;

void ShowPage(size_t page) {
  auto& windows = PageWindows();
  if (page >= windows.size() || page == g_shown) return;
  // Set before SetValue below, so any ShowPage call for the same page made from there returns at
  // once.
  g_shown = page;
  for (size_t i = 0; i < windows.size(); ++i)
    if (i != page) win::ShowWindow(windows[i], win::SW_HIDE);
  win::ShowWindow(windows[page], win::SW_SHOW);
  // Marks the matching option when the page is chosen in code rather than by a click.
  if (auto& s = TheSelector(); s && page < s->options.size()) s->options[page]->SetValue(true);
}

int TextWidth(const std::string& text) {
  // Uses the same font as FormsHost's dialog font, so the measured widths fit the option captions.
  const HDC dc = gdi::CreateCompatibleDC(0);
  const HFONT font = gdi::CreateFont(gdi::FontHeightFromPoints(8.25), 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                                     "MS Sans Serif");
  const HGDIOBJ old = gdi::SelectObject(dc, font);
  SIZE size{0, 0};
  gdi::GetTextExtentPoint32(dc, text, &size);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(font);
  gdi::DeleteDC(dc);
  return size.cx;
}

void CreateSelector(HWND frame) {
  auto& selector = TheSelector();
  // Replaces the selector of any earlier gallery window.
  selector = std::make_unique<Selector>(frame);
  const std::vector<RECT> places = OptionPlaces(Plan());
  for (size_t i = 0; i < Plan().size(); ++i) {
    auto option = selector->host.Add(std::make_shared<forms::OptionButton>(), "Page", static_cast<int>(i));
    option->SetPixelRect(places[i]);
    option->SetCaption(Caption(Plan(), i));
    option->Click.connectForSourceLife([i] { ShowPage(i); });
    selector->options.push_back(option);
  }
}

}  // namespace

void RegisterSample(Sample sample) { Registry().push_back(std::move(sample)); }

const std::vector<Sample>& Samples() { return Registry(); }

int PageCount() { return static_cast<int>(Plan().size()); }

HWND CreateGalleryWindow(int page) {
  // page is 1-based; anything outside 1..PageCount() returns 0 before any window is made.
  if (page < 1 || page > PageCount()) return 0;
  Register(kClass, FrameProc);
  Register(kPageClass, PageProc);

  int pageHeight = 0;
  for (const auto& p : Plan()) pageHeight = std::max(pageHeight, p.height);
  const int selector = SelectorHeight(Plan());
  // The client area holds the selector rows above the tallest page, and every page window gets
  // that height.
  RECT outer{0, 0, kWidth, selector + pageHeight};
  win::AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  // Centred on the screen, and clamped at 0 when the window is larger than the screen.
  const int left = std::max(0, (win::GetSystemMetrics(win::SM_CXSCREEN) - outer.width()) / 2);
  const int top = std::max(0, (win::GetSystemMetrics(win::SM_CYSCREEN) - outer.height()) / 2);
  const HWND frame = win::CreateWindowEx(0, kClass, "Gallery", kStyle, left, top, outer.width(), outer.height(), 0);
  if (!frame) return 0;

  // Reset so that the page windows of an earlier gallery window are no longer shown or painted
  // from here.
  PageWindows().clear();
  g_shown = SIZE_MAX;
  for (const auto& p : Plan()) {
    // Without WS_VISIBLE the pages start hidden until ShowPage shows one; they sit just below the
    // selector.
    const HWND w = win::CreateWindowEx(0, kPageClass, p.name, win::WS_CHILD, 0, selector, kWidth, pageHeight,
                                       frame);
    PageWindows().push_back(w);
    // A sample without a create function still gets its title and frame painted.
    for (const auto& s : p.samples)
      if (Samples()[s.sample].create) Samples()[s.sample].create(w, s.area);
  }
  CreateSelector(frame);
  ShowPage(static_cast<size_t>(page - 1));
  win::ShowWindow(frame, win::SW_SHOW);
  return frame;
}

}  // namespace gallery
