/*
 * Holds the window table: each handle maps to a shared record, and parent links plus each parent's
 * child list (top of the z-order first) form a tree under a desktop record made on first lookup.
 * Creation, destruction, showing, enabling, reparenting, text, window longs and properties change
 * these records and send the window's messages through SendMessage. After such a message the code
 * looks the handle up again, because a handler may have destroyed the window. Changes to what is
 * shown bump a layout counter and tell the display about top-level windows.
 */
#include <algorithm>
#include <unordered_map>

#include "platform/win/Display.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Paint.h"
#include "platform/win/WinInternal.h"
#include "platform/win/WindowPos.h"
#include "platform/win/WindowState.h"

namespace win {

namespace detail {

namespace {

struct Table {
  std::unordered_map<HWND, std::shared_ptr<WndObject>> windows;
  // Handles step by 4 from here, so the first window gets 0x00010018; the desktop sits below at
  // 0x00010010.
  HWND next = 0x00010014;
  HWND desktop = 0;
  uint64_t layout = 1;
};

Table& T() {
  static Table& t = *new Table;  // outlives the destructors run at exit
  return t;
}

void MakeDesktop() {
  Table& t = T();
  auto d = std::make_shared<WndObject>();
  d->hwnd = t.desktop = 0x00010010;
  d->style = WS_VISIBLE | WS_POPUP;
  t.windows[d->hwnd] = d;
}

HWND NewHandle() {
  Table& t = T();
  do {
    t.next += 4;
    // On unsigned wrap-around the counter restarts above the desktop, and the loop skips handles
    // still in use.
    if (t.next < 0x00010014) t.next = 0x00010014;
  } while (t.windows.count(t.next));
  return t.next;
}

bool SameName(std::string_view a, std::string_view b) { return FoldName(a) == FoldName(b); }

void Unlink(WndObject& w) {
  if (WndObject* p = Find(w.parent)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w.hwnd), c.end());
  }
}

// Preorder: the root first, then each child's subtree in z-order from the top.
void CollectSubtree(HWND root, std::vector<HWND>& out) {
  out.push_back(root);
  if (WndObject* w = Find(root))
    for (HWND c : w->children) CollectSubtree(c, out);
}

// WM_DESTROY reaches a parent before its children; the child list is copied because handlers may
// change it.
void SendDestroy(HWND hwnd) {
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  WndObject* w = Find(hwnd);
  if (!w) return;
  const auto kids = w->children;
  for (HWND c : kids) SendDestroy(c);
}

// WM_NCDESTROY runs the other way, children before their parent.
void SendNcDestroy(HWND hwnd) {
  WndObject* w = Find(hwnd);
  if (!w) return;
  const auto kids = w->children;
  for (HWND c : kids) SendNcDestroy(c);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
}

}  // namespace

WndObject* Find(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  Table& t = T();
  if (!t.desktop) MakeDesktop();
  auto it = t.windows.find(hwnd);
  return it == t.windows.end() ? nullptr : it->second.get();
}

std::shared_ptr<WndObject> Ref(HWND hwnd) {
  if (!Find(hwnd)) return nullptr;
  return T().windows[hwnd];
}

HWND Desktop() {
  if (!T().desktop) MakeDesktop();
  return T().desktop;
}

bool IsTopLevel(const WndObject& w) { return w.parent == Desktop(); }

HWND TopLevelOf(HWND hwnd) {
  WndObject* w = Find(hwnd);
  if (!w || hwnd == Desktop()) return 0;
  while (w && !IsTopLevel(*w)) w = Find(w->parent);
  return w ? w->hwnd : 0;
}

std::vector<HWND> PaintOrder() {
  std::vector<HWND> out;
  std::function<void(HWND)> walk = [&](HWND h) {
    WndObject* w = Find(h);
    if (!w) return;
    // Children are stored top first, so the reverse walk yields bottom first, and each window's
    // subtree comes before its next sibling up; the desktop itself is not listed.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      out.push_back(*it);
      walk(*it);
    }
  };
  walk(Desktop());
  return out;
}

bool VisibleChain(HWND hwnd) {
  for (WndObject* w = Find(hwnd); w; w = Find(w->parent)) {
    // The desktop carries WS_VISIBLE and is checked like any ancestor; a chain that breaks before
    // the desktop counts as hidden.
    if (!(w->style & WS_VISIBLE)) return false;
    if (w->hwnd == Desktop()) return true;
  }
  return false;
}

bool EnabledChain(HWND hwnd) {
  for (WndObject* w = Find(hwnd); w; w = Find(w->parent)) {
    if (w->hwnd == Desktop()) return true;
    if (w->style & WS_DISABLED) return false;
    // Stops at the top-level window: neither the desktop nor an owner disables anything.
    if (IsTopLevel(*w)) return true;
  }
  return false;
}

bool InSubtree(HWND root, HWND hwnd) {
  for (WndObject* w = Find(hwnd); w; w = Find(w->parent)) {
    // root itself counts; with the desktop as root, every window with an unbroken chain is inside.
    if (w->hwnd == root) return true;
    if (w->hwnd == Desktop()) break;
  }
  return false;
}

void BumpLayout() { ++T().layout; }
uint64_t LayoutGeneration() { return T().layout; }

void NotifyDisplay(HWND anyWindow) {
  BumpLayout();
  Display* d = GetDisplay();
  if (!d) return;
  WndObject* w = Find(anyWindow);
  // A child only bumps the layout; the display hears of the window passed only when that window is
  // top-level.
  if (w && IsTopLevel(*w)) d->windowChanged(w->hwnd);
}

void ResetWindows() {
  // Destroy top-level windows the ordinary way so that owners hear about it,
  // then drop whatever is left.
  for (int guard = 0; guard < 1000; ++guard) {
    WndObject* d = Find(Desktop());
    if (!d || d->children.empty()) break;
    HWND h = d->children.front();
    // A refused destroy, such as one of a window already being destroyed, is forced out of the
    // tree so the next pass meets another window.
    if (!DestroyWindow(h)) {
      if (WndObject* w = Find(h)) Unlink(*w);
      T().windows.erase(h);
    }
  }
  Table& t = T();
  t.windows.clear();
  t.desktop = 0;
  MakeDesktop();
  ++t.layout;
}

}  // namespace detail

using namespace detail;

HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, UINT id, uintptr_t createParam) {
  auto cls = FindClass(className);
  if (!cls) return 0;
  // WS_POPUP wins over WS_CHILD: such a window becomes top-level.
  const bool child = (style & WS_CHILD) != 0 && !(style & WS_POPUP);
  if (child && (!Find(parent) || parent == Desktop())) return 0;
  // For a top-level window the parent only picks the owner, the parent's top-level window; parent
  // 0 or the desktop gives no owner.
  if (!child && parent != 0 && !Find(parent)) return 0;

  // CW_USEDEFAULT in x also resets y to 0; in width it gives 640 x 480 whatever height says.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 480;
  }

  auto w = std::make_shared<WndObject>();
  w->hwnd = NewHandle();
  w->cls = cls;
  // WS_VISIBLE is held back until the creation messages are done, then applied by ShowWindow at
  // the end.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->id = id;
  w->proc = cls->proc;
  w->text = std::string(windowName);
  w->parent = child ? parent : Desktop();
  w->owner = child ? 0 : TopLevelOf(parent);
  w->rect = SaneRect(x, y, width, height);
  T().windows[w->hwnd] = w;
  ++cls->windows;

  WndObject* p = Find(w->parent);
  if (child) {
    p->children.push_back(w->hwnd);  // children start at the bottom
  } else {
    // Top-level windows start at the front, and Restack then places them, in the topmost band when
    // WS_EX_TOPMOST is set.
    p->children.insert(p->children.begin(), w->hwnd);
    Restack(w->hwnd, (exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP);
  }
  const HWND h = w->hwnd;

  CREATESTRUCT cs;
  cs.lpCreateParams = createParam;
  // The parent exactly as passed, not the stored one.
  cs.hwndParent = parent;
  cs.id = id;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = style;
  cs.dwExStyle = exStyle;
  cs.lpszName = std::string(windowName);
  cs.lpszClass = std::string(className);
  // GetCreateStruct sees this only while WM_NCCREATE and WM_CREATE run.
  w->creating = cs;
  // WM_NCCREATE returning 0 or WM_CREATE returning -1 aborts creation through the ordinary destroy
  // path, so WM_DESTROY and WM_NCDESTROY still arrive.
  if (!SendMessage(h, WM_NCCREATE, 0, 0) || SendMessage(h, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(h);
    return 0;
  }
  if (WndObject* created = Find(h)) created->creating.reset();
  else return 0;

  RECT client;
  GetClientRect(h, &client);
  SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  if (WndObject* created = Find(h)) {
    RECT cw = ClientRectInWindow(*created);
    // WM_MOVE carries the client origin in parent coordinates: a window at (100, 50) whose client
    // area starts at (3, 21) inside it reports (103, 71).
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(created->rect.left + cw.left, created->rect.top + cw.top));
  }
  if (!Find(h)) return 0;
  NotifyDisplay(h);
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return Find(h) ? h : 0;
}

const CREATESTRUCT* GetCreateStruct(HWND hwnd) {
  WndObject* w = Find(hwnd);
  return w && w->creating ? &*w->creating : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  // The shared pointer keeps the record alive through every handler below, even after its table
  // entry is erased.
  auto keep = Ref(hwnd);
  // destroying makes a second DestroyWindow of the same window, from any handler, return FALSE.
  if (!keep || hwnd == Desktop() || keep->destroying) return FALSE;
  const bool top = IsTopLevel(*keep);

  // Owned windows go first.
  if (top) {
    // GetChildWindows(0) returns a copy of the top-level list, so destroying owned windows does
    // not disturb this loop.
    for (HWND other : GetChildWindows(0))
      if (WndObject* o = Find(other); o && o->owner == hwnd) DestroyWindow(other);
  }

  std::vector<HWND> subtree;
  CollectSubtree(hwnd, subtree);
  // The whole subtree is marked before any message goes out, so nested DestroyWindow calls on its
  // windows are refused.
  for (HWND h : subtree)
    if (WndObject* w = Find(h)) w->destroying = true;

  // Only the root's own bit is cleared; its descendants already fail VisibleChain through it.
  if (keep->style & WS_VISIBLE) {
    keep->style &= ~WS_VISIBLE;
    NotifyDisplay(hwnd);
  }
  WindowGoing(hwnd);

  SendDestroy(hwnd);
  SendNcDestroy(hwnd);

  // Unlinking the root is enough, since every descendant record is erased below.
  Unlink(*keep);
  for (HWND h : subtree) {
    auto w = Ref(h);
    if (!w) continue;
    KillWindowTimers(h);
    DropWindowMessages(h);
    if (w->cls) --w->cls->windows;
    DropOwnDC(*w);
    w->props.clear();
    w->children.clear();
    T().windows.erase(h);
  }
  BumpLayout();
  if (top)
    if (Display* d = GetDisplay()) d->windowChanged(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  return Find(hwnd) ? TRUE : FALSE;
}

HWND GetDesktopWindow() { return Desktop(); }

HWND GetParent(HWND hwnd) {
  WndObject* w = Find(hwnd);
  if (!w || hwnd == Desktop()) return 0;
  // A top-level window answers its owner, a child its parent; the desktop never comes back.
  return IsTopLevel(*w) ? w->owner : w->parent;
}

HWND SetParent(HWND hwnd, HWND newParent) {
  WndObject* w = Find(hwnd);
  if (!w || hwnd == Desktop()) return 0;
  if (newParent == 0) newParent = Desktop();
  // Refuses the window itself and any of its descendants as the new parent, either of which would
  // make a cycle.
  if (!Find(newParent) || InSubtree(hwnd, newParent)) return 0;
  const HWND old = w->parent;
  const HWND oldTop = TopLevelOf(hwnd);
  WindowGoing(hwnd);  // focus and capture do not follow a window to another tree
  Unlink(*w);
  w->parent = newParent;
  // Moving to the desktop clears WS_CHILD; moving under a window does not set it, and the owner is
  // kept either way.
  if (newParent == Desktop()) w->style &= ~WS_CHILD;
  // A reparented window lands at the top of its new siblings, whereas a newly created child starts
  // at the bottom.
  Find(newParent)->children.insert(Find(newParent)->children.begin(), hwnd);
  if (newParent == Desktop()) Restack(hwnd, (w->exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP);
  InvalidateWhole(hwnd, true, true);
  NotifyDisplay(oldTop);
  NotifyDisplay(hwnd);
  return old == Desktop() ? 0 : old;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  // The walk stops at the top-level window, so the desktop is never reported as a parent.
  if (parent == hwnd || !Find(parent) || !Find(hwnd)) return FALSE;
  WndObject* w = Find(hwnd);
  while (w && !IsTopLevel(*w)) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  WndObject* w = Find(hwnd);
  if (!w || hwnd == Desktop()) return 0;
  // GA_PARENT gives the desktop for a top-level window, where GetParent gives the owner.
  if (flags == GA_PARENT) return w->parent;
  if (flags == GA_ROOT) return TopLevelOf(hwnd);
  return 0;
}

std::vector<HWND> GetChildWindows(HWND parent) {
  WndObject* p = Find(parent == 0 ? Desktop() : parent);
  return p ? p->children : std::vector<HWND>{};
}

HWND GetTopWindow(HWND parent) {
  auto kids = GetChildWindows(parent);
  return kids.empty() ? 0 : kids.front();
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  WndObject* w = Find(hwnd);
  if (!w) return 0;
  if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  if (hwnd == Desktop()) return 0;
  const auto& sib = Find(w->parent)->children;
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  if (it == sib.end()) return 0;
  switch (cmd) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    // Siblings are listed top first, so the next entry is the window below.
    case GW_HWNDNEXT: return it + 1 == sib.end() ? 0 : *(it + 1);
    case GW_HWNDPREV: return it == sib.begin() ? 0 : *(it - 1);
    default: return 0;
  }
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  auto keep = Ref(hwnd);
  if (!keep || hwnd == Desktop()) return FALSE;
  const bool was = (keep->style & WS_VISIBLE) != 0;
  // Every command except SW_HIDE shows the window.
  const bool show = cmd != SW_HIDE;
  if (was != show) {
    SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // A window destroyed by its own WM_SHOWWINDOW handler gets its old visibility back as the
    // result, and the steps below are skipped.
    if (!Find(hwnd)) return was;
    if (show) {
      keep->style |= WS_VISIBLE;
      InvalidateWhole(hwnd, true, true);
    } else {
      keep->style &= ~WS_VISIBLE;
      WindowGoing(hwnd);
    }
    NotifyDisplay(hwnd);
  }
  const bool minimise = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE;
  const bool restore = cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWMAXIMIZED;
  // Minimise and restore apply only to top-level windows whose state actually changes; SW_MINIMIZE
  // on a hidden window shows and minimises it in one call.
  if (IsTopLevel(*keep) && (minimise || restore) && minimise != ((keep->style & WS_MINIMIZE) != 0)) {
    if (minimise) {
      keep->style |= WS_MINIMIZE;
      SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
      keep->style &= ~WS_MINIMIZE;
      RECT client{};
      GetClientRect(hwnd, &client);
      SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
      InvalidateWhole(hwnd, true, true);
    }
    if (Find(hwnd)) NotifyDisplay(hwnd);
  }
  const bool activate = cmd == SW_SHOW || cmd == SW_SHOWNORMAL || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED;
  // Only these four commands activate; SW_SHOWNA, SW_SHOWNOACTIVATE and the minimise commands
  // leave activation alone.
  if (show && activate && IsTopLevel(*keep) && !(keep->exStyle & WS_EX_NOACTIVATE)) SetActiveWindow(hwnd);
  // The result is the visibility before the call, not success.
  return was ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  WndObject* w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

namespace {
// Kept as a window property, so it compares without regard to case and goes away with the window's
// properties.
constexpr std::string_view kModalProp = "KvModalState";
}  // namespace

void SetModalState(HWND hwnd, bool modal) {
  if (modal) SetProp(hwnd, kModalProp, 1);
  else RemoveProp(hwnd, kModalProp);
}

bool IsModalWindow(HWND hwnd) { return GetProp(hwnd, kModalProp) != 0; }

BOOL IsWindowVisible(HWND hwnd) { return VisibleChain(hwnd) ? TRUE : FALSE; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto keep = Ref(hwnd);
  if (!keep || hwnd == Desktop()) return FALSE;
  const bool wasDisabled = (keep->style & WS_DISABLED) != 0;
  // Returns early without WM_ENABLE when nothing changes; the result is whether the window was
  // disabled before.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    keep->style &= ~WS_DISABLED;
  } else {
    keep->style |= WS_DISABLED;
    // false: focus and capture leave the subtree, but activation stays.
    WindowGoing(hwnd, false);
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WndObject* w = Find(hwnd);
  // Tests the window's own bit only, so a child of a disabled window still answers TRUE.
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL SetWindowText(HWND hwnd, std::string_view text) {
  WndObject* w = Find(hwnd);
  if (!w) return FALSE;
  w->text = std::string(text);
  if ((w->style & WS_CAPTION) == WS_CAPTION) InvalidateFrame(hwnd);
  NotifyDisplay(hwnd);
  // WM_SETTEXT carries no arguments and comes after the text is stored, so a handler reads the new
  // text back with GetWindowText.
  SendMessage(hwnd, WM_SETTEXT, 0, 0);
  return TRUE;
}

std::string GetWindowText(HWND hwnd) {
  WndObject* w = Find(hwnd);
  return w ? w->text : std::string();
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(GetWindowText(hwnd).size()); }

std::string GetClassName(HWND hwnd) {
  WndObject* w = Find(hwnd);
  return w && w->cls ? w->cls->wc.lpszClassName : std::string();
}

LONG GetWindowLong(HWND hwnd, int index) {
  WndObject* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return w->proc;
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return static_cast<LONG>(w->id);
    case GWL_USERDATA: return w->userData;
    case GWL_HWNDPARENT: return static_cast<LONG>(GetParent(hwnd));
    default: return 0;
  }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  WndObject* w = Find(hwnd);
  if (!w || hwnd == Desktop()) return 0;
  LONG old = 0;
  switch (index) {
    case GWL_WNDPROC:
      old = w->proc;
      w->proc = value;
      return old;
    case GWL_ID:
      old = static_cast<LONG>(w->id);
      w->id = static_cast<UINT>(value);
      return old;
    case GWL_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    case GWL_HWNDPARENT: {
      // Of a top-level window: its owner (0 for none). Never itself or a
      // window it owns, directly or further down.
      if (!IsTopLevel(*w)) return 0;
      // A child given as owner makes its top-level window the owner; an unknown handle or the
      // desktop is refused.
      const HWND owner = value ? TopLevelOf(static_cast<HWND>(value)) : 0;
      if (value && !owner) return 0;
      // Follows the owner chain up from the new owner: if A owns B, making B the owner of A meets
      // A and is refused.
      for (HWND o = owner; o; o = Find(o) ? Find(o)->owner : 0)
        if (o == hwnd) return 0;
      // A refusal and a previous owner of none both return 0.
      old = static_cast<LONG>(w->owner);
      w->owner = owner;
      NotifyDisplay(hwnd);
      return old;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      RECT before;
      GetClientRect(hwnd, &before);
      // The whole word is replaced; the client size measured before lets FrameChanged compare old
      // and new.
      DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
      old = static_cast<LONG>(field);
      field = static_cast<DWORD>(value);
      // Only a change of the topmost bit on a top-level window moves it in the z-order.
      if (index == GWL_EXSTYLE && ((static_cast<DWORD>(old) ^ field) & WS_EX_TOPMOST) && IsTopLevel(*w))
        Restack(hwnd, (field & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST);
      FrameChanged(hwnd, SIZE{before.right, before.bottom});
      return old;
    }
    default:
      return 0;
  }
}

BOOL SetProp(HWND hwnd, std::string_view name, uintptr_t data) {
  WndObject* w = Find(hwnd);
  // Empty names are refused; a name already present in any letter case gets its value replaced and
  // keeps its first spelling.
  if (!w || name.empty()) return FALSE;
  for (auto& p : w->props)
    if (SameName(p.first, name)) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(std::string(name), data);
  return TRUE;
}

uintptr_t GetProp(HWND hwnd, std::string_view name) {
  WndObject* w = Find(hwnd);
  if (!w) return 0;
  for (auto& p : w->props)
    if (SameName(p.first, name)) return p.second;
  return 0;
}

uintptr_t RemoveProp(HWND hwnd, std::string_view name) {
  WndObject* w = Find(hwnd);
  if (!w) return 0;
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (SameName(it->first, name)) {
      const uintptr_t v = it->second;
      w->props.erase(it);
      return v;
    }
  return 0;
}

}  // namespace win
