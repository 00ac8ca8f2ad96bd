/*
 * Keeps a process-wide map from a window to the page document registered for it, and registering
 * again replaces the entry. A lookup starts at the given window and climbs through its parents,
 * returning the first match.
 */
#include "platform/pagehost/PageDocument.h"

#include <map>

#include "platform/win/Window.h"

namespace pagehost {

namespace {

std::map<win32::HWND, const PageDocument*>& Documents() {
  static std::map<win32::HWND, const PageDocument*> docs;
  return docs;
}

}  // namespace

void RegisterPageDocument(win32::HWND window, const PageDocument* doc) {
  if (doc)
    Documents()[window] = doc;
  else
    Documents().erase(window);
}

const PageDocument* FindPageDocument(win32::HWND from) {
  for (int depth = 0; from && depth < 256; ++depth) {
    auto it = Documents().find(from);
    if (it != Documents().end()) return it->second;
    from = win::GetParent(from);
  }
  return nullptr;
}

}  // namespace pagehost
