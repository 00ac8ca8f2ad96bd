// The document of a shown page as the controls placed on it see it: the
// page's own address and the value of a page element found by its name. The
// browser registers the document of the page it shows under its window; a
// control finds it by walking up from its own window.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/Dispatch.h"

#include "platform/base/WinTypes.h"

namespace pagehost {

class PageDocument {
 public:
  virtual ~PageDocument() = default;
  virtual std::string Url() const = 0;
  // The value of the first element with this name; empty when there is none.
  virtual std::optional<std::string> ElementValue(std::string_view name) const = 0;
  // The object the program hosting the browser offers the page's controls
  // (the browser's "external" object); null when it offers none.
  virtual std::shared_ptr<automation::Dispatch> External() const { return nullptr; }
};

// Registers `doc` for the browser window `window` (null removes it). The
// caller keeps the document alive while it is registered.
void RegisterPageDocument(win32::HWND window, const PageDocument* doc);
// The document registered for `from` or the nearest of its ancestors.
const PageDocument* FindPageDocument(win32::HWND from);

}  // namespace pagehost
