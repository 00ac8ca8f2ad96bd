/*
 * Runs a form's life. Load creates the window from the design settings and runs Design, and Show
 * shows it, possibly inside a modal loop. Unload or the close box asks QueryUnload and Unloading
 * before destroyNow. destroyNow clears hwnd_ and loaded_ at once, so HandleMessage and the modal
 * loop treat the form as gone, while the window and controls are destroyed later when idle.
 * Keyboard code walks the container tree for tab stops and access captions in TabIndex order.
 * DialogKey routes Tab, Enter, Escape and Alt keys before the focused window sees them.
 */
#include "platform/forms/Form.h"

#include <algorithm>
#include <vector>

#include "platform/forms/Menu.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/Scale.h"
#include "platform/forms/Screen.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"
#include "platform/win/WindowState.h"
#include "platform/win/WindowSystem.h"

namespace forms {

namespace {
// Process-wide: DialogKey records keyboard input here and Show reads it.
enum class InputKind { None, Keyboard, Mouse };
InputKind& LastInput() {
  static InputKind kind = InputKind::None;
  return kind;
}
bool LastInputKeyboard() { return LastInput() == InputKind::Keyboard; }
}  // namespace

void NoteInputKind(bool keyboard) { LastInput() = keyboard ? InputKind::Keyboard : InputKind::Mouse; }
void ForgetInputKind() { LastInput() = InputKind::None; }
bool AnyInputYet() { return LastInput() != InputKind::None; }

Form::Form() { surface_.SetFont(Font::Create("MS Sans Serif", 8.25)); }

Form::~Form() { DestroyWithChildren(hwnd_, surface_); }

bool Form::HasTitleBar() const {
  // A borderless form has no title bar; otherwise it needs a caption or a button to put in one.
  return borderStyle_ != vbBSNone && (!caption_.empty() || controlBox_ || minButton_ || maxButton_);
}

void Form::createWindow() {
  DWORD style = win::WS_POPUP | win::WS_CLIPCHILDREN;
  DWORD ex = 0;
  const bool title = HasTitleBar();
  // vbSizable and any unlisted value get a sizing frame.
  switch (borderStyle_) {
    case vbBSNone: break;
    case vbFixedSingle: style |= win::WS_BORDER; break;
    case vbFixedDialog: style |= win::WS_DLGFRAME; ex |= win::WS_EX_DLGMODALFRAME; break;
    case vbFixedToolWindow: style |= win::WS_BORDER; ex |= win::WS_EX_TOOLWINDOW; break;
    case vbSizableToolWindow: style |= win::WS_THICKFRAME; ex |= win::WS_EX_TOOLWINDOW; break;
    default: style |= win::WS_THICKFRAME; break;
  }
  if (title) {
    style |= win::WS_CAPTION;
    if (controlBox_) style |= win::WS_SYSMENU;
  }
  // Leaving the taskbar is done with the tool-window style.
  if (!showInTaskbar_) ex |= win::WS_EX_TOOLWINDOW;
  if (!enabled_) style |= win::WS_DISABLED;
  hwnd_ = CreateHostedWindow("FormsForm", style, ex, designRect_.left, designRect_.top, designRect_.width(),
                             designRect_.height(), 0, this);
  if (hwnd_) {
    win::SetWindowText(hwnd_, caption_);
    surface_.Attach(hwnd_);
  }
}

// When the window cannot be created, loaded_ stays false and neither Design nor Loaded runs.
// Design runs before Loaded, so handlers find the controls.
void Form::Load() {
  if (loaded_) return;
  createWindow();
  if (!hwnd_) return;
  loaded_ = true;
  Design();
  Loaded();
}

void Form::Show(int16_t modal, HWND owner) {
  Load();
  if (!loaded_) return;
  // Error 400 only for a modal Show of a visible form; a modeless Show of a visible form just
  // shows and activates it again.
  if (modal && Visible()) throw automation::Error(400, "Form", "Form already displayed; can't show modally");
  const HWND before = win::GetActiveWindow();
  // A modal box before any input (the first question at start) marks its
  // focus, as after keyboard use.
  if (LastInputKeyboard() || (modal && !AnyInputYet())) cues_ = true;
  // A window manager keeps an owned window above its owner.
  if (owner && !win::IsWindow(owner)) owner = 0;
  // A modal form with no usable owner is owned by the window active before it, if that window is
  // visible and is not the form itself.
  if (!owner && modal && before != hwnd_ && win::IsWindowVisible(before)) owner = before;
  // A modeless form given no owner keeps the owner it already had.
  if (owner || modal) win::SetWindowLong(hwnd_, win::GWL_HWNDPARENT, static_cast<LONG>(owner));
  if (modal) win::SetModalState(hwnd_, true);
  win::ShowWindow(hwnd_, win::SW_SHOW);
  win::SetActiveWindow(hwnd_);
  // A form shown with nothing of it focused starts in its first field.
  if (hwnd_ && win::GetActiveWindow() == hwnd_) {
    const HWND focus = win::GetFocus();
    if (focus != hwnd_ && !win::IsChild(hwnd_, focus) && !restoreFocus()) FocusFirstStop();
  }
  if (!modal) return;

  // Keeps the form alive through the nested loop, even if the program drops its last reference
  // meanwhile.
  auto keep = weak_from_this().lock();
  // Disables each other visible, enabled window from GetChildWindows(0) and remembers only those.
  // Windows that were already disabled stay disabled afterwards.
  std::vector<HWND> disabled;
  for (HWND w : win::GetChildWindows(0))
    if (w != hwnd_ && win::IsWindowVisible(w) && win::IsWindowEnabled(w)) {
      win::EnableWindow(w, FALSE);
      disabled.push_back(w);
    }
  modal_ = true;
  const HWND mine = hwnd_;
  // Ends when the form is unloaded, its window is replaced by a reload, or it is hidden. The loop
  // tests against mine because hwnd_ changes at unload.
  win::RunModalLoop(mine, [this, mine] { return !loaded_ || hwnd_ != mine || !win::IsWindowVisible(mine); });
  modal_ = false;
  // The window may already be destroyed, so only a live one has its modal state reset, and only
  // live remembered windows are enabled again.
  if (win::IsWindow(mine)) win::SetModalState(mine, false);
  for (HWND w : disabled)
    if (win::IsWindow(w)) win::EnableWindow(w, TRUE);
  // The window that was active before the dialog is active again (it was
  // disabled when the dialog went, so nothing took its place).
  const HWND now = win::GetActiveWindow();
  // Reactivates only if nothing else became active meanwhile, that is, no window or still the
  // dialog.
  if (before && before != mine && (!now || now == mine) && win::IsWindowVisible(before) &&
      win::IsWindowEnabled(before))
    win::SetActiveWindow(before);
}

void Form::Hide() {
  // Hiding an unloaded form loads it first, as Show does.
  Load();
  if (hwnd_) win::ShowWindow(hwnd_, win::SW_HIDE);
}

bool Form::Unload() {
  // Unloading a form that is not loaded succeeds without any events.
  if (!loaded_) return true;
  int16_t cancel = 0;
  // A nonzero Cancel from either event stops the unload, and Unloading is skipped when QueryUnload
  // already cancelled.
  QueryUnload(cancel, vbFormCode);
  if (cancel) return false;
  Unloading(cancel);
  if (cancel) return false;
  destroyNow();
  return true;
}

void Form::destroyNow() {
  // Cleared first, so a running modal loop ends and Load can build the form again.
  loaded_ = false;
  cues_ = false;
  const HWND h = hwnd_;
  if (!h) return;
  win::ShowWindow(h, win::SW_HIDE);
  // From here on, messages to the old window get the default handling in HandleMessage.
  hwnd_ = 0;
  surface_.Detach();
  ForgetHandler(h);
  // The controls are taken from the form now but are unsited and destroyed with the window only
  // when idle, after any of their running events has returned. The lambda's copy of keep holds the
  // form until then.
  auto controls = std::make_shared<std::vector<ControlRef>>(TakeControls());
  auto keep = weak_from_this().lock();
  DestroyWhenIdle(WindowTree(h), [controls, h, keep] {
    for (auto& c : *controls) c->Unsite();
    controls->clear();
    win::DestroyWindow(h);
  });
}

void Form::SetCaption(std::string c) {
  caption_ = std::move(c);
  if (hwnd_) win::SetWindowText(hwnd_, caption_);
}

double Form::Left() const {
  // Before the window exists, or after it is gone, the design rectangle answers. Pixels times
  // kTwipsPerPixel give twips.
  RECT r = designRect_;
  if (hwnd_) win::GetWindowRect(hwnd_, &r);
  return r.left * kTwipsPerPixel;
}
double Form::Top() const {
  RECT r = designRect_;
  if (hwnd_) win::GetWindowRect(hwnd_, &r);
  return r.top * kTwipsPerPixel;
}
double Form::Width() const {
  RECT r = designRect_;
  if (hwnd_) win::GetWindowRect(hwnd_, &r);
  return r.width() * kTwipsPerPixel;
}
double Form::Height() const {
  RECT r = designRect_;
  if (hwnd_) win::GetWindowRect(hwnd_, &r);
  return r.height() * kTwipsPerPixel;
}

void Form::Move(double left, std::optional<double> top, std::optional<double> width, std::optional<double> height) {
  // An omitted value is the current one, so SetLeft(v) keeps the top, width and height.
  const int x = ToPixelInt(left, vbTwips);
  const int y = ToPixelInt(top.value_or(Top()), vbTwips);
  const int w = ToPixelInt(width.value_or(Width()), vbTwips);
  const int h = ToPixelInt(height.value_or(Height()), vbTwips);
  // A negative size is an invalid call; a negative position is allowed.
  if (w < 0 || h < 0) throw automation::Error(automation::kErrInvalidCall, "Form");
  // Stored so that a later Load creates the window at this rectangle.
  designRect_ = RECT{x, y, x + w, y + h};
  if (hwnd_) win::MoveWindow(hwnd_, x, y, w, h, TRUE);
}

void Form::CenterOnScreen() {
  // Example: a screen width of 12000 and a form width of 4000 give a left of 4000.
  Move((ScreenWidth() - Width()) / 2, (ScreenHeight() - Height()) / 2);
}

bool Form::Visible() const { return hwnd_ && win::IsWindowVisible(hwnd_); }

void Form::SetEnabled(bool v) {
  enabled_ = v;
  if (hwnd_) win::EnableWindow(hwnd_, v ? TRUE : FALSE);
}

void Form::SetMousePointer(int16_t p) { mousePointer_ = p; }

void Form::ZOrder(int16_t position) {
  if (!hwnd_) return;
  // Position 0 brings the form to the top; any other value sends it to the bottom without
  // activating it.
  if (position == 0) win::BringWindowToTop(hwnd_);
  else win::SetWindowPos(hwnd_, win::HWND_BOTTOM, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
}

void Form::SetFocus() {
  if (hwnd_) win::SetFocus(hwnd_);
}

void Form::PopupMenu(Menu& menu, std::optional<double> x, std::optional<double> y) {
  if (!hwnd_) return;
  POINT p;
  // Both coordinates are needed; if one is missing, the menu shows at the pointer. Given values in
  // scale units become client pixels and then screen coordinates.
  if (x && y) {
    p = POINT{surface_.Px(*x), surface_.Px(*y)};
    win::ClientToScreen(hwnd_, &p);
  } else {
    win::GetCursorPos(&p);
  }
  menu.Popup(hwnd_, p);
}

SIZE Form::MouseArea() const {
  RECT rc{};
  // With no window, the area is 0 by 0.
  if (hwnd_) win::GetClientRect(hwnd_, &rc);
  return SIZE{rc.width(), rc.height()};
}

bool Form::keyToPreview(UINT msg, WPARAM wParam) {
  if (msg == win::WM_KEYDOWN) {
    // A KeyDown handler that sets the key to 0 cancels it, and the true result tells the caller
    // so; KeyAscii 0 does the same for a character.
    int16_t key = static_cast<int16_t>(wParam), shift = CurrentShiftState();
    KeyDown(key, shift);
    return key == 0;
  }
  if (msg == win::WM_CHAR) {
    int16_t ch = static_cast<int16_t>(wParam);
    KeyPress(ch);
    return ch == 0;
  }
  return false;
}

// Without KeyPreview no handler runs and nothing is cancelled.
bool Form::PreviewKey(UINT msg, WPARAM wParam) { return keyPreview_ && keyToPreview(msg, wParam); }

// ---------------------------------------------------------------- keyboard

namespace {

// Visible, and enabled up to the form.
bool Reachable(HWND form, HWND h) {
  if (!h || !win::IsWindow(h) || !win::IsWindowVisible(h)) return false;
  // Every window from h up to the form must be enabled; a window outside the form is unreachable.
  for (HWND w = h; w; w = win::GetParent(w)) {
    if (!win::IsWindowEnabled(w)) return false;
    if (w == form) return true;
  }
  return false;
}

void CollectStops(HWND form, const Container& c, std::vector<Control*>& out) {
  for (const ControlRef& ref : c.Controls()) {
    Control* k = ref.get();
    // A hidden or disabled control is skipped together with everything inside it.
    if (!k || !k->Visible() || !k->Enabled()) continue;
    if (k->TabStop() && k->CanGetFocus() && Reachable(form, k->hWnd())) {
      // Of a group of option buttons only the chosen one is a stop.
      auto* option = dynamic_cast<OptionButton*>(k);
      bool skip = false;
      // An unchosen option is skipped only when some option in the same container is chosen, so in
      // a group with none chosen every option is a stop.
      if (option && !option->Value())
        for (const ControlRef& other : c.Controls())
          if (auto* o = dynamic_cast<OptionButton*>(other.get()); o && o->Value()) skip = true;
      if (!skip) out.push_back(k);
    }
    // Containers are searched whether or not they are stops themselves.
    if (auto* inner = dynamic_cast<const Container*>(k)) CollectStops(form, *inner, out);
  }
}

// Controls with an access letter in their caption, visible and enabled up
// to the form.
void CollectAccessible(HWND form, const Container& c, std::vector<Control*>& out) {
  for (const ControlRef& ref : c.Controls()) {
    Control* k = ref.get();
    if (!k || !k->Visible() || !k->Enabled()) continue;
    // A windowless control is judged by its container's window.
    const HWND h = k->hWnd() ? k->hWnd() : c.ContainerWindow();
    if (!Reachable(form, h)) continue;
    if (!k->AccessCaption().empty()) out.push_back(k);
    if (auto* inner = dynamic_cast<const Container*>(k)) CollectAccessible(form, *inner, out);
  }
}

// The letter after the first single "&" of a caption, upper-cased; 0 for none.
char32_t AccessLetter(const std::string& caption) {
  const std::u32string u = text::ToU32(caption);
  // "&&" is a literal ampersand and is skipped: "Save && E&xit" gives 'X'. A final '&' gives 0.
  for (size_t i = 0; i + 1 < u.size(); ++i) {
    if (u[i] != U'&') continue;
    if (u[i + 1] == U'&') {
      ++i;
      continue;
    }
    const char32_t c = u[i + 1];
    // Only ASCII letters are upper-cased; other characters are returned unchanged.
    return c < 0x80 ? static_cast<char32_t>(text::AsciiUpper(static_cast<char>(c))) : c;
  }
  return 0;
}

}  // namespace

void Form::ShowKeyboardCues() {
  // Once on, cues stay until destroyNow clears them; the focused child is repainted to show its
  // mark.
  if (cues_) return;
  cues_ = true;
  const HWND focus = win::GetFocus();
  if (focus && hwnd_ && win::IsChild(hwnd_, focus)) win::InvalidateRect(focus, nullptr, TRUE);
}

bool Form::AccessKey(int vk) {
  // Only the virtual keys A to Z and 0 to 9 can be access keys.
  if (!hwnd_ || !((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) return false;
  std::vector<Control*> found;
  CollectAccessible(hwnd_, *this, found);
  std::stable_sort(found.begin(), found.end(), [](const Control* a, const Control* b) {
    if (a->TabIndex() != b->TabIndex()) return a->TabIndex() < b->TabIndex();
    return a->PlacementOrder() < b->PlacementOrder();
  });
  // The first control in tab order with the letter wins, so later ones with the same letter never
  // get it.
  for (Control* c : found)
    if (AccessLetter(c->AccessCaption()) == static_cast<char32_t>(vk)) {
      ShowKeyboardCues();
      c->AccessKey();
      return true;
    }
  return false;
}

void Form::SetDefaultButton(std::shared_ptr<Control> button, std::function<void()> press) {
  default_ = KeyButton{button, std::move(press)};
}

void Form::SetCancelButton(std::shared_ptr<Control> button, std::function<void()> press) {
  cancel_ = KeyButton{button, std::move(press)};
}

void Form::SetKeyPress(std::shared_ptr<Control> button, std::function<void()> press) {
  // Drops entries for vanished controls and any earlier entry for this button, so a button has at
  // most one. A null button or press only clears.
  std::erase_if(pressed_, [&](const KeyButton& k) { return k.control.expired() || k.control.lock() == button; });
  if (button && press) pressed_.push_back(KeyButton{button, std::move(press)});
}

Control* Form::DefaultButton() const { return default_.control.lock().get(); }
Control* Form::CancelButton() const { return cancel_.control.lock().get(); }

std::vector<Control*> Form::TabStops() const {
  std::vector<Control*> out;
  if (!hwnd_) return out;
  CollectStops(hwnd_, *this, out);
  std::stable_sort(out.begin(), out.end(), [](const Control* a, const Control* b) {
    if (a->TabIndex() != b->TabIndex()) return a->TabIndex() < b->TabIndex();
    return a->PlacementOrder() < b->PlacementOrder();
  });
  return out;
}

bool Form::TabFocus(bool backwards) {
  const std::vector<Control*> stops = TabStops();
  if (stops.empty()) return false;
  const HWND focus = win::GetFocus();
  const int n = static_cast<int>(stops.size());
  int at = -1;
  // at ends as the last stop whose window is, or contains, the focus.
  for (int i = 0; i < n; ++i)
    if (focus && (stops[i]->hWnd() == focus || win::IsChild(stops[i]->hWnd(), focus))) at = i;
  int next;
  // With no focused stop, Tab goes to the first and Shift+Tab to the last. A single stop that
  // already has the focus gives false. Otherwise the index wraps: with 3 stops and the focus on
  // the first, backwards gives (0 + 2) % 3 = 2.
  if (at < 0) next = backwards ? n - 1 : 0;
  else if (n == 1) return false;
  else next = (at + (backwards ? n - 1 : 1)) % n;
  stops[static_cast<size_t>(next)]->SetFocus();
  return true;
}

bool Form::FocusFirstStop() {
  const std::vector<Control*> stops = TabStops();
  return !stops.empty() && stops.front()->SetFocus();
}

void Form::NoteFocus(HWND hwnd) {
  // The form's own window is never remembered, so the focus comes back to a control.
  if (hwnd && hwnd != hwnd_) lastFocus_ = hwnd;
}

HWND Form::RememberedFocus() const { return lastFocus_; }

bool Form::restoreFocus() {
  // The remembered window must still be a reachable child; the result is true only when the focus
  // really landed there.
  if (!hwnd_ || !lastFocus_ || !win::IsChild(hwnd_, lastFocus_) || !Reachable(hwnd_, lastFocus_)) return false;
  win::SetFocus(lastFocus_);
  return win::GetFocus() == lastFocus_;
}

bool Form::pressKey(const KeyButton& b) {
  auto c = b.control.lock();
  if (!c || !c->Visible() || !c->Enabled()) return false;
  // A hidden, disabled or vanished control is not pressed.
  if (b.press) b.press();
  else c->PressFromKeyboard();
  return true;
}

bool Form::DialogKey(HWND from, UINT msg, WPARAM wParam) {
  // The character a used key produces arrives after its WM_KEYDOWN. eatChar_ swallows Tab, CR or
  // Escape, eatLetter_ swallows the access letter, and both clear at each character, so only the
  // next one is affected.
  if (msg == win::WM_CHAR) {
    const char32_t ch = static_cast<char32_t>(wParam);
    const bool letter = eatLetter_ && ch < 0x80 &&
                        static_cast<char32_t>(text::AsciiUpper(static_cast<char>(ch))) == eatLetter_;
    const bool eat = (eatChar_ && (wParam == '\t' || wParam == '\r' || wParam == 27)) || letter;
    eatChar_ = false;
    eatLetter_ = 0;
    return eat;
  }
  if (msg != win::WM_KEYDOWN) return false;
  eatChar_ = false;
  eatLetter_ = 0;
  // Every key down counts as keyboard input for the next form shown.
  NoteInputKind(true);
  const int vk = static_cast<int>(wParam);
  const int16_t shift = CurrentShiftState();
  switch (vk) {
    case win::VK_TAB: case win::VK_MENU: case win::VK_LEFT: case win::VK_RIGHT: case win::VK_UP: case win::VK_DOWN:
      ShowKeyboardCues();
      break;
    default:
      break;
  }
  // The right Alt key picks a keyboard's third characters ("@", "\\").
  if ((shift & vbAltMask) && !(shift & vbCtrlMask) && win::GetKeyState(win::VK_RMENU) >= 0) {
    // Reached with Alt held, Ctrl not, and right Alt up (a negative GetKeyState means down). An
    // access key may unload the form, so keep holds it and the letter is eaten only if the same
    // window remains.
    const HWND self = hwnd_;
    auto keep = weak_from_this().lock();
    if (AccessKey(vk)) {
      if (hwnd_ == self) eatLetter_ = static_cast<char32_t>(vk);
      return true;
    }
    return false;
  }
  // Other keys, and Alt keys that are not access keys, pass on to the window.
  if (vk != win::VK_TAB && vk != win::VK_RETURN && vk != win::VK_ESCAPE) return false;
  // A control that takes the key itself keeps it.
  if (Control* c = Control::FromHwnd(from); c && c->WantsKey(vk)) return false;
  bool used = false;
  // Tab with Ctrl or Alt is not used.
  if (vk == win::VK_TAB) used = !(shift & (vbCtrlMask | vbAltMask)) && TabFocus((shift & vbShiftMask) != 0);
  else if (vk == win::VK_RETURN) {
    // Enter inside a control given SetKeyPress presses that control instead of the default button;
    // with several matches the last one counts.
    const KeyButton* own = nullptr;
    for (const KeyButton& k : pressed_)
      if (auto c = k.control.lock(); c && c->hWnd() && (c->hWnd() == from || win::IsChild(c->hWnd(), from))) own = &k;
    used = own ? pressKey(*own) : pressKey(default_);
  }
  else used = pressKey(cancel_);
  // Decides whether the character that follows is swallowed.
  eatChar_ = used;
  return used;
}

LRESULT Form::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages during creation, and to a window whose unload is pending, get
  // the default handling.
  if (hwnd != hwnd_) return win::DefWindowProc(hwnd, msg, wParam, lParam);
  return Decode(hwnd, msg, wParam, lParam);
}

// Keys and characters that reach the form's own window: its KeyDown and
// KeyPress, Tab, default and cancel buttons; releases go to the window system.
void Form::OnKey(KeyInput& e) {
  if (e.down) keyToPreview(e.message, e.wParam);
  else e.ignore();
}

void Form::OnChar(CharInput& e) { keyToPreview(e.message, e.wParam); }

void Form::OnFocus(FocusInput& e) {
  // The form passes the focus on to the control that had it last.
  if (e.gained) restoreFocus();
  else e.ignore();
}

LRESULT Form::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == win::WM_ACTIVATE) {
    // Only activation of a loaded form raises Activate; the focus is restored only when it lies
    // outside the form.
    if (win::LOWORD(wParam) != win::WA_INACTIVE && loaded_) {
      const HWND focus = win::GetFocus();
      if (focus != hwnd && !win::IsChild(hwnd, focus)) restoreFocus();
      Activate();
    }
    return 0;
  }
  if (msg == win::WM_CLOSE) {
    // Returns 0 in every case, so the default close handling never destroys the window; destroyNow
    // does that.
    if (!loaded_) return 0;
    int16_t cancel = 0;
    QueryUnload(cancel, vbFormControlMenu);
    if (!cancel) Unloading(cancel);
    if (!cancel) destroyNow();
    return 0;
  }
  return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace forms
