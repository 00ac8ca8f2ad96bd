#include <gtest/gtest.h>

#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ScopedEnv.h"
#include "platform/fs/Folders.h"
#include "platform/gdi/Gdi.h"
#include "platform/present/Backend.h"
#include "platform/present/Headless.h"
#include "platform/present/Screenshot.h"
#include "platform/present/X11Backend.h"
#include "platform/present/X11Hints.h"
#include "platform/present/X11Image.h"
#include "platform/win/Cursor.h"
#include "platform/win/WindowSystem.h"

// Last: the X headers' macros (None, Status) would clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace {

using namespace win;

struct Got {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Got>& Log() {
  static std::vector<Got> l;
  return l;
}

std::vector<Got> Of(UINT msg) {
  std::vector<Got> out;
  for (const auto& g : Log())
    if (g.msg == msg) out.push_back(g);
  return out;
}

// Windows of this class paint themselves in the colour kept in their user data.
void RegisterPainter() {
  WNDCLASS wc;
  wc.lpszClassName = "Painter";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    Log().push_back(Got{h, m, w, l});
    if (m == WM_PAINT) {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(h, &ps);
      RECT all;
      GetClientRect(h, &all);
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

HWND Painted(HWND parent, int x, int y, int w, int h, COLORREF c) {
  const DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE;
  const HWND hwnd = CreateWindowEx(0, "Painter", "painted", style, x, y, w, h, parent);
  SetWindowLong(hwnd, GWL_USERDATA, static_cast<LONG>(c));
  InvalidateRect(hwnd, nullptr, TRUE);
  return hwnd;
}

class PresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem(true);
    SetUnexpectedModalHandler([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    Log().clear();
    RegisterPainter();
  }
  void TearDown() override {
    present::StopBackend();
    ResetWindowSystem(true);
  }
};

using kvbase::ScopedEnv;

TEST_F(PresentTest, DisplayCountsOnlyOutsideTests) {
  {
    // A Wayland desktop without its X server: nothing the backend can open.
    ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    ScopedEnv x("DISPLAY", nullptr);
    ScopedEnv test("KV_TEST", nullptr);
    EXPECT_FALSE(present::DisplayAvailable());
  }
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  {
    ScopedEnv x("DISPLAY", ":7");
    ScopedEnv test("KV_TEST", nullptr);
    EXPECT_TRUE(present::DisplayAvailable());
    ScopedEnv inTest("KV_TEST", "1");
    EXPECT_FALSE(present::DisplayAvailable());
  }
  ScopedEnv x("DISPLAY", nullptr);
  ScopedEnv test("KV_TEST", nullptr);
  EXPECT_FALSE(present::DisplayAvailable());
  auto b = present::StartBackend();
  EXPECT_STREQ(b->name(), "headless");
  EXPECT_EQ(GetDisplay(), b.get());
  EXPECT_TRUE(ModalAnswersScripted());
}

TEST_F(PresentTest, ComposeTableIsCachedInThePrivateCacheFolderUnlessTheUserChoseOne) {
  winfs::ScopedUserBase base;
  {
    ScopedEnv none("XCOMPOSECACHE", nullptr);
    present::CacheComposeTable();
    const char* dir = std::getenv("XCOMPOSECACHE");
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(std::filesystem::path(dir), winfs::CacheFolder() / "compose");
    struct stat st {};
    ASSERT_EQ(::stat(dir, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  ScopedEnv own("XCOMPOSECACHE", "/elsewhere/compose");
  present::CacheComposeTable();
  EXPECT_STREQ(std::getenv("XCOMPOSECACHE"), "/elsewhere/compose");
}

TEST_F(PresentTest, HeadlessHelpersDeliverInputAndReadPixelsAtClientPoints) {
  present::StartBackend(present::BackendKind::Headless);
  const HWND frame = Painted(0, 100, 50, 200, 100, RGB(10, 20, 30));
  const HWND inner = Painted(frame, 20, 10, 50, 40, RGB(200, 0, 0));
  SetFocus(inner);
  DoEvents();
  Log().clear();
  present::Click(inner, 5, 6);
  present::TypeText("äb");
  present::PressKey(VK_RETURN);
  DoEvents();
  ASSERT_EQ(Of(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Of(WM_LBUTTONDOWN)[0].hwnd, inner);
  EXPECT_EQ(Of(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(5, 6));
  ASSERT_EQ(Of(WM_CHAR).size(), 2u);
  EXPECT_EQ(Of(WM_CHAR)[0].wParam, 0xE4u);
  EXPECT_EQ(Of(WM_KEYDOWN).size(), 1u);

  EXPECT_EQ(present::PixelAt(inner, 0, 0), RGB(200, 0, 0));
  EXPECT_EQ(present::PixelAt(frame, 0, 0), RGB(10, 20, 30));
  EXPECT_EQ(present::PixelAt(frame, 25, 15), RGB(200, 0, 0));
  EXPECT_EQ(present::PixelAt(inner, 50, 0), 0xFFFFFFFFu) << "outside the client area";
}

TEST_F(PresentTest, BmpFilesAreBottomUpBlueGreenRedWithPaddedRows) {
  auto s = gdi::Surface::Create(3, 2);
  s->SetPixel(0, 0, RGB(1, 2, 3));
  s->SetPixel(2, 1, RGB(250, 251, 252));
  const std::string path = ::testing::TempDir() + "/shot.bmp";
  ASSERT_TRUE(present::SaveBmp(*s, path));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(b.size(), 54u + 2 * 12);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[28], 24);
  // Row 1 (the bottom row) comes first: its third pixel at bytes 6..8.
  EXPECT_EQ(b[54 + 6], 252);
  EXPECT_EQ(b[54 + 8], 250);
  // Row 0 follows after 12 bytes (9 of pixels, 3 of padding).
  EXPECT_EQ(b[66], 3);
  EXPECT_EQ(b[68], 1);
  EXPECT_FALSE(present::SaveBmp(*s, "/nonexistent-dir/x.bmp"));
}

// The X11 backend on a private Xvfb: what the X server shows in the window,
// read back through a connection of the test's own, and real input sent
// through that connection (XTEST).
class XvfbTest : public PresentTest {
 protected:
  void SetUp() override {
    PresentTest::SetUp();
    const std::string display = StartServer();
    if (display.empty()) GTEST_SKIP() << "no Xvfb";
    display_.emplace("DISPLAY", display.c_str());
    reader_ = XOpenDisplay(nullptr);
    ASSERT_NE(reader_, nullptr) << display;
  }
  std::string StartServer() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                                       "-nolisten", "tcp", "-noreset"};
      if (without_) argv.insert(argv.end(), {"-extension", without_});
      argv.push_back(nullptr);
      execvp("Xvfb", const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    servers_.push_back(pid);
    close(fds[1]);
    // The server writes the number and its line end apart and ends when the
    // pipe is gone before the line end: read the whole line.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
  }
  void TearDown() override {
    SetDisplay(nullptr);
    ResetWindowSystem(true);
    backend_.reset();
    if (reader_) XCloseDisplay(reader_);
    for (const pid_t server : servers_) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    PresentTest::TearDown();
  }
  void Start() {
    std::string error;
    backend_ = present::X11Backend::Create(&error);
    ASSERT_NE(backend_, nullptr) << error;
    SetDisplay(backend_);
  }
  // Idle moments of the loop, once the events so far are read, until the
  // input method is open; whether it opened. A frame the rate limit holds
  // back is shown first, as the loop's wait would once the limit passed (a
  // loaded machine paints again meanwhile).
  bool IdleUntilInputMethodOpens() {
    for (int i = 0; i < 50 && !backend_->inputMethodOpen(); ++i) {
      XSync(reader_, False);
      DoEvents();
      if (backend_->framePending()) backend_->flush();
      backend_->waitInput(Duration(0), {});
    }
    return backend_->inputMethodOpen();
  }
  // Runs the loop until the backend has read what the server sent so far.
  void Settle() {
    XSync(reader_, False);
    backend_->flush();
    DoEvents();
  }
  // The window's pixel on the X screen as 0x00RRGGBB.
  unsigned long Shown(::Window w, int x, int y) {
    XImage* image = XGetImage(reader_, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xDEAD;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }
  // A key code that types `sym` (a free one is given it where no key has it).
  KeyCode CodeOf(KeySym sym) {
    if (KeyCode k = XKeysymToKeycode(reader_, sym)) return k;
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(reader_, &min, &max);
    KeySym* map = XGetKeyboardMapping(reader_, static_cast<KeyCode>(min), max - min + 1, &per);
    KeyCode free = 0;
    for (int k = max; k >= min && !free; --k) {
      bool empty = true;
      for (int i = 0; i < per; ++i) empty = empty && map[(k - min) * per + i] == NoSymbol;
      if (empty) free = static_cast<KeyCode>(k);
    }
    XFree(map);
    if (!free) return 0;
    KeySym one[2] = {sym, sym};
    XChangeKeyboardMapping(reader_, free, 2, one, 1);
    XSync(reader_, False);
    return free;
  }
  void Key(KeyCode k, bool down) { XTestFakeKeyEvent(reader_, k, down ? True : False, 0); }
  void Press(KeySym sym) {
    const KeyCode k = CodeOf(sym);
    Key(k, true);
    Key(k, false);
  }
  std::string Property(::Window w, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(reader_, w, XInternAtom(reader_, name, False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success && data) {
      if (format == 8) {
        out.assign(reinterpret_cast<const char*>(data), count);
      } else if (format == 32 && type == XA_ATOM) {
        for (unsigned long i = 0; i < count; ++i) {
          char* atom = XGetAtomName(reader_, reinterpret_cast<const Atom*>(data)[i]);
          out += std::string(out.empty() ? "" : " ") + atom;
          XFree(atom);
        }
      } else if (format == 32) {
        out = std::to_string(count) + " values";
      }
    }
    if (data) XFree(data);
    return out;
  }
  void ExpectOwnPointerShown(bool colour);
  const char* without_ = nullptr;  // an extension the server does not offer
  std::vector<pid_t> servers_;
  std::optional<ScopedEnv> display_;
  ::Display* reader_ = nullptr;
  std::shared_ptr<present::X11Backend> backend_;
};

TEST_F(XvfbTest, ASharedPictureShowsOnlyTheAreasPut) {
  const ::Window w = XCreateSimpleWindow(reader_, DefaultRootWindow(reader_), 0, 0, 64, 48, 0, 0, 0);
  XMapWindow(reader_, w);
  auto image = present::X11Image::Create(reader_, w, 64, 48);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->shared()) << "Xvfb takes memory files";
  gdi::Surface& pixels = image->pixels();
  pixels.Clear(RGB(0, 0, 255));
  image->put(RECT{0, 0, 64, 48});
  image->pixels().SetRgb(5, 6, 0xFF0000);
  image->pixels().SetRgb(40, 30, 0x00FF00);  // drawn, not put
  image->put(RECT{4, 4, 8, 8});
  image->finish();
  EXPECT_EQ(Shown(w, 5, 6), 0xFF0000u);
  EXPECT_EQ(Shown(w, 4, 4), 0x0000FFu);
  EXPECT_EQ(Shown(w, 40, 30), 0x0000FFu) << "only what was put shows";
  EXPECT_EQ(Shown(w, 63, 47), 0x0000FFu);
  image.reset();
  XDestroyWindow(reader_, w);
}

// In the "C" locale X has no input method for the program and typed text
// arrives in Latin-1, and umlauts are lost.
TEST_F(XvfbTest, TypedTextArrivesInAUtf8CharacterSetWhateverTheEnvironmentNames) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C");
  ScopedEnv lcAll("LC_ALL", "C");
  Start();
  EXPECT_GT(MB_CUR_MAX, 1u) << std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, before.c_str());
}

TEST_F(XvfbTest, TheBackendShowsEachWindowsChangesAndNewSizes) {
  Start();
  const HWND frame = Painted(0, 20, 10, 120, 80, RGB(0, 0, 255));
  const HWND view = Painted(frame, 10, 10, 40, 30, RGB(0, 255, 0));
  DoEvents();
  backend_->flush();
  const ::Window w = backend_->windowOf(frame);
  ASSERT_NE(w, 0u);
  // Each change is put alone: the view by itself (taken from its surface as
  // it is), then the frame around it (composed).
  struct Step {
    HWND repaint;
    COLORREF colour;
    unsigned long frameShows, viewShows;
  };
  const Step steps[] = {
      {0, 0, 0x0000FF, 0x00FF00},
      {view, RGB(255, 0, 0), 0x0000FF, 0xFF0000},
      {frame, RGB(255, 255, 0), 0xFFFF00, 0xFF0000},
  };
  for (const Step& step : steps) {
    if (step.repaint) {
      SetWindowLong(step.repaint, GWL_USERDATA, static_cast<LONG>(step.colour));
      InvalidateRect(step.repaint, nullptr, FALSE);
      DoEvents();
      backend_->flush();
    }
    EXPECT_EQ(Shown(w, 2, 2), step.frameShows);
    EXPECT_EQ(Shown(w, 119, 79), step.frameShows);
    EXPECT_EQ(Shown(w, 15, 15), step.viewShows);
    EXPECT_EQ(Shown(w, 49, 39), step.viewShows);
  }
  EXPECT_EQ(backend_->shownPixels(frame)->GetPixel(15, 15), RGB(255, 0, 0));
  // A larger window is shown whole at its new size.
  SetWindowPos(frame, 0, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  DoEvents();
  backend_->flush();
  EXPECT_EQ(Shown(w, 199, 149), 0xFFFF00u);
  EXPECT_EQ(Shown(w, 15, 15), 0xFF0000u);
  EXPECT_EQ(backend_->shownPixels(frame)->Width(), 200);
  // Hidden and shown again, then gone.
  ShowWindow(frame, SW_HIDE);
  EXPECT_EQ(backend_->shownPixels(frame), nullptr);
  ShowWindow(frame, SW_SHOW);
  DoEvents();
  backend_->flush();
  EXPECT_EQ(Shown(w, 2, 2), 0xFFFF00u);
  DestroyWindow(frame);
  EXPECT_EQ(backend_->shownPixels(frame), nullptr);
  EXPECT_EQ(backend_->windowOf(frame), 0u);
}

// The desktop moves or resizes the shown window (a window manager's move or
// maximise): ours takes the place, and the next frame shows it whole, not
// the old picture in a corner. The server's reports of our own moves change
// nothing, even when they come after a later move of ours.
TEST_F(XvfbTest, TheDesktopsPlacementIsTakenAndOurOwnIsNotUndone) {
  Start();
  const HWND frame = Painted(0, 40, 30, 120, 80, RGB(0, 0, 255));
  DoEvents();
  backend_->flush();
  const ::Window w = backend_->windowOf(frame);
  XMoveResizeWindow(reader_, w, 60, 50, 200, 150);
  Settle();
  RECT r{};
  GetWindowRect(frame, &r);
  EXPECT_EQ(r, (RECT{60, 50, 260, 200}));
  backend_->flush();
  const auto shown = backend_->shownPixels(frame);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Width(), 200);
  for (POINT p : {POINT{0, 0}, POINT{119, 79}, POINT{199, 0}, POINT{0, 149}, POINT{199, 149}})
    EXPECT_EQ(Shown(w, p.x, p.y), 0x0000FFu) << p.x << "," << p.y;

  // Two moves of ours before the server's reports of them are read.
  SetWindowPos(frame, 0, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(frame, 0, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Settle();
  GetWindowRect(frame, &r);
  EXPECT_EQ(r, (RECT{30, 20, 230, 170}));
}

// Real pointer and keyboard input, and the window message each becomes:
// which window, which message, its key or character, its client point.
TEST_F(XvfbTest, EachInputBecomesItsWindowMessage) {
  Start();
  const HWND frame = Painted(0, 40, 30, 120, 80, RGB(0, 0, 255));
  const HWND inner = Painted(frame, 10, 10, 50, 50, RGB(0, 255, 0));
  SetFocus(inner);
  DoEvents();
  backend_->flush();
  // A first click gives the window the keyboard.
  XTestFakeMotionEvent(reader_, 0, 60, 50, 0);
  XTestFakeButtonEvent(reader_, 1, True, 0);
  XTestFakeButtonEvent(reader_, 1, False, 0);
  Settle();
  SetFocus(inner);
  const auto button = [&](unsigned b, bool down, int x, int y) {
    return [=, this] {
      XTestFakeMotionEvent(reader_, 0, 40 + x, 30 + y, 0);
      XTestFakeButtonEvent(reader_, b, down ? True : False, 0);
    };
  };
  const auto key = [&](KeySym sym, bool down) { return [=, this] { Key(CodeOf(sym), down); }; };
  const auto type = [&](KeySym sym) { return [=, this] { Press(sym); }; };
  constexpr int kAny = -1;
  struct Case {
    const char* what;
    std::function<void()> input;
    HWND to;
    UINT msg;
    int wParam;  // kAny: not compared (mouse keys' state)
    LPARAM lParam;
  };
  const Case cases[] = {
      {"left press over the child", button(1, true, 15, 17), inner, WM_LBUTTONDOWN, kAny, MAKELPARAM(5, 7)},
      {"left release", button(1, false, 15, 17), inner, WM_LBUTTONUP, kAny, MAKELPARAM(5, 7)},
      {"middle press", button(2, true, 20, 30), inner, WM_MBUTTONDOWN, kAny, MAKELPARAM(10, 20)},
      {"middle release", button(2, false, 20, 30), inner, WM_MBUTTONUP, kAny, MAKELPARAM(10, 20)},
      {"right press beside the child", button(3, true, 100, 5), frame, WM_RBUTTONDOWN, kAny, MAKELPARAM(100, 5)},
      {"right release", button(3, false, 100, 5), frame, WM_RBUTTONUP, kAny, MAKELPARAM(100, 5)},
      {"a move", [this] { XTestFakeMotionEvent(reader_, 0, 70, 70, 0); }, inner, WM_MOUSEMOVE, kAny,
       MAKELPARAM(20, 30)},
      {"a letter pressed", key(XK_a, true), inner, WM_KEYDOWN, 'A', kAny},
      {"its character", key(XK_b, true), inner, WM_CHAR, 'b', kAny},
      {"a letter released", key(XK_a, false), inner, WM_KEYUP, 'A', kAny},
      {"an umlaut", type(XK_udiaeresis), inner, WM_CHAR, 0xFC, kAny},
      {"Return", type(XK_Return), inner, WM_CHAR, '\r', kAny},
      {"Escape", type(XK_Escape), inner, WM_CHAR, 27, kAny},
      {"Backspace", type(XK_BackSpace), inner, WM_CHAR, '\b', kAny},
      {"Tab", type(XK_Tab), inner, WM_CHAR, '\t', kAny},
      {"an arrow", type(XK_Left), inner, WM_KEYDOWN, VK_LEFT, kAny},
      {"F1", type(XK_F1), inner, WM_KEYDOWN, VK_F1, kAny},
      {"the wheel away from the person", button(4, true, 20, 20), inner, WM_MOUSEWHEEL, kAny, kAny},
  };
  const UINT watched[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_RBUTTONDOWN,
                          WM_RBUTTONUP,   WM_MOUSEMOVE, WM_KEYUP,       WM_MOUSEWHEEL, WM_CLOSE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log().clear();
    c.input();
    Settle();
    std::vector<Got> got = Of(c.msg);
    for (UINT m : watched)
      if (m != c.msg && m != WM_MOUSEMOVE && m != WM_KEYUP) EXPECT_TRUE(Of(m).empty()) << "message " << m << " as well";
    // A wheel the child leaves to its default handling goes on to its parent.
    ASSERT_EQ(got.size(), c.msg == WM_MOUSEWHEEL ? 2u : 1u);
    EXPECT_EQ(got[0].hwnd, c.to);
    if (c.wParam != kAny) EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(c.wParam));
    if (c.lParam != kAny) EXPECT_EQ(got[0].lParam, c.lParam);
    if (c.msg == WM_MOUSEWHEEL) EXPECT_EQ(static_cast<int16_t>(HIWORD(got[0].wParam)), 120);
  }
  Key(CodeOf(XK_b), false);
  XTestFakeButtonEvent(reader_, 4, False, 0);
  Settle();
  EXPECT_FALSE(ModalAnswersScripted()) << "a person answers on a real display";
}

// Without a window manager the window that becomes active gets the keyboard
// (a dialog as it opens, as a window manager would give it); once the
// program ends, the keyboard goes to the window under the pointer again, not
// to no window (where the next program would get no key).
TEST_F(XvfbTest, TheKeyboardFollowsTheActiveWindowAndGoesBackToThePointerAtTheEnd) {
  Start();
  const HWND first = Painted(0, 40, 30, 120, 80, RGB(0, 0, 255));
  DoEvents();
  const HWND second = Painted(0, 300, 30, 120, 80, RGB(0, 255, 0));
  SetActiveWindow(second);
  DoEvents();
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(reader_, &focus, &revert);
  EXPECT_EQ(focus, backend_->windowOf(second));
  SetActiveWindow(first);
  DoEvents();
  XGetInputFocus(reader_, &focus, &revert);
  EXPECT_EQ(focus, backend_->windowOf(first));
  SetDisplay(nullptr);
  ResetWindowSystem(true);
  backend_.reset();
  XGetInputFocus(reader_, &focus, &revert);
  EXPECT_EQ(focus, static_cast<::Window>(PointerRoot));
}

// The input method is opened once the first frame is shown (its compose
// table is off the way to that frame); a dead key then makes one character
// of the next letter.
TEST_F(XvfbTest, TheInputMethodOpensAfterTheFirstFrameAndComposesDeadKeys) {
  const KeyCode dead = CodeOf(XK_dead_acute);
  ASSERT_NE(dead, 0);
  Start();
  const HWND frame = Painted(0, 40, 30, 120, 80, RGB(0, 0, 255));
  SetFocus(frame);
  DoEvents();
  EXPECT_FALSE(backend_->inputMethodOpen()) << "nothing waited yet";
  backend_->flush();
  // The first idle moment after the frame, once the events it brought are read.
  EXPECT_TRUE(IdleUntilInputMethodOpens());
  XTestFakeMotionEvent(reader_, 0, 60, 50, 0);
  XTestFakeButtonEvent(reader_, 1, True, 0);
  XTestFakeButtonEvent(reader_, 1, False, 0);
  Settle();
  Log().clear();
  Key(dead, true);
  Key(dead, false);
  Press(XK_e);
  Settle();
  std::vector<WPARAM> chars;
  for (const auto& g : Of(WM_CHAR)) chars.push_back(g.wParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{0xE9}));
}

// A window shown for the first time (a dialog that just opened) is uploaded
// at once; a window shown before waits for the rate limit.
TEST_F(XvfbTest, ANewWindowIsNotHeldBackByTheRateLimit) {
  Start();
  const HWND first = Painted(0, 40, 30, 120, 80, RGB(0, 0, 255));
  DoEvents();
  backend_->flush();
  Painted(0, 60, 50, 80, 40, RGB(255, 0, 0));
  DoEvents();
  EXPECT_FALSE(backend_->framePending()) << "the new window waits";
  for (int i = 0; i < 20 && !backend_->framePending(); ++i) {
    backend_->flush();
    InvalidateRect(first, nullptr, TRUE);
    DoEvents();
  }
  EXPECT_TRUE(backend_->framePending());
}

// A dialog that opens right after the first frame (within the rate limit)
// is shown before the input method's compose table is read.
TEST_F(XvfbTest, AWindowWaitingToBeShownGoesBeforeTheInputMethod) {
  Start();
  Painted(0, 40, 30, 120, 80, RGB(0, 0, 255));
  DoEvents();
  backend_->flush();
  // The dialog drawn within the rate limit of that upload (tried again
  // when a slow machine took longer than the limit).
  for (int i = 0; i < 20 && !backend_->framePending() && !backend_->inputMethodOpen(); ++i) {
    const HWND dialog = Painted(0, 60, 50, 80, 40, RGB(255, 0, 0));
    backend_->flush();
    InvalidateRect(dialog, nullptr, TRUE);
    DoEvents();
  }
  ASSERT_TRUE(backend_->framePending());
  backend_->waitInput(Duration(0), {});
  EXPECT_FALSE(backend_->inputMethodOpen()) << "opened while the dialog waited to be shown";
  backend_->flush();
  EXPECT_TRUE(IdleUntilInputMethodOpens());
}

// What a window manager reads of each kind of window, and its close.
TEST_F(XvfbTest, EachKindOfWindowTellsTheWindowManagerWhatItIs) {
  present::SetIdentity({"Program", "ProgramClass", 2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF}});
  Start();
  struct Case {
    const char* what;
    DWORD exStyle;
    bool unmanaged;
    const char* state;
    const char* type;
  };
  const Case cases[] = {
      {"a plain window", 0, false, "", "_NET_WM_WINDOW_TYPE_NORMAL"},
      {"topmost", WS_EX_TOPMOST, false, "_NET_WM_STATE_ABOVE", "_NET_WM_WINDOW_TYPE_NORMAL"},
      {"a tool window", WS_EX_TOOLWINDOW, false, "_NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER",
       "_NET_WM_WINDOW_TYPE_NORMAL"},
      {"a pop-up that never activates", WS_EX_NOACTIVATE | WS_EX_TOPMOST, true, "_NET_WM_STATE_ABOVE",
       "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HWND h = CreateWindowEx(c.exStyle, "Painter", "Zimmer \xC3\xBC", WS_POPUP | WS_VISIBLE, 5, 6, 70, 40, 0);
    DoEvents();
    const ::Window w = backend_->windowOf(h);
    ASSERT_NE(w, 0u);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(reader_, w, &a));
    EXPECT_EQ(a.override_redirect != 0, c.unmanaged);
    EXPECT_EQ(a.x, 5);
    EXPECT_EQ(a.width, 70);
    EXPECT_EQ(Property(w, "_NET_WM_STATE"), c.state);
    EXPECT_EQ(Property(w, "_NET_WM_WINDOW_TYPE"), c.type);
    EXPECT_EQ(Property(w, "_NET_WM_NAME"), "Zimmer \xC3\xBC");
    EXPECT_EQ(Property(w, "WM_NAME"), "Zimmer \xFC");
    EXPECT_EQ(Property(w, "_MOTIF_WM_HINTS"), "5 values") << "no frame";
    if (!c.unmanaged) {
      EXPECT_EQ(Property(w, "WM_CLASS"), std::string("ProgramClass\0ProgramClass\0", 26));
      EXPECT_EQ(Property(w, "_NET_WM_ICON"), "6 values");
    }
    // The window manager's close only asks the window.
    Log().clear();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(reader_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(reader_, "WM_DELETE_WINDOW", False));
    XSendEvent(reader_, w, False, 0, &e);
    Settle();
    ASSERT_EQ(Of(WM_CLOSE).size(), 1u);
    EXPECT_EQ(Of(WM_CLOSE)[0].hwnd, h);
    DestroyWindow(h);
  }
  present::SetIdentity({});
}

// Pointers are made in the core protocol alone: the X library's cursor
// functions would load its cursor-theme library (and two more) at the first
// pointer, on the main thread, while the start loads the 3D driver.
TEST_F(XvfbTest, PointersAreMadeWithoutTheCursorThemeLibrary) {
  Start();
  Painted(0, 10, 10, 100, 80, RGB(0, 0, 255));
  DoEvents();
  backend_->flush();
  const int errors = present::X11ErrorsLogged();
  std::vector<uint32_t> argb(16 * 12, 0xFF000000);
  for (int x = 4; x < 12; ++x) argb[6 * 16 + x] = 0xFFFFFFFF;
  argb[0] = 0x00000000;
  // A hot spot beyond the picture, as a damaged cursor file may have.
  const HCURSOR own = CreateCursorFromImage(CursorImage{16, 12, {30, 3}, argb});
  for (HCURSOR c : {LoadCursor(0, IDC_IBEAM), LoadCursor(0, IDC_WAIT), own, HCURSOR{}, LoadCursor(0, IDC_IBEAM)})
    SetCursor(c);
  backend_->flush();
  EXPECT_EQ(present::X11ErrorsLogged(), errors);
  bool themeLibrary = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        if (std::string(info->dlpi_name).find("libXcursor") != std::string::npos) *static_cast<bool*>(found) = true;
        return 0;
      },
      &themeLibrary);
  EXPECT_FALSE(themeLibrary);
  DestroyCursor(own);
}

// The pointer the server shows over a window of ours with the program's own
// picture set: the picture's colours through the render extension, black and
// white through the core protocol where the server lacks it.
void XvfbTest::ExpectOwnPointerShown(bool colour) {
  Start();
  const HWND frame = Painted(0, 10, 10, 100, 80, RGB(0, 0, 255));
  Settle();
  const int errors = present::X11ErrorsLogged();
  constexpr uint32_t kRed = 0xFFB00000, kBlue = 0xFF0040A0, kHalf = 0x80FFFFFF;
  std::vector<uint32_t> argb(32 * 32, 0);
  for (int x = 0; x < 32; ++x) argb[4 * 32 + x] = kRed, argb[20 * 32 + x] = kBlue, argb[28 * 32 + x] = kHalf;
  const HCURSOR own = CreateCursorFromImage(CursorImage{32, 32, {5, 4}, argb});
  SetCursor(own);
  backend_->flush();
  XWarpPointer(reader_, 0, backend_->windowOf(frame), 0, 0, 0, 0, 30, 30);
  XSync(reader_, False);
  XFixesCursorImage* shown = XFixesGetCursorImage(reader_);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->width, 32);
  EXPECT_EQ(shown->xhot, 5);
  EXPECT_EQ(shown->yhot, 4);
  auto at = [&](int x, int y) { return static_cast<uint32_t>(shown->pixels[y * shown->width + x]); };
  // The server hands pixels out premultiplied.
  const struct {
    int y;
    uint32_t colour, twoColour;
  } rows[] = {{4, kRed, 0xFF000000}, {20, kBlue, 0xFF000000}, {28, 0x80808080, 0xFFFFFFFF}, {12, 0, 0}};
  for (const auto& row : rows)
    EXPECT_EQ(at(9, row.y), colour ? row.colour : row.twoColour) << "row " << row.y;
  XFree(shown);
  DestroyCursor(own);
  EXPECT_EQ(present::X11ErrorsLogged(), errors);
}

TEST_F(XvfbTest, TheProgramsOwnPointerShowsInItsColours) { ExpectOwnPointerShown(true); }

class XvfbWithoutRenderTest : public XvfbTest {
 protected:
  XvfbWithoutRenderTest() { without_ = "RENDER"; }
};

TEST_F(XvfbWithoutRenderTest, TheProgramsOwnPointerShowsInTwoColours) { ExpectOwnPointerShown(false); }

// A server without MIT-SHM takes no shared picture: the backend sends the
// windows' pictures and says so once.
class XvfbWithoutShmTest : public XvfbTest {
 protected:
  XvfbWithoutShmTest() { without_ = "MIT-SHM"; }
  void TearDown() override {
    present::OnPicturesNotShared(nullptr);
    XvfbTest::TearDown();
  }
};

TEST_F(XvfbWithoutShmTest, WindowsShowWithoutASharedPictureAndTheRefusalIsToldOnce) {
  int told = 0;
  present::OnPicturesNotShared([&] { ++told; });
  Start();
  const HWND frame = Painted(0, 20, 10, 120, 80, RGB(0, 0, 255));
  DoEvents();
  backend_->flush();
  XSync(reader_, False);
  EXPECT_EQ(Shown(backend_->windowOf(frame), 2, 2), 0x0000FFu);
  EXPECT_EQ(told, 1);
  SetWindowPos(frame, 0, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  const HWND second = Painted(0, 300, 10, 60, 40, RGB(0, 255, 0));
  DoEvents();
  backend_->flush();
  XSync(reader_, False);
  EXPECT_EQ(Shown(backend_->windowOf(frame), 199, 149), 0x0000FFu);
  EXPECT_EQ(Shown(backend_->windowOf(second), 5, 5), 0x00FF00u);
  EXPECT_EQ(backend_->shownPixels(second)->GetPixel(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(told, 1);
}

}  // namespace
