/*
 * Routes every message of framework windows through HostProc, which looks up the handler
 * registered for the window in a process-wide map. While a handler runs, BusyGuard counts the
 * window as busy. Destructions queued by DestroyWhenIdle wait in a list until none of their
 * windows is busy, and the guard that releases the last one flushes them. Before the handler runs,
 * HostProc lets the owning form see focus and key messages; afterwards it reports focus changes
 * and moves to host tracking, and it forgets the window at WM_NCDESTROY.
 */
#include "platform/forms/WindowHost.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/forms/Form.h"
#include "platform/forms/HostTracking.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowClass.h"

namespace forms {

namespace {

struct HostState {
  std::map<HWND, MessageHandler*> handlers;
  MessageHandler* creating = nullptr;
  // A multiset, because a window can be busy several times at once when its handler sends it
  // another message.
  std::multiset<HWND> busy;
  struct Pending {
    std::vector<HWND> windows;
    std::function<void()> destroy;
  };
  std::vector<Pending> pending;
  bool flushing = false;
};

HostState& S() {
  static HostState s;
  return s;
}

void Flush() {
  auto& s = S();
  // A destroy run by Flush can end a nested BusyGuard, which calls Flush again; the flag makes
  // that inner call return, and the outer loop picks up the work.
  if (s.flushing) return;
  s.flushing = true;
  for (size_t i = 0; i < s.pending.size();) {
    const bool busy = std::any_of(s.pending[i].windows.begin(), s.pending[i].windows.end(),
                                  [&](HWND h) { return s.busy.count(h) > 0; });
    if (busy) {
      ++i;
      continue;
    }
    // The entry is erased before it runs because the destroy may push new entries and shift
    // indexes into the list.
    auto fn = std::move(s.pending[i].destroy);
    s.pending.erase(s.pending.begin() + static_cast<std::ptrdiff_t>(i));
    if (fn) fn();
    i = 0;  // the destruction may have queued or released others
  }
  s.flushing = false;
}

struct BusyGuard {
  explicit BusyGuard(HWND h) : it(S().busy.insert(h)) {}
  ~BusyGuard() {
    S().busy.erase(it);
    if (!S().pending.empty()) Flush();
  }
  std::multiset<HWND>::iterator it;
};

// The form whose top-level window holds hwnd, if any.
Form* FormOfWindow(HWND hwnd) {
  auto& s = S();
  auto it = s.handlers.find(win::GetAncestor(hwnd, win::GA_ROOT));
  return it == s.handlers.end() ? nullptr : dynamic_cast<Form*>(it->second);
}

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& s = S();
  auto it = s.handlers.find(hwnd);
  MessageHandler* h = nullptr;
  if (it != s.handlers.end()) {
    h = it->second;
  } else if (s.creating) {
    h = s.creating;
    s.handlers[hwnd] = h;
  }
  if (!h) return win::DefWindowProc(hwnd, msg, wParam, lParam);
  BusyGuard guard(hwnd);
  if (msg == win::WM_LBUTTONDOWN || msg == win::WM_RBUTTONDOWN || msg == win::WM_MBUTTONDOWN) NoteInputKind(false);
  if (msg == win::WM_KEYDOWN || msg == win::WM_CHAR || msg == win::WM_SETFOCUS)
    if (Form* form = FormOfWindow(hwnd)) {
      // The form notes focus changes; a key it takes as a dialog key returns 0 and never reaches
      // the window's handler.
      if (msg == win::WM_SETFOCUS) form->NoteFocus(hwnd);
      else if (form->DialogKey(hwnd, msg, wParam)) return 0;
    }
  if (msg == win::WM_SETFOCUS) TrackHostFocus(hwnd, true, static_cast<HWND>(wParam));
  LRESULT r = h->HandleMessage(hwnd, msg, wParam, lParam);
  if (msg == win::WM_KILLFOCUS) TrackHostFocus(hwnd, false, static_cast<HWND>(wParam));
  if (msg == win::WM_MOVE) TrackWindowMove(hwnd);
  if (msg == win::WM_NCDESTROY) s.handlers.erase(hwnd);
  return r;
}

void EnsureClass(std::string_view name) {
  win::WNDCLASS existing;
  if (win::GetClassInfo(name, &existing)) return;
  win::WNDCLASS wc;
  wc.style = win::CS_DBLCLKS;
  wc.lpfnWndProc = &HostProc;
  wc.lpszClassName = std::string(name);
  win::RegisterClass(wc);
}

}  // namespace

MessageHandler::~MessageHandler() = default;

HWND CreateHostedWindow(std::string_view className, DWORD style, DWORD exStyle, int x, int y, int width,
                        int height, HWND parent, MessageHandler* handler) {
  EnsureClass(className);
  auto& s = S();
  // Saving the outer value lets a handler create another hosted window while its own creation
  // messages are still running.
  MessageHandler* outer = s.creating;
  s.creating = handler;
  HWND h = win::CreateWindowEx(exStyle, className, "", style, x, y, width, height, parent);
  s.creating = outer;
  if (h) s.handlers[h] = handler;
  return h;
}

MessageHandler* HandlerOf(HWND hwnd) {
  auto it = S().handlers.find(hwnd);
  return it == S().handlers.end() ? nullptr : it->second;
}

void ForgetHandler(HWND hwnd) { S().handlers.erase(hwnd); }

bool IsWindowBusy(HWND hwnd) { return S().busy.count(hwnd) > 0; }

std::vector<HWND> WindowTree(HWND hwnd) {
  std::vector<HWND> out;
  if (!win::IsWindow(hwnd)) return out;
  out.push_back(hwnd);
  for (size_t i = 0; i < out.size(); ++i)
    for (HWND c : win::GetChildWindows(out[i])) out.push_back(c);
  return out;
}

void DestroyWhenIdle(std::vector<HWND> windows, std::function<void()> destroy) {
  auto& s = S();
  s.pending.push_back({std::move(windows), std::move(destroy)});
  Flush();
}

void ResetWindowHost() {
  auto& s = S();
  auto pending = std::move(s.pending);
  s.pending.clear();
  for (auto& p : pending)
    if (p.destroy) p.destroy();
  s.handlers.clear();
  s.busy.clear();
  s.creating = nullptr;
}

}  // namespace forms
