/*
 * Keeps one process-wide clipboard record: the open flag, the window that opened it, the window
 * that last emptied it, and the text. Opening and closing pair up, and emptying, writing and
 * reading fail unless it is open, while the format and owner queries work whether or not it is
 * open.
 */
#include "platform/win/Clipboard.h"

#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

namespace {

struct ClipboardState {
  bool open = false;
  HWND opener = 0;
  HWND owner = 0;
  std::optional<std::string> text;
};

ClipboardState& C() {
  static ClipboardState& c = *new ClipboardState;  // outlives the destructors run at exit
  return c;
}

}  // namespace

void ResetClipboard() { C() = ClipboardState{}; }

}  // namespace detail

using namespace detail;

BOOL OpenClipboard(HWND owner) {
  ClipboardState& c = C();
  if (c.open) return FALSE;
  c.open = true;
  c.opener = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& c = C();
  if (!c.open) return FALSE;
  c.open = false;
  c.opener = 0;
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& c = C();
  if (!c.open) return FALSE;
  c.text.reset();
  c.owner = c.opener;
  return TRUE;
}

BOOL SetClipboardText(std::string_view text) {
  ClipboardState& c = C();
  if (!c.open) return FALSE;
  c.text = std::string(text);
  return TRUE;
}

std::optional<std::string> GetClipboardText() {
  const ClipboardState& c = C();
  if (!c.open) return std::nullopt;
  return c.text;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  return (format == CF_TEXT || format == CF_UNICODETEXT) && C().text.has_value();
}

HWND GetClipboardOwner() {
  ClipboardState& c = C();
  // The owner is forgotten once its window can no longer be found, so a destroyed window is never
  // reported, and later calls return 0 until EmptyClipboard sets a new owner.
  if (c.owner && !Find(c.owner)) c.owner = 0;
  return c.owner;
}

}  // namespace win
