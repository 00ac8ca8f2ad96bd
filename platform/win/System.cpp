/*
 * Answers system metric queries from a fixed table plus a settable screen size, and counts beeps
 * instead of sounding them. The screen size and the count live in one heap state object reached
 * through SS(), and ResetSystem puts back 1024 x 768 and a zero count.
 */
#include "platform/win/Styles.h"
#include "platform/win/System.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

namespace {

struct SystemState {
  int screenWidth = 1024;
  int screenHeight = 768;
  int beeps = 0;
};

SystemState& SS() {
  static SystemState& s = *new SystemState;  // outlives the destructors run at exit
  return s;
}

}  // namespace

void ResetSystem() { SS() = SystemState{}; }

}  // namespace detail

using namespace detail;

int GetSystemMetrics(int index) {
  const SystemState& s = SS();
  switch (index) {
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: case SM_CXFULLSCREEN: return s.screenWidth;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return s.screenHeight;
    // The full-screen height leaves out one caption height: a 768-pixel screen gives 750.
    case SM_CYFULLSCREEN: return s.screenHeight - 18;
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    default: return 0;
  }
}

void SetScreenSize(int width, int height) {
  // A size outside 1..32768 on either axis is dropped without notice, and the old size stays.
  if (width < 1 || height < 1 || width > 32768 || height > 32768) return;
  SS().screenWidth = width;
  SS().screenHeight = height;
}

// The beep type is ignored; only the count changes.
BOOL MessageBeep(UINT) {
  ++SS().beeps;
  return TRUE;
}

int MessageBeepCount() { return SS().beeps; }

}  // namespace win
