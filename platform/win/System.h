// Screen and system facts: metrics, the screen size (1024 x 768 unless a
// backend or a test sets another), 15 twips per pixel, the beep.
#pragma once

#include "platform/base/WinTypes.h"

namespace win {

using namespace win32;

int GetSystemMetrics(int index);  // 0 for an unknown index
void SetScreenSize(int width, int height);

// 96 pixels per inch: 1440 / 96.
inline constexpr int kTwipsPerPixel = 15;

// No sound on this platform; counts the calls for tests.
BOOL MessageBeep(UINT type);
int MessageBeepCount();

}  // namespace win
