// Tooltips: a control's ToolTipText appears in a small window under the
// pointer after it has rested over the control for a moment, and goes away
// when the pointer leaves, a button is pressed, or after a while.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

namespace forms {

inline constexpr unsigned kToolTipDelayMs = 500;
inline constexpr unsigned kToolTipShowMs = 5000;

// The pointer is over `hwnd`, whose tooltip is `text` (empty: none).
// `press` tells that a mouse button went down.
void TrackToolTip(win32::HWND hwnd, std::string_view text, bool press);
void HideToolTip();
// The text shown now (empty while no tooltip is up).
std::string ShownToolTip();
win32::HWND ToolTipWindow();

// Forgets the tooltip state (test fixtures).
void ResetToolTips();

}  // namespace forms
