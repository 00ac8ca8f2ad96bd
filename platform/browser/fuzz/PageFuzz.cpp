// A page from its bytes to its drawing, as the browser shows one: text
// decoding, the bounded parse, litehtml's layout and drawing, a mouse move.
// What the parse writes out must stay within (twice) the limits when parsed
// again, since that is what the layout engine parses.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/browser/PageSource.h"
#include "platform/browser/PageView.h"
#include "platform/gdi/Gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = browser::PageText(std::string(reinterpret_cast<const char*>(data), size));
  const browser::PageLimits limits;
  if (const auto page = browser::PreparePage(text, limits)) {
    browser::PageLimits twice;
    twice.maxDepth = limits.maxDepth * 2;
    twice.maxNodes = limits.maxNodes * 2;
    const auto again = browser::PreparePage(page->html, twice);
    if (!again || again->cut) std::abort();
  }
  static const win32::HDC dc = [] {
    const win32::HDC memory = gdi::CreateCompatibleDC(0);
    gdi::SelectObject(memory, gdi::CreateCompatibleBitmap(memory, 320, 240));
    return memory;
  }();
  browser::PageView view({});
  if (!view.Load(text, "http://127.0.0.1/seite.html")) return 0;
  view.Layout(320, 240);
  view.Draw(dc, 0, win32::RECT{0, 0, 320, 240});
  view.MouseMove(20, 20, 0);
  view.AnchorTop("unten");
  return 0;
}
