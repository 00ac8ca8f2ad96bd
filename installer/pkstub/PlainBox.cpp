/*
 * Shows a modal text box by opening libX11 at run time and binding each X call it needs by name,
 * so the program does not link against the library. ShowPlainBox converts the text to Latin-1,
 * wraps it at 64 characters and sizes a window from the line count. It then loops on NextEvent:
 * each Expose redraws the lines and the OK frame. A Return, Escape, keypad Enter or space key, a
 * click inside the frame, or the window manager's delete message ends the loop and closes the
 * display. Event records are read through raw structs copied out of one fixed-size buffer.
 */
#include "installer/pkstub/PlainBox.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace pkstub {

namespace {

// The few X calls the box makes, with the library's own types reduced to
// what is passed through (pointers and integers of the same widths).
using Display = void;
using Window = unsigned long;
using GC = void*;
// Holds the fields that every X event starts with, plus 20 longs of padding, so NextEvent has room
// to write the larger event kinds; the button and client-message layouts below are copied out of
// it.
struct XEventRaw {
  int type;
  unsigned long serial;
  int sendEvent;
  Display* display;
  Window window;
  long pad[20];
};
struct XButtonEventRaw {
  int type;
  unsigned long serial;
  int sendEvent;
  Display* display;
  Window window, root, subwindow;
  unsigned long time;
  int x, y, xRoot, yRoot;
  unsigned int state, button;
};
struct XClientMessageRaw {
  int type;
  unsigned long serial;
  int sendEvent;
  Display* display;
  Window window;
  unsigned long messageType;
  int format;
  long data[5];
};

// The memcpy calls in the event loop copy the size of the smaller struct out of an XEventRaw; this
// assertion keeps those copies inside the buffer.
static_assert(sizeof(XButtonEventRaw) <= sizeof(XEventRaw) && sizeof(XClientMessageRaw) <= sizeof(XEventRaw));

constexpr int kKeyPress = 2, kButtonPress = 4, kExpose = 12, kClientMessage = 33;
constexpr long kKeyPressMask = 1L << 0, kButtonPressMask = 1L << 2, kExposureMask = 1L << 15;

// Function pointers filled from the opened library by load(); they are only usable after load()
// has returned true.
struct X {
  void* lib = nullptr;
  Display* (*OpenDisplay)(const char*);
  int (*DefaultScreen)(Display*);
  Window (*RootWindow)(Display*, int);
  unsigned long (*BlackPixel)(Display*, int);
  unsigned long (*WhitePixel)(Display*, int);
  Window (*CreateSimpleWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long);
  int (*StoreName)(Display*, Window, const char*);
  int (*SelectInput)(Display*, Window, long);
  int (*MapWindow)(Display*, Window);
  GC (*CreateGC)(Display*, Window, unsigned long, void*);
  int (*DrawString)(Display*, Window, GC, int, int, const char*, int);
  int (*DrawRectangle)(Display*, Window, GC, int, int, unsigned, unsigned);
  int (*NextEvent)(Display*, XEventRaw*);
  unsigned long (*InternAtom)(Display*, const char*, int);
  int (*SetWMProtocols)(Display*, Window, unsigned long*, int);
  unsigned long (*LookupKeysym)(XEventRaw*, int);
  int (*CloseDisplay)(Display*);

  template <class F>
  bool take(F& f, const char* name) {
    // dlsym returns void*, and the cast to the member's function-pointer type relies on POSIX
    // letting function addresses pass through it.
    f = reinterpret_cast<F>(::dlsym(lib, name));
    return f != nullptr;
  }
  bool load() {
    lib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    // The && chain stops at the first symbol it cannot find, so a partial load returns false and
    // ShowPlainBox shows nothing.
    return lib && take(OpenDisplay, "XOpenDisplay") && take(DefaultScreen, "XDefaultScreen") &&
           take(RootWindow, "XRootWindow") && take(BlackPixel, "XBlackPixel") && take(WhitePixel, "XWhitePixel") &&
           take(CreateSimpleWindow, "XCreateSimpleWindow") && take(StoreName, "XStoreName") &&
           take(SelectInput, "XSelectInput") && take(MapWindow, "XMapWindow") && take(CreateGC, "XCreateGC") &&
           take(DrawString, "XDrawString") && take(DrawRectangle, "XDrawRectangle") && take(NextEvent, "XNextEvent") &&
           take(InternAtom, "XInternAtom") && take(SetWMProtocols, "XSetWMProtocols") &&
           take(LookupKeysym, "XLookupKeysym") && take(CloseDisplay, "XCloseDisplay");
  }
};

// The core fonts draw Latin-1: UTF-8 letters beyond it become "?".
std::string Latin1(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      // Takes five payload bits from the lead byte and six from the next byte, e.g. C3 BC gives
      // (0x03<<6)|0x3C = 0xFC, which Latin-1 holds, while C4 80 gives 0x100 and becomes '?'.
      const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
      out += code < 0x100 ? static_cast<char>(code) : '?';
    } else {
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
      out += '?';
    }
  }
  return out;
}

// Lines of at most `width` characters, broken at blanks.
std::vector<std::string> Wrapped(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Using <= means the piece after the last newline is always emitted, even when empty; an empty
  // text gives one empty line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string para = text.substr(start, end - start);
    while (para.size() > width) {
      // Breaks at the last blank at or before index width, so no line exceeds width characters; a
      // word with no earlier blank, or a blank at 0, is cut hard at width.
      size_t cut = para.rfind(' ', width);
      if (cut == std::string::npos || cut == 0) cut = width;
      lines.push_back(para.substr(0, cut));
      // Drops the blank at the break so that the next line does not start with it.
      para.erase(0, cut + (cut < para.size() && para[cut] == ' ' ? 1 : 0));
    }
    lines.push_back(para);
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool ShowPlainBox(const std::string& title, const std::string& text) {
  const char* display = std::getenv("DISPLAY");
  // Without DISPLAY there is nothing to connect to, so the box reports failure before loading the
  // library.
  if (!display || !*display) return false;
  X x;
  if (!x.load()) return false;
  Display* d = x.OpenDisplay(nullptr);
  if (!d) return false;
  const int screen = x.DefaultScreen(d);
  const std::vector<std::string> lines = Wrapped(Latin1(text), 64);
  constexpr int kLine = 16, kMargin = 16, kCharWidth = 6, kButtonW = 80, kButtonH = 26;
  // The width is fixed for 64 characters of an assumed 6-pixel font plus two margins: 64*6+32 =
  // 416; the height for 3 lines is 3*16+48+26 = 122.
  const unsigned width = 64 * kCharWidth + 2 * kMargin;
  const unsigned height = static_cast<unsigned>(lines.size()) * kLine + 3 * kMargin + kButtonH;
  const Window w = x.CreateSimpleWindow(d, x.RootWindow(d, screen), 200, 200, width, height, 1,
                                        x.BlackPixel(d, screen), x.WhitePixel(d, screen));
  const std::string caption = Latin1(title);
  x.StoreName(d, w, caption.c_str());
  x.SelectInput(d, w, kExposureMask | kKeyPressMask | kButtonPressMask);
  // Registering WM_DELETE_WINDOW makes the window manager send a client message when the close
  // button is used; the loop compares that message's data[0] with this atom.
  unsigned long close = x.InternAtom(d, "WM_DELETE_WINDOW", 0);
  x.SetWMProtocols(d, w, &close, 1);
  x.MapWindow(d, w);
  GC gc = x.CreateGC(d, w, 0, nullptr);
  // Places the button frame in the bottom-right corner, one margin in from the right and bottom
  // edges.
  const int bx = static_cast<int>(width) - kMargin - kButtonW, by = static_cast<int>(height) - kMargin - kButtonH;
  for (;;) {
    XEventRaw e{};
    x.NextEvent(d, &e);
    // Nothing is drawn before the first Expose, and redrawing on each one restores the content
    // after the window was covered.
    if (e.type == kExpose) {
      for (size_t i = 0; i < lines.size(); ++i)
        x.DrawString(d, w, gc, kMargin, kMargin + 12 + static_cast<int>(i) * kLine, lines[i].c_str(),
                     static_cast<int>(lines[i].size()));
      x.DrawRectangle(d, w, gc, bx, by, kButtonW, kButtonH);
      // Starts the two-character label one character width left of the button's middle, so that it
      // is centred.
      x.DrawString(d, w, gc, bx + kButtonW / 2 - kCharWidth, by + 17, "OK", 2);
    } else if (e.type == kKeyPress) {
      // Index 0 asks for the unshifted keysym of the pressed key.
      const unsigned long key = x.LookupKeysym(&e, 0);
      if (key == 0xFF0D || key == 0xFF1B || key == 0xFF8D || key == 0x20) break;  // Return, Escape, Enter, space
    } else if (e.type == kButtonPress) {
      XButtonEventRaw b;
      std::memcpy(&b, &e, sizeof b);
      if (b.x >= bx && b.x < bx + kButtonW && b.y >= by && b.y < by + kButtonH) break;
    } else if (e.type == kClientMessage) {
      XClientMessageRaw m;
      std::memcpy(&m, &e, sizeof m);
      if (static_cast<unsigned long>(m.data[0]) == close) break;
    }
  }
  x.CloseDisplay(d);
  return true;
}

}  // namespace pkstub
