#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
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
#include "platform/present/SdlBackend.h"
#include "platform/present/X11Image.h"
#include "platform/win/WindowSystem.h"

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

// The SDL backend runs on SDL's off-screen driver when no display is around,
// so its window handling and input translation are tested everywhere.
class SdlTest : public PresentTest {
 protected:
  void SetUp() override {
    PresentTest::SetUp();
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    backend_ = present::SdlBackend::Create(&error);
    if (!backend_) GTEST_SKIP() << "SDL video unavailable: " << error;
    SetDisplay(backend_);
  }
  void TearDown() override {
    SetDisplay(nullptr);
    ResetWindowSystem(true);
    backend_.reset();
    PresentTest::TearDown();
  }
  static void Push(SDL_Event e) { SDL_PushEvent(&e); }
  static uint32_t IdOf(SDL_Window* w) { return SDL_GetWindowID(w); }
  std::shared_ptr<present::SdlBackend> backend_;
};

TEST_F(SdlTest, VisibleTopLevelWindowsAreShownWithTheirComposedPixels) {
  const HWND frame = Painted(0, 40, 30, 120, 80, RGB(0, 0, 255));
  Painted(frame, 10, 10, 20, 20, RGB(0, 255, 0));
  DoEvents();
  backend_->flush();
  auto shown = backend_->shownPixels(frame);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Width(), 120);
  EXPECT_EQ(shown->GetPixel(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(shown->GetPixel(15, 15), RGB(0, 255, 0));

  // Repainting shows the new picture after the next upload.
  SetWindowLong(frame, GWL_USERDATA, static_cast<LONG>(RGB(255, 0, 0)));
  InvalidateRect(frame, nullptr, TRUE);
  DoEvents();
  backend_->flush();
  EXPECT_EQ(backend_->shownPixels(frame)->GetPixel(5, 5), RGB(255, 0, 0));

  ShowWindow(frame, SW_HIDE);
  EXPECT_EQ(backend_->shownPixels(frame), nullptr);
  ShowWindow(frame, SW_SHOW);
  DoEvents();
  backend_->flush();
  EXPECT_NE(backend_->shownPixels(frame), nullptr);
  DestroyWindow(frame);
  EXPECT_EQ(backend_->shownPixels(frame), nullptr);
}

// SDL's off-screen driver shares no window picture with a display, as
// Wayland or an X server without memory files does not: who made memory
// ahead for one hears so at the first upload, and only once.
class SdlOffscreenTest : public SdlTest {
 protected:
  void SetUp() override {
    driver_.emplace("SDL_VIDEODRIVER", "dummy");
    SdlTest::SetUp();
  }
  void TearDown() override {
    present::OnPicturesNotShared(nullptr);
    SdlTest::TearDown();
    driver_.reset();
  }
  std::optional<ScopedEnv> driver_;
};

TEST_F(SdlOffscreenTest, NoSharedPictureIsToldOnce) {
  int told = 0;
  present::OnPicturesNotShared([&] { ++told; });
  const HWND first = Painted(0, 10, 10, 60, 40, RGB(0, 0, 255));
  DoEvents();
  backend_->flush();
  ASSERT_NE(backend_->shownPixels(first), nullptr);
  EXPECT_EQ(told, 1);
  const HWND second = Painted(0, 100, 10, 60, 40, RGB(0, 255, 0));
  DoEvents();
  backend_->flush();
  EXPECT_EQ(backend_->shownPixels(second)->GetPixel(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(told, 1);
}

TEST_F(SdlTest, SdlInputArrivesAsWindowMessages) {
  const HWND frame = Painted(0, 40, 30, 120, 80, RGB(0, 0, 255));
  const HWND inner = Painted(frame, 10, 10, 50, 50, RGB(0, 255, 0));
  SetFocus(inner);
  DoEvents();
  SDL_Window* sw = SDL_GetWindowFromID(1);
  for (uint32_t id = 1; id < 64 && !sw; ++id) sw = SDL_GetWindowFromID(id);
  ASSERT_NE(sw, nullptr);
  Log().clear();

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = IdOf(sw);
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.state = SDL_PRESSED;
  e.button.x = 15;
  e.button.y = 17;
  Push(e);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  t.text.windowID = IdOf(sw);
  SDL_strlcpy(t.text.text, "\xC3\xBC", sizeof t.text.text);  // ü
  Push(t);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.windowID = IdOf(sw);
  k.key.keysym.sym = SDLK_RETURN;
  Push(k);
  DoEvents();

  ASSERT_EQ(Of(WM_RBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Of(WM_RBUTTONDOWN)[0].hwnd, inner);
  EXPECT_EQ(Of(WM_RBUTTONDOWN)[0].lParam, MAKELPARAM(5, 7));
  ASSERT_EQ(Of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(Of(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_RETURN));
  std::vector<WPARAM> chars;
  for (const auto& g : Of(WM_CHAR)) chars.push_back(g.wParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{0xFC, '\r'}));
  EXPECT_FALSE(ModalAnswersScripted()) << "a person answers on a real display";
}

// Each SDL event alone, and the window message it becomes: which window,
// which message, its key or character, its client point.
TEST_F(SdlTest, EachSdlEventBecomesItsWindowMessage) {
  const HWND frame = Painted(0, 40, 30, 120, 80, RGB(0, 0, 255));
  const HWND inner = Painted(frame, 10, 10, 50, 50, RGB(0, 255, 0));
  SetFocus(inner);
  DoEvents();
  SDL_Window* sw = nullptr;
  for (uint32_t id = 1; id < 64 && !sw; ++id) sw = SDL_GetWindowFromID(id);
  ASSERT_NE(sw, nullptr);
  const auto mouse = [&](Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = IdOf(sw);
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
  };
  const auto motion = [&](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = IdOf(sw);
    e.motion.x = x;
    e.motion.y = y;
    return e;
  };
  const auto key = [&](Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = IdOf(sw);
    e.key.keysym.sym = sym;
    return e;
  };
  const auto wheel = [&](int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = IdOf(sw);
    e.wheel.y = y;
    return e;
  };
  const auto closing = [&] {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = IdOf(sw);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    return e;
  };
  constexpr int kAny = -1;
  struct Case {
    const char* what;
    SDL_Event event;
    HWND to;
    UINT msg;
    int wParam;  // kAny: not compared (mouse keys' state)
    LPARAM lParam;
  };
  const Case cases[] = {
      {"left press over the child", mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 15, 17), inner, WM_LBUTTONDOWN, kAny,
       MAKELPARAM(5, 7)},
      {"left release", mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 15, 17), inner, WM_LBUTTONUP, kAny, MAKELPARAM(5, 7)},
      {"middle press", mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 20, 30), inner, WM_MBUTTONDOWN, kAny,
       MAKELPARAM(10, 20)},
      {"middle release", mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 20, 30), inner, WM_MBUTTONUP, kAny,
       MAKELPARAM(10, 20)},
      {"right press beside the child", mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 5), frame, WM_RBUTTONDOWN,
       kAny, MAKELPARAM(100, 5)},
      {"right release", mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 100, 5), frame, WM_RBUTTONUP, kAny,
       MAKELPARAM(100, 5)},
      {"a move", motion(30, 40), inner, WM_MOUSEMOVE, kAny, MAKELPARAM(20, 30)},
      {"a letter pressed", key(SDL_KEYDOWN, SDLK_a), inner, WM_KEYDOWN, 'A', kAny},
      {"a letter released", key(SDL_KEYUP, SDLK_a), inner, WM_KEYUP, 'A', kAny},
      {"Escape", key(SDL_KEYDOWN, SDLK_ESCAPE), inner, WM_CHAR, 27, kAny},
      {"Backspace", key(SDL_KEYDOWN, SDLK_BACKSPACE), inner, WM_CHAR, '\b', kAny},
      {"Tab", key(SDL_KEYDOWN, SDLK_TAB), inner, WM_CHAR, '\t', kAny},
      {"an arrow", key(SDL_KEYDOWN, SDLK_LEFT), inner, WM_KEYDOWN, VK_LEFT, kAny},
      {"F1", key(SDL_KEYDOWN, SDLK_F1), inner, WM_KEYDOWN, VK_F1, kAny},
      {"the wheel away from the person", wheel(1), inner, WM_MOUSEWHEEL, kAny, kAny},
      {"the desktop's close", closing(), frame, WM_CLOSE, 0, 0},
  };
  const UINT watched[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_RBUTTONDOWN,
                          WM_RBUTTONUP,   WM_MOUSEMOVE, WM_KEYUP,       WM_MOUSEWHEEL, WM_CLOSE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log().clear();
    SDL_Event e = c.event;
    Push(e);
    DoEvents();
    std::vector<Got> got = Of(c.msg);
    for (UINT m : watched)
      if (m != c.msg) EXPECT_TRUE(Of(m).empty()) << "message " << m << " as well";
    // A wheel the child leaves to its default handling goes on to its parent.
    ASSERT_EQ(got.size(), c.msg == WM_MOUSEWHEEL ? 2u : 1u);
    EXPECT_EQ(got[0].hwnd, c.to);
    if (c.wParam != kAny) EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(c.wParam));
    if (c.lParam != kAny) EXPECT_EQ(got[0].lParam, c.lParam);
    if (c.msg == WM_MOUSEWHEEL) EXPECT_EQ(static_cast<int16_t>(HIWORD(got[0].wParam)), 120);
  }
  // The window with the keyboard drops its keys' state for the next test.
  Push(key(SDL_KEYUP, SDLK_LEFT));
  Push(key(SDL_KEYUP, SDLK_F1));
  DoEvents();
}

// The desktop resizes the shown window (a window manager's maximise): ours
// takes the size, and the next frame shows it whole, not the old picture
// in a corner.
TEST_F(SdlTest, AFrameAfterTheDesktopsResizeIsShownWhole) {
  const HWND frame = Painted(0, 40, 30, 120, 80, RGB(0, 0, 255));
  DoEvents();
  backend_->flush();
  SDL_Window* sw = nullptr;
  for (uint32_t id = 1; id < 64 && !sw; ++id) sw = SDL_GetWindowFromID(id);
  ASSERT_NE(sw, nullptr);
  // As the desktop does it: SDL's window takes the size and reports it.
  SDL_SetWindowSize(sw, 200, 150);
  DoEvents();
  RECT r{};
  GetWindowRect(frame, &r);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 150);
  backend_->flush();
  const auto shown = backend_->shownPixels(frame);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Width(), 200);
  EXPECT_EQ(shown->Height(), 150);
  for (POINT p : {POINT{0, 0}, POINT{119, 79}, POINT{199, 0}, POINT{0, 149}, POINT{199, 149}})
    EXPECT_EQ(shown->GetPixel(p.x, p.y), RGB(0, 0, 255)) << p.x << "," << p.y;
}

// The X path on a private Xvfb: what the X server shows in the window, read
// back through a connection of the test's own.
class XvfbTest : public PresentTest {
 protected:
  void SetUp() override {
    PresentTest::SetUp();
    driver_.emplace("SDL_VIDEODRIVER", "x11");
    bus_.emplace("DBUS_SESSION_BUS_ADDRESS", "disabled:");  // no bus launched for SDL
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
      if (withoutShm_) argv.insert(argv.end(), {"-extension", "MIT-SHM"});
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
    SDL_Quit();
    if (reader_) XCloseDisplay(reader_);
    for (const pid_t server : servers_) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    PresentTest::TearDown();
  }
  static ::Window XWindowOf(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
  }
  // The window's pixel on the X screen as 0x00RRGGBB.
  unsigned long Shown(::Window w, int x, int y) {
    XImage* image = XGetImage(reader_, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xDEAD;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }
  bool withoutShm_ = false;  // the server offers no shared memory
  std::vector<pid_t> servers_;
  std::optional<ScopedEnv> display_, driver_, bus_;
  ::Display* reader_ = nullptr;
  std::shared_ptr<present::SdlBackend> backend_;
};

TEST_F(XvfbTest, ASharedPictureShowsOnlyTheAreasPut) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("shared", 0, 0, 64, 48, SDL_WINDOW_BORDERLESS);
  ASSERT_NE(window, nullptr);
  auto image = present::X11Image::Create(window, 64, 48);
  ASSERT_NE(image, nullptr) << "Xvfb takes memory files";
  gdi::Surface& pixels = image->pixels();
  pixels.Clear(RGB(0, 0, 255));
  image->put(RECT{0, 0, 64, 48});
  image->pixels().SetRgb(5, 6, 0xFF0000);
  image->pixels().SetRgb(40, 30, 0x00FF00);  // drawn, not put
  image->put(RECT{4, 4, 8, 8});
  image->finish();
  const ::Window w = XWindowOf(window);
  EXPECT_EQ(Shown(w, 5, 6), 0xFF0000u);
  EXPECT_EQ(Shown(w, 4, 4), 0x0000FFu);
  EXPECT_EQ(Shown(w, 40, 30), 0x0000FFu) << "only what was put shows";
  EXPECT_EQ(Shown(w, 63, 47), 0x0000FFu);
  image.reset();
  SDL_DestroyWindow(window);
}

// In the "C" locale X has no input method for the program and typed text
// arrives in Latin-1: umlauts are lost and SDL reads past its text.
TEST_F(XvfbTest, TypedTextArrivesInAUtf8CharacterSetWhateverTheEnvironmentNames) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C");
  ScopedEnv lcAll("LC_ALL", "C");
  std::string error;
  backend_ = present::SdlBackend::Create(&error);
  ASSERT_NE(backend_, nullptr) << error;
  EXPECT_GT(MB_CUR_MAX, 1u) << std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, before.c_str());
}

TEST_F(XvfbTest, TheBackendShowsEachWindowsChangesAndNewSizes) {
  std::string error;
  backend_ = present::SdlBackend::Create(&error);
  ASSERT_NE(backend_, nullptr) << error;
  SetDisplay(backend_);
  const HWND frame = Painted(0, 20, 10, 120, 80, RGB(0, 0, 255));
  const HWND view = Painted(frame, 10, 10, 40, 30, RGB(0, 255, 0));
  DoEvents();
  backend_->flush();
  SDL_Window* sw = nullptr;
  for (uint32_t id = 1; id < 64 && !sw; ++id) sw = SDL_GetWindowFromID(id);
  ASSERT_NE(sw, nullptr);
  const ::Window w = XWindowOf(sw);
  // Each change is put alone: the view by itself (taken from its surface as
  // it is), then the frame around it (composed).
  struct Step {
    HWND repaint;
    COLORREF colour;
    POINT at;
    unsigned long frameShows, viewShows;
  };
  const Step steps[] = {
      {0, 0, {}, 0x0000FF, 0x00FF00},
      {view, RGB(255, 0, 0), {}, 0x0000FF, 0xFF0000},
      {frame, RGB(255, 255, 0), {}, 0xFFFF00, 0xFF0000},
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
  XSync(reader_, False);
  EXPECT_EQ(Shown(w, 199, 149), 0xFFFF00u);
  EXPECT_EQ(Shown(w, 15, 15), 0xFF0000u);
  EXPECT_EQ(backend_->shownPixels(frame)->Width(), 200);
}

// A server without MIT-SHM takes no shared picture: the backend shows the
// windows through SDL's surface and says so once.
class XvfbWithoutShmTest : public XvfbTest {
 protected:
  XvfbWithoutShmTest() { withoutShm_ = true; }
  void TearDown() override {
    present::OnPicturesNotShared(nullptr);
    XvfbTest::TearDown();
  }
};

TEST_F(XvfbWithoutShmTest, WindowsShowWithoutASharedPictureAndTheRefusalIsToldOnce) {
  int told = 0;
  present::OnPicturesNotShared([&] { ++told; });
  std::string error;
  backend_ = present::SdlBackend::Create(&error);
  ASSERT_NE(backend_, nullptr) << error;
  SetDisplay(backend_);
  const HWND frame = Painted(0, 20, 10, 120, 80, RGB(0, 0, 255));
  DoEvents();
  backend_->flush();
  SDL_Window* sw = nullptr;
  for (uint32_t id = 1; id < 64 && !sw; ++id) sw = SDL_GetWindowFromID(id);
  ASSERT_NE(sw, nullptr);
  XSync(reader_, False);
  EXPECT_EQ(Shown(XWindowOf(sw), 2, 2), 0x0000FFu);
  EXPECT_EQ(told, 1);
  SetWindowPos(frame, 0, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  DoEvents();
  backend_->flush();
  EXPECT_EQ(told, 1);
}

}  // namespace
