/*
 * Tests how the emulated window system paints and composes windows. Invalid areas gather into one
 * WM_PAINT per window, and the erase happens while that paint is handled. Each window draws on a
 * surface of its own, and ComposeFrame lays a top-level window's surfaces together in Z order,
 * clipped to their parents, into a picture the tests read pixel by pixel. FrameChangesSince and
 * SoleSurface let a presenter find which parts of a frame changed and whether one surface alone
 * shows an area. Further tests cover border and caption frames, class DCs, hidden windows,
 * out-of-range geometry and the desktop DC.
 */
#include <algorithm>

#include "WinFixture.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/FrameParts.h"

namespace wintest {
namespace {

// Adds the "Solid" class on top of the recording fixture, with helpers to create solid-coloured
// windows and to read pixels of a composed frame.
class PaintTest : public WinTest {
 protected:
  // A class that paints its client area in one colour and records the order
  // of the painting messages.
  void SetUp() override {
    // The base set-up resets the window system, clears the log and registers "Recorder" before
    // "Solid" is added here.
    WinTest::SetUp();
    WNDCLASS wc;
    wc.lpszClassName = "Solid";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      log().push_back(Received{h, m, w, l});
      if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(h, &ps);
        // Records BeginPaint's fErase as a WM_USER + 100 entry, so a test can see whether erasing
        // was left to the window.
        log().push_back(Received{h, WM_USER + 100, static_cast<WPARAM>(ps.fErase), 0});
        RECT all;
        GetClientRect(h, &all);
        // The colour is the GWL_USERDATA value that solid() stores. The whole client area is
        // filled, not only ps.rcPaint.
        const HBRUSH b = gdi::CreateSolidBrush(static_cast<COLORREF>(GetWindowLong(h, GWL_USERDATA)));
        gdi::FillRect(dc, &all, b);
        gdi::DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    };
    RegisterClass(wc);
  }
  // Creates a WS_CHILD window when a parent is given and a top-level WS_POPUP otherwise, stores
  // the colour for the paint procedure, and shows the window with SW_SHOWNA, which does not
  // activate it.
  static HWND solid(HWND parent, int x, int y, int w, int h, COLORREF c, DWORD style = 0) {
    const HWND hwnd = parent ? CreateWindowEx(0, "Solid", "", WS_CHILD | style, x, y, w, h, parent)
                             : CreateWindowEx(0, "Solid", "", WS_POPUP | style, x, y, w, h, 0);
    SetWindowLong(hwnd, GWL_USERDATA, static_cast<LONG>(c));
    ShowWindow(hwnd, SW_SHOWNA);
    return hwnd;
  }
  // Composes the whole top-level window anew on each call and reads one pixel in that window's
  // coordinates.
  static COLORREF at(HWND topLevel, int x, int y) { return ComposeFrame(topLevel)->GetPixel(x, y); }
};

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST_F(PaintTest, InvalidationCollectsIntoOnePaintWithEraseFirst) {
  const HWND w = top(0, 0, 100, 100);
  // The first DoEvents delivers the paint from creation. The log is then cleared, so the second
  // run shows that nothing is left pending.
  DoEvents();
  log().clear();
  DoEvents();
  EXPECT_TRUE(got(w, WM_PAINT).empty()) << "nothing invalid, nothing painted";

  RECT a{10, 10, 20, 20}, b{50, 60, 70, 80};
  // One rectangle is invalidated without erase and one with erase. The paint covers both, and a
  // single erase request makes WM_ERASEBKGND follow.
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, TRUE);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
  // {10,10,20,20} and {50,60,70,80} give the bounding box {10,10,70,80}.
  EXPECT_EQ(u, (RECT{10, 10, 70, 80}));
  DoEvents();
  // sequence keeps only these two messages in log order: WM_PAINT comes first, and the erase
  // arrives while it is handled.
  EXPECT_EQ(sequence(w, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));

  log().clear();
  // A null rectangle invalidates the whole client area. With FALSE no erase follows.
  InvalidateRect(w, nullptr, FALSE);
  DoEvents();
  EXPECT_EQ(got(w, WM_PAINT).size(), 1u);
  EXPECT_TRUE(got(w, WM_ERASEBKGND).empty());

  // Validating a part that cuts off a whole side shrinks the area; validating
  // everything cancels the paint.
  log().clear();
  InvalidateRect(w, nullptr, FALSE);
  RECT left{0, 0, 30, 100};
  // Validating {0,0,30,100} removes the whole left strip of the 100x100 area, so what remains is
  // still a rectangle: {30,0,100,100}.
  ValidateRect(w, &left);
  GetUpdateRect(w, &u, FALSE);
  EXPECT_EQ(u, (RECT{30, 0, 100, 100}));
  // Validating everything empties the update area, so no WM_PAINT is generated.
  ValidateRect(w, nullptr);
  DoEvents();
  EXPECT_TRUE(got(w, WM_PAINT).empty());
}

TEST_F(PaintTest, EraseUsesTheClassBrushAndReportsWhenNothingErased) {
  WNDCLASS wc;
  wc.lpszClassName = "Face";
  // The COLOR_BTNFACE + 1 form names a system colour as the class brush.
  wc.hbrBackground = static_cast<HBRUSH>(gdi::COLOR_BTNFACE + 1);
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_PAINT) {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      log().push_back(Received{h, WM_USER + 100, static_cast<WPARAM>(ps.fErase), 0});
      EndPaint(h, &ps);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  };
  RegisterClass(wc);
  const HWND face = CreateWindowEx(0, "Face", "", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, 0);
  const HWND plain = solid(0, 40, 0, 30, 30, kRed);
  DoEvents();
  // DefWindowProc erased with the class brush during BeginPaint, so the surface shows the
  // button-face colour although the paint itself drew nothing.
  EXPECT_EQ(GetWindowSurface(face)->GetPixel(15, 15), gdi::GetSysColor(gdi::COLOR_BTNFACE));
  ASSERT_EQ(got(face, WM_USER + 100).size(), 1u);
  // fErase is FALSE because the background was already erased.
  EXPECT_EQ(got(face, WM_USER + 100)[0].wParam, static_cast<WPARAM>(FALSE));
  ASSERT_EQ(got(plain, WM_USER + 100).size(), 1u);
  EXPECT_EQ(got(plain, WM_USER + 100)[0].wParam, static_cast<WPARAM>(TRUE)) << "no class brush: erase left to the window";
}

// Each window draws only on its own surface, and the composition decides what shows.
TEST_F(PaintTest, WindowsDrawOnTheirOwnSurfacesAndComposeInZOrder) {
  const HWND frame = solid(0, 0, 0, 100, 100, kRed);
  const HWND under = solid(frame, 10, 10, 40, 40, kGreen);
  const HWND over = solid(frame, 30, 30, 40, 40, kBlue);
  // Raises 'over' above its sibling, so the overlap of the two children composes blue.
  BringWindowToTop(over);
  DoEvents();
  // (5,5) is outside both children, and (15,15) lies only in 'under', which spans 10..50. (35,35)
  // lies in both, and there 'over' wins.
  EXPECT_EQ(at(frame, 5, 5), kRed);
  EXPECT_EQ(at(frame, 15, 15), kGreen);
  EXPECT_EQ(at(frame, 35, 35), kBlue);

  // Repainting the lower sibling does not draw over the upper one.
  InvalidateRect(under, nullptr, TRUE);
  // 'under' repaints its whole surface green, yet the overlap at (35,35) still composes blue.
  DoEvents();
  EXPECT_EQ(at(frame, 35, 35), kBlue);
  // Nor does drawing on it outside painting.
  const HDC dc = GetDC(under);
  RECT all{0, 0, 40, 40};
  gdi::FillRect(dc, &all, static_cast<HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  ReleaseDC(under, dc);
  EXPECT_EQ(at(frame, 35, 35), kBlue);
  EXPECT_EQ(at(frame, 15, 15), RGB(255, 255, 255));

  // Children are clipped to their parent; hidden ones vanish; moving one
  // needs no repaint.
  const HWND sticking = solid(frame, 90, 90, 40, 40, kGreen);
  DoEvents();
  // The 40x40 child at 90,90 would reach 130, but only its part inside the 100x100 frame, 90..100,
  // is composed.
  EXPECT_EQ(at(frame, 95, 95), kGreen);
  // Hiding 'over' takes effect at the next composition without any paint. (60,60) was covered only
  // by 'over', so the frame's red shows there.
  ShowWindow(over, SW_HIDE);
  EXPECT_EQ(at(frame, 60, 60), kRed);
  log().clear();
  // The surface moves with the window. Its green shows at the new place without a WM_PAINT, and
  // the old place shows the frame again.
  MoveWindow(sticking, 0, 60, 40, 40, TRUE);
  DoEvents();
  EXPECT_TRUE(got(sticking, WM_PAINT).empty());
  EXPECT_EQ(at(frame, 5, 65), kGreen);
  EXPECT_EQ(at(frame, 95, 95), kRed);
}

// A presenter learns which part of a frame changed from the windows that
// drew, and composes that part alone.
TEST_F(PaintTest, ChangedPartsOfAFrameComeFromTheWindowsThatDrew) {
  const HWND frame = solid(0, 0, 0, 100, 100, kRed);
  const HWND a = solid(frame, 10, 10, 40, 40, kGreen);
  const HWND b = solid(frame, 60, 60, 30, 50, kBlue);  // its lower part cut off by the frame
  DoEvents();
  const auto fill = [](HWND h, COLORREF c) {
    const HDC dc = GetDC(h);
    RECT all{0, 0, 100, 100};
    const HBRUSH brush = gdi::CreateSolidBrush(c);
    gdi::FillRect(dc, &all, brush);
    gdi::DeleteObject(brush);
    ReleaseDC(h, dc);
  };
  // Holds what a presenter last saw of the frame. Each FrameChangesSince call reports changes made
  // after the previous call on the same record.
  FrameRecord record;
  // The bounds of what changed since the last call.
  const auto FrameChangedSince = [](HWND top, FrameRecord& r) {
    // The union starts from an empty rectangle, so the first changed part sets the bounds and an
    // empty result means nothing changed.
    RECT bounds{};
    for (const RECT& part : FrameChangesSince(top, r)) gdi::UnionRect(&bounds, &bounds, &part);
    return bounds;
  };
  const RECT whole{0, 0, 100, 100};
  // A fresh record has seen nothing, so the first call reports the whole 100x100 frame.
  EXPECT_EQ(FrameChangedSince(frame, record), whole) << "the first time";
  const RECT none = FrameChangedSince(frame, record);
  EXPECT_TRUE(gdi::IsRectEmpty(&none)) << "nothing drew";
  fill(a, kBlue);
  // fill covers all of 'a', and its 40x40 client at offset 10,10 gives {10,10,50,50} in frame
  // coordinates.
  EXPECT_EQ(FrameChangedSince(frame, record), (RECT{10, 10, 50, 50}));
  fill(a, kRed);
  fill(b, kGreen);
  // 'a' gives {10,10,50,50}. 'b' at 60,60, 30 wide and 50 tall, is cut by the frame to
  // {60,60,90,100}. Together they bound {10,10,90,100}.
  EXPECT_EQ(FrameChangedSince(frame, record), (RECT{10, 10, 90, 100}));
  // Only what a window drew, where the frame shows it; drawings far apart
  // as rectangles of their own.
  const auto dot = [](HWND h, RECT r) {
    const HDC dc = GetDC(h);
    const HBRUSH brush = gdi::CreateSolidBrush(kRed);
    gdi::FillRect(dc, &r, brush);
    gdi::DeleteObject(brush);
    ReleaseDC(h, dc);
  };
  dot(a, RECT{2, 3, 6, 5});
  // Only the drawn rectangle counts: {2,3,6,5} in 'a', shifted by 10,10, gives {12,13,16,15}.
  EXPECT_EQ(FrameChangedSince(frame, record), (RECT{12, 13, 16, 15}));
  dot(b, RECT{20, 30, 40, 60});
  // {20,30,40,60} in 'b' becomes {80,90,100,120} in the frame. 'b' ends at x 90 and the frame at y
  // 100, which leaves {80,90,90,100}.
  EXPECT_EQ(FrameChangedSince(frame, record), (RECT{80, 90, 90, 100})) << "cut off by the frame";
  dot(a, RECT{0, 0, 2, 2});
  dot(b, RECT{28, 28, 30, 30});
  // Two small drawings at opposite corners come back as two rectangles rather than one bounding
  // box. The sort fixes their order for the comparison.
  std::vector<RECT> apart = FrameChangesSince(frame, record);
  std::sort(apart.begin(), apart.end(), [](const RECT& x, const RECT& y) { return x.left < y.left; });
  EXPECT_EQ(apart, (std::vector<RECT>{{10, 10, 12, 12}, {88, 88, 90, 90}}));
  // The call above brought the record up to date, so no change is left.
  EXPECT_TRUE(FrameChangesSince(frame, record).empty());
  MoveWindow(b, 50, 60, 30, 50, TRUE);
  // Moving or hiding a child reports the whole frame, not only its old and new places.
  EXPECT_EQ(FrameChangedSince(frame, record), whole) << "moved";
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(FrameChangedSince(frame, record), whole) << "hidden";

  // Composing a part leaves the rest as the last composition left it.
  ShowWindow(b, SW_SHOW);
  // Lets the shown 'b' repaint blue before the partial composition is checked.
  DoEvents();
  EXPECT_EQ(at(frame, 65, 65), kBlue);
  fill(a, kBlue);
  fill(b, kGreen);
  // Composes only {10,10,50,50}. Elsewhere the picture keeps the last full composition, so 'b''s
  // new green at (65,65) does not appear yet.
  const auto part = ComposeFrame(frame, RECT{10, 10, 50, 50});
  EXPECT_EQ(part->GetPixel(15, 15), kBlue);
  EXPECT_EQ(part->GetPixel(65, 65), kBlue) << "not composed again";
  // at() composes the whole frame, which picks up the green.
  EXPECT_EQ(at(frame, 65, 65), kGreen);

  // An area one window shows alone can be taken from its surface.
  POINT where{};
  // {20,20,40,40} lies inside 'a' alone. where receives that surface's offset in the frame, 'a''s
  // position 10,10.
  EXPECT_EQ(SoleSurface(frame, RECT{20, 20, 40, 40}, &where), GetWindowSurface(a));
  EXPECT_EQ(where, (POINT{10, 10}));
  EXPECT_EQ(SoleSurface(frame, RECT{65, 70, 70, 80}, &where), GetWindowSurface(b)) << "b lies over the frame";
  // {5,5,40,40} spans both the frame and 'a', so no single surface can supply it.
  EXPECT_EQ(SoleSurface(frame, RECT{5, 5, 40, 40}, &where), nullptr) << "a and the frame";
  MoveWindow(b, 30, 30, 30, 50, TRUE);
  // After the move 'b' spans 30..60 and overlaps the area, but 'a' is above it in Z order. Once
  // 'b' is raised, it covers 30..40 of the area.
  EXPECT_EQ(SoleSurface(frame, RECT{20, 20, 40, 40}, &where), GetWindowSurface(a)) << "a lies over b";
  BringWindowToTop(b);
  EXPECT_EQ(SoleSurface(frame, RECT{20, 20, 40, 40}, &where), nullptr) << "b covers part of a";
}

// Changing WS_BORDER through SetWindowLong recomputes the client area at once, without waiting for
// a repaint.
TEST_F(PaintTest, BorderToggleChangesTheClientAreaAtOnce) {
  const HWND frame = solid(0, 0, 0, 100, 100, kRed);
  const HWND box = solid(frame, 10, 10, 50, 40, kGreen);
  DoEvents();
  RECT c;
  GetClientRect(box, &c);
  EXPECT_EQ(c, (RECT{0, 0, 50, 40}));
  log().clear();
  SetWindowLong(box, GWL_STYLE, GetWindowLong(box, GWL_STYLE) | static_cast<LONG>(WS_BORDER));
  GetClientRect(box, &c);
  // A one-pixel border on each side turns 50x40 into 48x38, and a WM_SIZE reports the new size.
  EXPECT_EQ(c, (RECT{0, 0, 48, 38}));
  ASSERT_EQ(got(box, WM_SIZE).size(), 1u);
  EXPECT_EQ(got(box, WM_SIZE)[0].lParam, MAKELPARAM(48, 38));
  POINT p{0, 0};
  ClientToScreen(box, &p);
  // The frame is at 0,0 with no border and the box is at 10,10, so with a one-pixel border the
  // client origin is at 11,11.
  EXPECT_EQ(p, (POINT{11, 11}));
  RECT r;
  GetWindowRect(box, &r);
  EXPECT_EQ(r, (RECT{10, 10, 60, 50})) << "the window rectangle stays";
  DoEvents();
  // The border is drawn in COLOR_WINDOWFRAME at the window's outer edge, and the client starts one
  // pixel in.
  EXPECT_EQ(at(frame, 10, 10), gdi::GetSysColor(gdi::COLOR_WINDOWFRAME));
  EXPECT_EQ(at(frame, 11, 11), kGreen);

  SetWindowLong(box, GWL_STYLE, GetWindowLong(box, GWL_STYLE) & ~static_cast<LONG>(WS_BORDER));
  GetClientRect(box, &c);
  EXPECT_EQ(c, (RECT{0, 0, 50, 40}));
  DoEvents();
  EXPECT_EQ(at(frame, 10, 10), kGreen);
}

TEST_F(PaintTest, CaptionWindowHasItsFrameAndCloseBox) {
  const HWND w = CreateWindowEx(0, "Solid", "Title", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100,
                                200, 150, 0);
  SetWindowLong(w, GWL_USERDATA, static_cast<LONG>(kBlue));
  InvalidateRect(w, nullptr, TRUE);
  DoEvents();
  RECT c;
  GetClientRect(w, &c);
  // The frame takes 6 from each dimension and the caption takes 18 more from the height: 194x126.
  EXPECT_EQ(c, (RECT{0, 0, 200 - 6, 150 - 6 - 18}));
  RECT adjusted = c;
  // AdjustWindowRectEx goes the other way: from the client rectangle it gives back the 200x150
  // window size.
  AdjustWindowRectEx(&adjusted, WS_CAPTION | WS_SYSMENU, FALSE, 0);
  EXPECT_EQ(adjusted.width(), 200);
  EXPECT_EQ(adjusted.height(), 150);
  // (50,10) lies in the caption band. (50,40) is below it, in the client filled blue.
  EXPECT_EQ(at(w, 50, 10), gdi::GetSysColor(gdi::COLOR_ACTIVECAPTION));
  EXPECT_EQ(at(w, 50, 40), kBlue);

  // A click on the close box closes (and so destroys) the window.
  RECT wr;
  GetWindowRect(w, &wr);
  // A point 10 in from the right edge and 12 below the top lands on the close box in the caption.
  InjectMouseButton(MouseButton::Left, true, POINT{wr.right - 10, wr.top + 12});
  InjectMouseButton(MouseButton::Left, false, POINT{wr.right - 10, wr.top + 12});
  DoEvents();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(PaintTest, OwnDCKeepsItsStateAcrossCallsAndResizes) {
  WNDCLASS wc;
  wc.lpszClassName = "Own";
  wc.style = CS_OWNDC;
  RegisterClass(wc);
  const HWND w = CreateWindowEx(0, "Own", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, 0);
  const HDC dc = GetDC(w);
  const HFONT font = gdi::CreateFont(-13, 0, 0, 0, gdi::FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  gdi::SelectObject(dc, font);
  gdi::SetTextColor(dc, kBlue);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  // With CS_OWNDC, ReleaseDC still returns 1, and the selected font, text colour and background
  // mode stay set on the DC.
  EXPECT_EQ(ReleaseDC(w, dc), 1);
  EXPECT_EQ(GetDC(w), dc) << "the same DC, state and all";
  PAINTSTRUCT ps;
  InvalidateRect(w, nullptr, FALSE);
  // BeginPaint hands out the same class DC, not a fresh one.
  EXPECT_EQ(BeginPaint(w, &ps), dc);
  EndPaint(w, &ps);
  EXPECT_EQ(gdi::GetTextColor(dc), kBlue);

  // Resizing gives the window a new surface. The DC keeps its objects and settings and draws on
  // the larger surface, as the pixel at (79,59) shows.
  MoveWindow(w, 0, 0, 80, 60, TRUE);
  const HDC after = GetDC(w);
  EXPECT_EQ(gdi::GetTextColor(after), kBlue);
  EXPECT_EQ(gdi::GetBkMode(after), gdi::TRANSPARENT);
  EXPECT_EQ(gdi::GetCurrentObject(after, gdi::OBJ_FONT), font);
  RECT all{0, 0, 80, 60};
  gdi::FillRect(after, &all, static_cast<HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  EXPECT_EQ(GetWindowSurface(w)->GetPixel(79, 59), RGB(255, 255, 255)) << "draws on the resized surface";
  DestroyWindow(w);
  gdi::DeleteObject(font);
}

TEST_F(PaintTest, AbsurdSizesAndPositionsAreHeldInRange) {
  // Position and size near the int limits must not overflow when the window's rectangle is
  // computed.
  const HWND frame = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 2147483600, -2147483600, 2147483647,
                                    2147483647, 0);
  ASSERT_TRUE(IsWindow(frame));
  const HWND kid = child(frame, 2147483647, 2147483647, 100, 100);
  // With a negative height the window ends up 0 tall. The test checks only that left does not pass
  // right.
  MoveWindow(kid, -2147483647, 5, 2147483647, -5, TRUE);
  RECT r;
  GetWindowRect(kid, &r);
  EXPECT_LE(r.left, r.right);
  EXPECT_EQ(r.height(), 0);
  DoEvents();  // painting what can be held; nothing overflows
  // The frame still has a surface to draw on, but ComposeFrame returns null for a frame this
  // large.
  EXPECT_NE(GetWindowSurface(frame), nullptr) << "a stand-in surface that draws nowhere";
  EXPECT_EQ(ComposeFrame(frame), nullptr) << "too large to picture";
}

// A hidden window gets no paint. Once shown, it receives WM_SHOWWINDOW with TRUE, and the pending
// paint is delivered.
TEST_F(PaintTest, HiddenWindowsAreNotPaintedUntilShown) {
  const HWND w = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 50, 50, 0);
  InvalidateRect(w, nullptr, TRUE);
  DoEvents();
  EXPECT_TRUE(got(w, WM_PAINT).empty());
  ShowWindow(w, SW_SHOW);
  DoEvents();
  EXPECT_EQ(got(w, WM_PAINT).size(), 1u);
  ASSERT_EQ(got(w, WM_SHOWWINDOW).size(), 1u);
  EXPECT_EQ(got(w, WM_SHOWWINDOW)[0].wParam, static_cast<WPARAM>(TRUE));
}

// A DC of the desktop window reads the composed screen. (210,110) lies in the green window at
// 200,100, and (5,5), outside it, shows COLOR_DESKTOP.
TEST_F(PaintTest, DesktopDCReadsTheComposedScreen) {
  const HWND w = solid(0, 200, 100, 30, 30, kGreen);
  DoEvents();
  const HDC screen = GetDC(GetDesktopWindow());
  EXPECT_EQ(gdi::GetPixel(screen, 210, 110), kGreen);
  EXPECT_EQ(gdi::GetPixel(screen, 5, 5), gdi::GetSysColor(gdi::COLOR_DESKTOP));
  ReleaseDC(GetDesktopWindow(), screen);
  (void)w;
}

}  // namespace
}  // namespace wintest
