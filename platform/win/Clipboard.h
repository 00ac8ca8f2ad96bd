// The clipboard of this process: text only, no system clipboard behind it.
// Like the platform's, it is opened by one window at a time; reading and
// writing need it open, and EmptyClipboard makes the opener its owner.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

namespace win {

using namespace win32;

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_UNICODETEXT = 13;

// Fails while the clipboard is open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Drops the contents; fails unless open.
BOOL EmptyClipboard();
// Puts UTF-8 text on the clipboard (in both text formats); fails unless open.
BOOL SetClipboardText(std::string_view text);
// The text on the clipboard; none when it is not open or holds no text.
std::optional<std::string> GetClipboardText();
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();

}  // namespace win
