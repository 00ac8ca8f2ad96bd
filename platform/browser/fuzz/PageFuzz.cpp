// A page from its bytes to its drawing, as the browser shows one: text
// decoding, the bounded parse, litehtml's layout and drawing, a mouse move.
// What the parse writes out must stay within (twice) the limits when parsed
// again, since that is what the layout engine parses.
// The input may also hold the page's style sheets, each after a line
// "@@@ name": a small server of names under http://127.0.0.1/, from which
// the sheets the page links and imports are handed in as they are asked for.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/browser/PageSource.h"
#include "platform/browser/PageView.h"
#include "platform/gdi/Gdi.h"

namespace {

constexpr std::string_view kSheet = "\n@@@ ";
constexpr const char* kOrigin = "http://127.0.0.1/";

// The page, and the sheets by address.
std::string Split(const std::string& input, std::map<std::string, std::string>& sheets) {
  size_t at = input.find(kSheet);
  const std::string page = input.substr(0, at);
  while (at != std::string::npos) {
    const size_t nameStart = at + kSheet.size();
    const size_t nameEnd = std::min(input.find('\n', nameStart), input.size());
    const size_t next = input.find(kSheet, nameEnd);
    const size_t textStart = std::min(nameEnd + 1, input.size());
    sheets.emplace(kOrigin + input.substr(nameStart, nameEnd - nameStart),
                   input.substr(textStart, (next == std::string::npos ? input.size() : next) - textStart));
    at = next;
  }
  return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::map<std::string, std::string> sheets;
  const std::string text =
      browser::PageText(Split(std::string(reinterpret_cast<const char*>(data), size), sheets));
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
  std::vector<std::string> asked;
  browser::PageView view({nullptr, [&](const std::string& url) { asked.push_back(url); }});
  if (!view.Load(text, std::string(kOrigin) + "seite.html")) return 0;
  // Sheets are handed in from outside the parse that asked for them, as the
  // browser does; each is asked for once, so this ends.
  std::map<std::string, int> times;
  while (!asked.empty()) {
    const auto now = std::move(asked);
    asked.clear();
    for (const auto& url : now) {
      if (++times[url] > 1) std::abort();
      const auto it = sheets.find(url);
      view.SetStyleSheet(url, it == sheets.end() ? std::nullopt : std::optional(it->second));
    }
  }
  if (view.PendingStyleSheets() != 0) std::abort();
  view.Layout(320, 240);
  view.Draw(dc, 0, win32::RECT{0, 0, 320, 240});
  view.MouseMove(20, 20, 0);
  view.AnchorTop("unten");
  return 0;
}
