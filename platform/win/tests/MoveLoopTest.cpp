#include "WinFixture.h"

namespace wintest {
namespace {

class MoveLoopTest : public WinTest {
 protected:
  // A window whose press starts the caption drag, as the dialogs and panels
  // do: release the capture, send WM_NCLBUTTONDOWN with HTCAPTION and the
  // cursor position, note the window rectangle when the send returns.
  static HWND draggable(HWND parent, int x, int y, int w, int h) {
    const HWND hwnd = parent ? child(parent, x, y, w, h) : top(x, y, w, h);
    SetWindowLong(hwnd, GWL_WNDPROC, MakeWndProc([](HWND hw, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                    log().push_back(Received{hw, m, wp, lp});
                    if (m == WM_LBUTTONDOWN) {
                      POINT p;
                      GetCursorPos(&p);
                      ReleaseCapture();
                      SendMessage(hw, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
                      RECT r;
                      GetWindowRect(hw, &r);
                      log().push_back(Received{hw, WM_USER + 1, 0, MAKELPARAM(r.left, r.top)});
                      return 0;
                    }
                    return DefWindowProc(hw, m, wp, lp);
                  }));
    return hwnd;
  }
};

TEST_F(MoveLoopTest, TopLevelWindowFollowsTheMouseUntilRelease) {
  const HWND w = draggable(0, 100, 100, 80, 60);
  const HWND other = top(400, 400, 50, 50);
  log().clear();
  InjectMouseButton(MouseButton::Left, true, POINT{110, 105});
  InjectMouseMove(POINT{130, 115});
  InjectMouseMove(POINT{160, 90});
  InjectMouseButton(MouseButton::Left, false, POINT{160, 90});
  InjectMouseMove(POINT{420, 420});  // after the release: ordinary input again
  DoEvents();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (RECT{150, 85, 230, 145}));
  ASSERT_EQ(got(w, WM_USER + 1).size(), 1u);
  EXPECT_EQ(got(w, WM_USER + 1)[0].lParam, MAKELPARAM(150, 85)) << "the send returns after the move";
  EXPECT_EQ(got(w, WM_MOVE).size(), 2u);
  EXPECT_TRUE(got(w, WM_LBUTTONUP).empty()) << "the loop takes the release";
  EXPECT_EQ(got(other, WM_MOUSEMOVE).size(), 1u);
  EXPECT_EQ(sequence(w, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}), (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
  EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(MoveLoopTest, ChildPanelMovesInsideItsHostByTheMouseDelta) {
  const HWND host = top(50, 50, 400, 300);
  const HWND panel = draggable(host, 7, 7, 100, 200);
  press(panel, 10, 5);
  move(panel, 40, 25);  // client coordinates at the time of injection
  release(panel, 40, 25);
  DoEvents();
  RECT r;
  GetWindowRect(panel, &r);
  EXPECT_EQ(r.left, 50 + 7 + 30);
  EXPECT_EQ(r.top, 50 + 7 + 20);
  // A drag that does not move leaves the window where it was.
  log().clear();
  press(panel, 10, 5);
  release(panel, 10, 5);
  DoEvents();
  RECT same;
  GetWindowRect(panel, &same);
  EXPECT_EQ(same, r);
  EXPECT_EQ(got(panel, WM_USER + 1).size(), 1u);
  EXPECT_TRUE(got(panel, WM_MOVE).empty());
}

TEST_F(MoveLoopTest, ResponderFeedsAMoveLoopThatRunsOutOfInput) {
  struct Feeder : ModalResponder {
    int calls = 0;
    bool onModalWindow(HWND) override { return false; }
    bool onPopupMenu(HMENU, HWND, POINT, UINT*) override { return false; }
    bool onMoveLoop(HWND) override {
      ++calls;
      InjectMouseMove(POINT{25, 35});
      InjectMouseButton(MouseButton::Left, false, POINT{25, 35});
      return true;
    }
  } feeder;
  SetModalResponder(&feeder);
  const HWND w = draggable(0, 0, 0, 50, 50);
  InjectMouseButton(MouseButton::Left, true, POINT{5, 5});
  DoEvents();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(feeder.calls, 1);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 30);
  SetModalResponder(nullptr);

  // Without a responder the drag ends where it is instead of waiting forever.
  InjectMouseButton(MouseButton::Left, true, POINT{25, 35});
  DoEvents();
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 20);
}

TEST_F(MoveLoopTest, NoDragWhenTheButtonIsAlreadyUp) {
  const HWND w = top(0, 0, 50, 50);
  SendMessage(w, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(5, 5));
  EXPECT_TRUE(got(w, WM_ENTERSIZEMOVE).empty());
}

}  // namespace
}  // namespace wintest
