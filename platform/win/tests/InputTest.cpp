/*
 * Tests mouse and keyboard delivery through the WinTest fixture, whose helpers create windows,
 * inject presses and moves in a window's coordinates, and filter the logged messages. They cover
 * capture, the wParam and lParam packing of mouse messages, double-click rules, hit-testing by
 * z-order, focus changes, key states, activation by clicking, cursors and the dismiss watches used
 * by drop-downs and long work. Most tests inject input, then call DoEvents so the queued input is
 * delivered before the log is checked.
 */
#include "WinFixture.h"

namespace wintest {
namespace {

class InputTest : public WinTest {};

TEST_F(InputTest, CaptureDeliversMovesOutsideWithSixteenBitPackedPoints) {
  const HWND frame = top(100, 100, 300, 200);
  const HWND button = child(frame, 50, 40, 80, 30);
  const HWND other = child(frame, 200, 40, 50, 30);

  // SetCapture returns the previous capture window, which is 0 here.
  EXPECT_EQ(SetCapture(button), 0u);
  log().clear();
  move(button, -1, -3);    // left of and above the button, over the frame
  move(button, 170, 10);   // over the other child
  DoEvents();
  auto moves = got(button, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 2u);
  // -1 packed into 16 bits reads 65535 unsigned; GET_X_LPARAM sign-extends it back to -1.
  EXPECT_EQ(LOWORD(static_cast<uint32_t>(moves[0].lParam)), 65535);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), -1);
  EXPECT_EQ(static_cast<int16_t>(HIWORD(static_cast<uint32_t>(moves[0].lParam))), -3);
  EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), 170);
  // While the button holds the capture, moves over the other child and over the frame reach only
  // the button.
  EXPECT_TRUE(got(other, WM_MOUSEMOVE).empty());
  EXPECT_TRUE(got(frame, WM_MOUSEMOVE).empty());

  // Taking the capture away tells the old owner; input then goes by position.
  SetCapture(other);
  ASSERT_EQ(got(button, WM_CAPTURECHANGED).size(), 1u);
  // WM_CAPTURECHANGED names the new capture window in lParam.
  EXPECT_EQ(static_cast<HWND>(got(button, WM_CAPTURECHANGED)[0].lParam), other);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), 0u);
  log().clear();
  move(frame, 10, 10);
  DoEvents();
  EXPECT_EQ(got(frame, WM_MOUSEMOVE).size(), 1u);
}

// The target is fixed when a move is taken from the queue, not when it is injected: the first move
// makes the button capture, so the second move, outside at injection, still goes to the button.
TEST_F(InputTest, TargetIsChosenWhenTakenSoACaptureSetByAnEarlierMessageCounts) {
  const HWND frame = top(0, 0, 300, 200);
  const HWND button = child(frame, 50, 50, 40, 40);
  // The button captures on its first move, like a hover button.
  SetWindowLong(button, GWL_WNDPROC, MakeWndProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                  if (m == WM_MOUSEMOVE) SetCapture(h);
                  log().push_back(Received{h, m, w, l});
                  return 0;
                }));
  move(button, 5, 5);
  move(button, 100, 5);  // already outside when queued
  DoEvents();
  EXPECT_EQ(got(button, WM_MOUSEMOVE).size(), 2u);
  EXPECT_TRUE(got(frame, WM_MOUSEMOVE).empty());
}

// Shift stays down for the whole test, so every mouse message carries MK_SHIFT.
TEST_F(InputTest, ButtonFlagsAndShiftKeysTravelInWParam) {
  const HWND w = top(0, 0, 100, 100);
  InjectKey(VK_SHIFT, true);
  press(w, 10, 10);
  move(w, 12, 10);
  press(w, 12, 10, MouseButton::Right);
  release(w, 12, 10);
  DoEvents();
  ASSERT_EQ(got(w, WM_LBUTTONDOWN).size(), 1u);
  // The down message already includes its own button.
  EXPECT_EQ(got(w, WM_LBUTTONDOWN)[0].wParam, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(got(w, WM_MOUSEMOVE)[0].wParam, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(got(w, WM_RBUTTONDOWN)[0].wParam, MK_LBUTTON | MK_RBUTTON | MK_SHIFT);
  // The up message leaves out the released left button while the right one is still down.
  EXPECT_EQ(got(w, WM_LBUTTONUP)[0].wParam, MK_RBUTTON | MK_SHIFT);
  EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

// One double-click case: the delay before the second press, the second press's offset from the
// first, its button, whether the class takes double clicks, and the last button message expected.
struct ClickCase {
  const char* name;
  int delayMs;
  int dx, dy;
  MouseButton second;
  bool dblClass;
  UINT expected;
};

class DoubleClickTest : public WinTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(DoubleClickTest, SecondPressBecomesDoubleClickOnlyWithinTimeAndDistance) {
  const ClickCase& c = GetParam();
  // The class name decides whether the window takes double clicks.
  const HWND w = top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE, c.dblClass ? "Recorder" : "RecorderNoDbl");
  press(w, 50, 50);
  release(w, 50, 50);
  DoEvents();
  advance(c.delayMs);
  log().clear();
  press(w, 50 + c.dx, 50 + c.dy, c.second);
  DoEvents();
  UINT seen = 0;
  // Keeps the last mouse-button message seen, from WM_LBUTTONDOWN through WM_MBUTTONDBLCLK.
  for (const auto& r : log())
    if (r.msg >= WM_LBUTTONDOWN && r.msg <= WM_MBUTTONDBLCLK) seen = r.msg;
  EXPECT_EQ(seen, c.expected) << c.name;
}

// The table pins the limits: 500 ms still counts but 501 does not, and an offset of 2 pixels on
// both axes counts while 3 on either axis does not.
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleClickTest,
    ::testing::Values(ClickCase{"quick, same spot", 100, 0, 0, MouseButton::Left, true, WM_LBUTTONDBLCLK},
                      ClickCase{"exactly the double-click time", 500, 0, 0, MouseButton::Left, true, WM_LBUTTONDBLCLK},
                      ClickCase{"too slow", 501, 0, 0, MouseButton::Left, true, WM_LBUTTONDOWN},
                      ClickCase{"two pixels off each way", 100, 2, -2, MouseButton::Left, true, WM_LBUTTONDBLCLK},
                      ClickCase{"three pixels off", 100, 3, 0, MouseButton::Left, true, WM_LBUTTONDOWN},
                      ClickCase{"three pixels down", 100, 0, 3, MouseButton::Left, true, WM_LBUTTONDOWN},
                      ClickCase{"other button", 100, 0, 0, MouseButton::Right, true, WM_RBUTTONDOWN},
                      ClickCase{"class without double clicks", 100, 0, 0, MouseButton::Left, false, WM_LBUTTONDOWN}));

// Three clicks give down, double click, down: a double click is never paired with the press after
// it.
TEST_F(InputTest, PressAfterADoubleClickStartsANewPair) {
  const HWND w = top(0, 0, 100, 100);
  for (int i = 0; i < 3; ++i) {
    press(w, 10, 10);
    release(w, 10, 10);
  }
  DoEvents();
  EXPECT_EQ(sequence(w, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

// a ends at x 51, so (50,10) in a and (0,10) in b are one pixel apart in the frame.
TEST_F(InputTest, DoubleClickNeedsTheSameWindow) {
  const HWND frame = top(0, 0, 200, 200);
  const HWND a = child(frame, 0, 0, 51, 100);
  const HWND b = child(frame, 51, 0, 50, 100);
  press(a, 50, 10);
  release(a, 50, 10);
  press(b, 0, 10);  // one pixel to the right, but another window
  DoEvents();
  EXPECT_EQ(got(b, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_TRUE(got(b, WM_LBUTTONDBLCLK).empty());
}

TEST_F(InputTest, WindowFromPointFollowsZOrderVisibilityAndEnabledState) {
  const HWND back = top(0, 0, 100, 100);
  const HWND front = top(50, 50, 100, 100);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), front);
  // (10,10) lies only inside back, and (500,500) lies in no window, giving 0.
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), back);
  EXPECT_EQ(WindowFromPoint(POINT{500, 500}), 0u);

  SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), back);

  // Children: later siblings start at the bottom; hidden ones are skipped,
  // a disabled one gives its parent.
  const HWND c1 = child(back, 0, 0, 40, 40);
  const HWND c2 = child(back, 20, 20, 40, 40);
  // The first child created is the top child, so c1 wins where the two overlap.
  EXPECT_EQ(GetWindow(back, GW_CHILD), c1);
  EXPECT_EQ(WindowFromPoint(POINT{30, 30}), c1);
  BringWindowToTop(c2);
  EXPECT_EQ(WindowFromPoint(POINT{30, 30}), c2);
  ShowWindow(c2, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(POINT{30, 30}), c1);
  EnableWindow(c1, FALSE);
  // A point over a disabled child yields its parent.
  EXPECT_EQ(WindowFromPoint(POINT{30, 30}), back);

  // A top-most window stays above normal ones brought to the top later.
  const HWND pinned = top(0, 0, 20, 20);
  SetWindowPos(pinned, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The top-most window stays first in z-order although front was raised after it.
  EXPECT_EQ(GetTopWindow(0), pinned);
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), pinned);
}

TEST_F(InputTest, FocusFailsOnHiddenOrDisabledWindowsAndNotifiesBothSides) {
  const HWND frame = top(0, 0, 200, 200);
  const HWND a = child(frame, 0, 0, 50, 50);
  const HWND b = child(frame, 60, 0, 50, 50);
  const HWND hidden = child(frame, 0, 60, 50, 50, WS_CHILD);
  // The hidden child lacks WS_VISIBLE; the disabled one is visible but carries WS_DISABLED.
  const HWND disabled = child(frame, 60, 60, 50, 50, WS_CHILD | WS_VISIBLE | WS_DISABLED);

  SetFocus(a);
  ASSERT_EQ(GetFocus(), a);
  log().clear();
  EXPECT_EQ(SetFocus(hidden), 0u);
  EXPECT_EQ(SetFocus(disabled), 0u);
  EXPECT_EQ(GetFocus(), a);
  // A refused SetFocus sends no messages at all.
  EXPECT_TRUE(log().empty());

  // SetFocus returns the old focus; WM_KILLFOCUS and WM_SETFOCUS each name the other window in
  // wParam.
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_EQ(got(a, WM_KILLFOCUS).size(), 1u);
  EXPECT_EQ(static_cast<HWND>(got(a, WM_KILLFOCUS)[0].wParam), b);
  ASSERT_EQ(got(b, WM_SETFOCUS).size(), 1u);
  EXPECT_EQ(static_cast<HWND>(got(b, WM_SETFOCUS)[0].wParam), a);

  // Keys go to the focus window.
  InjectKey(VK_DOWN, true);
  InjectChar(U'ü');
  InjectKey(VK_DOWN, false);
  DoEvents();
  ASSERT_EQ(got(b, WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(got(b, WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_DOWN));
  // ü is code point U+00FC, so WM_CHAR carries 0xFC.
  EXPECT_EQ(got(b, WM_CHAR)[0].wParam, static_cast<WPARAM>(0xFC));
  // Bit 30 (key was down) and bit 31 (key being released) are both set on a key-up, so the top two
  // bits read 3.
  EXPECT_EQ(static_cast<uint32_t>(got(b, WM_KEYUP)[0].lParam) >> 30, 3u);

  // Hiding the focus window (or disabling it) takes the focus away.
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_EQ(got(b, WM_KILLFOCUS).size(), 1u);
  SetFocus(a);
  EnableWindow(frame, FALSE);
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_FALSE(IsWindowEnabled(frame));
  // Disabling the frame takes the focus from its child a, although a's own enabled flag stays set.
  EXPECT_TRUE(IsWindowEnabled(a)) << "the child keeps its own flag";
}

// GetAsyncKeyState changes as soon as a key is injected, while GetKeyState changes only after
// DoEvents delivers the key; its low bit toggles on each press.
TEST_F(InputTest, KeyStateFollowsQueueWhileAsyncStateFollowsDelivery) {
  top(0, 0, 10, 10);
  InjectKey('A', true);
  EXPECT_LT(GetAsyncKeyState('A'), 0);
  EXPECT_GE(GetKeyState('A'), 0);
  DoEvents();
  EXPECT_LT(GetKeyState('A'), 0);
  EXPECT_EQ(GetKeyState('A') & 1, 1) << "toggled by the press";
  InjectKey(VK_LSHIFT, true);
  DoEvents();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "the generic shift key follows the left one";
}

TEST_F(InputTest, ClickOnInactiveWindowActivatesAndRaisesIt) {
  const HWND a = top(0, 0, 100, 100);
  const HWND b = top(50, 0, 100, 100);
  // b was created last and is the active window.
  EXPECT_EQ(GetActiveWindow(), b);
  log().clear();
  press(a, 10, 10);
  DoEvents();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetTopWindow(0), a);
  ASSERT_EQ(got(b, WM_ACTIVATE).size(), 1u);
  EXPECT_EQ(LOWORD(got(b, WM_ACTIVATE)[0].wParam), WA_INACTIVE);
  // Activation comes before the press itself.
  EXPECT_EQ(sequence(a, {WM_ACTIVATE, WM_LBUTTONDOWN}), (std::vector<UINT>{WM_ACTIVATE, WM_LBUTTONDOWN}));
}

TEST_F(InputTest, PointerShowsTheClassCursorUnlessOverridden) {
  // The child of this class covers (15,15) on the screen because the frame sits at the origin.
  WNDCLASS wc;
  wc.lpszClassName = "Hand";
  wc.hCursor = LoadCursor(0, IDC_HAND);
  RegisterClass(wc);
  const HWND frame = top(0, 0, 100, 100);
  CreateWindowEx(0, "Hand", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, frame);
  InjectMouseMove(POINT{15, 15});
  DoEvents();
  EXPECT_EQ(GetStockCursorId(GetShownCursor()), IDC_HAND);

  // A 2x2 image needs four pixels, with its hot spot inside it.
  const HCURSOR custom = CreateCursorFromImage(CursorImage{2, 2, POINT{1, 1}, {0xFF000000u, 0, 0, 0xFFFFFFFFu}});
  ASSERT_NE(custom, 0u);
  SetOverrideCursor(custom);
  InjectMouseMove(POINT{16, 15});
  DoEvents();
  EXPECT_EQ(GetShownCursor(), custom);
  EXPECT_EQ(GetCursorImage(custom)->hotSpot, (POINT{1, 1}));
  SetOverrideCursor(0);
  // Removing the override brings back the class cursor of the window under the pointer.
  EXPECT_EQ(GetStockCursorId(GetShownCursor()), IDC_HAND);

  // A hot spot x of 2 equals the width, so it lies outside the image.
  EXPECT_EQ(CreateCursorFromImage(CursorImage{2, 2, POINT{2, 0}, std::vector<uint32_t>(4)}), 0u) << "hot spot outside";
  EXPECT_EQ(CreateCursorFromImage(CursorImage{2, 2, POINT{0, 0}, std::vector<uint32_t>(3)}), 0u) << "pixels missing";
  EXPECT_EQ(LoadCursor(0, 12345), 0u);
}

TEST_F(InputTest, DisabledTopLevelWindowGetsNoMouseInput) {
  const HWND w = top(0, 0, 100, 100);
  EnableWindow(w, FALSE);
  log().clear();
  press(w, 10, 10);
  release(w, 10, 10);
  DoEvents();
  EXPECT_TRUE(got(w, WM_LBUTTONDOWN).empty());
  // The release changes the key state although no mouse message reaches the disabled window.
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the release still counts";
}

}  // namespace
}  // namespace wintest

namespace wintest {
namespace {

// Drop-down lists close at a press outside them and at Escape, long work
// stops at Escape only; windows that never activate leave the active window
// and the focus alone.
TEST_F(InputTest, DismissWatchesEndAtAPressOutsideOrEscape) {
  const HWND owner = top(0, 0, 300, 200);
  const HWND list = child(owner, 10, 10, 100, 100);
  const HWND item = child(list, 0, 0, 100, 20);
  const HWND elsewhere = child(owner, 150, 10, 100, 100);
  SetFocus(elsewhere);
  int closed = 0;
  // The press on item counts as inside because item is a child of list.
  WatchForDismiss(list, [&] { ++closed; });
  press(item, 5, 5);
  release(item, 5, 5);
  DoEvents();
  EXPECT_EQ(closed, 0) << "a press inside";
  press(elsewhere, 5, 5);
  release(elsewhere, 5, 5);
  DoEvents();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(got(elsewhere, WM_LBUTTONDOWN).size(), 1u) << "the press goes on";
  press(elsewhere, 5, 5);
  DoEvents();
  // A watch fires once and is then gone.
  EXPECT_EQ(closed, 1) << "once";

  WatchForDismiss(list, [&] { ++closed; });
  InjectKey(VK_ESCAPE, true);
  InjectKey(VK_ESCAPE, false);
  DoEvents();
  EXPECT_EQ(closed, 2);
  EXPECT_TRUE(got(elsewhere, WM_KEYDOWN).empty()) << "the Escape that closed the list goes no further";
  // WatchForDismiss returns an id; after cancelling it, Escape no longer fires it and reaches the
  // focus window.
  const int id = WatchForDismiss(list, [&] { ++closed; });
  CancelDismissWatch(id);
  InjectKey(VK_ESCAPE, true);
  DoEvents();
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(got(elsewhere, WM_KEYDOWN).size(), 1u);

  // Long work watches for Escape only: a press anywhere leaves it running.
  int stopped = 0;
  WatchForEscape(owner, [&] { ++stopped; });
  press(elsewhere, 5, 5);
  release(elsewhere, 5, 5);
  DoEvents();
  EXPECT_EQ(stopped, 0);
  InjectKey(VK_ESCAPE, true);
  InjectKey(VK_ESCAPE, false);
  InjectKey(VK_ESCAPE, true);
  DoEvents();
  EXPECT_EQ(stopped, 1) << "once";
  // The Escape at 568 and the second Escape press both reach elsewhere; the press that fired the
  // watch does not.
  EXPECT_EQ(got(elsewhere, WM_KEYDOWN).size(), 2u) << "only the Escape that stopped it goes no further";

  // A window that never activates: pressing it changes neither activation nor focus.
  const HWND tip = CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_TOPMOST, "Recorder", "", WS_POPUP, 400, 400, 50, 20, 0);
  ShowWindow(tip, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), owner);
  press(tip, 5, 5);
  release(tip, 5, 5);
  DoEvents();
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetFocus(), elsewhere);
  // Without a focus, a press on the active window gives the window the focus.
  SetFocus(0);
  // (290,190) lies on the owner outside all of its children, so the owner itself gets the focus.
  press(owner, 290, 190);
  DoEvents();
  EXPECT_EQ(GetFocus(), owner);
}

}  // namespace
}  // namespace wintest
