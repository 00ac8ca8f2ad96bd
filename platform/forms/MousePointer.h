// Mouse pointers by number (0 default, 1 arrow, 2 cross, 3 I-beam, 5 size,
// 7 size N-S, 9 size W-E, 11 hourglass, 12 no drop, 13 arrow and hourglass,
// 14 arrow and question mark, 15 size all, 99 custom from an icon or cursor
// picture, its hot spot kept) and the pointer for the whole program.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/base/WinTypes.h"
#include "platform/pictures/Picture.h"

namespace forms {

inline constexpr int16_t vbDefault = 0;
inline constexpr int16_t vbArrow = 1;
inline constexpr int16_t vbCrosshair = 2;
inline constexpr int16_t vbIbeam = 3;
inline constexpr int16_t vbSizePointer = 5;
inline constexpr int16_t vbHourglass = 11;
inline constexpr int16_t vbCustom = 99;

// The cursor for a pointer number; 0 for vbDefault (the control's own) and
// for a custom pointer without a usable picture.
win32::HCURSOR CursorForPointer(int16_t pointer, const std::shared_ptr<pictures::Picture>& icon);

// WM_SETCURSOR of a framework window: tracks the tooltip, then shows the
// pointer (or `fallback` for vbDefault) over the client area.
win32::LRESULT HandleSetCursor(win32::HWND hwnd, win32::WPARAM wParam, win32::LPARAM lParam, int16_t pointer,
                               const std::shared_ptr<pictures::Picture>& icon, win32::HCURSOR fallback,
                               std::string_view toolTip);

// Screen.MousePointer: a pointer over every window while not 0.
void SetScreenMousePointer(int16_t pointer, const std::shared_ptr<pictures::Picture>& icon = nullptr);
int16_t ScreenMousePointer();

}  // namespace forms
