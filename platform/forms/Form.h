// Forms: top-level windows with a design of controls. Load creates the
// window and the controls (hidden); Show shows it, modally with a nested
// message loop that ends when the form is hidden or unloaded; Unload asks
// QueryUnload and Unload, then destroys the window and the controls (after
// any event of theirs that is running has returned). A form can be loaded
// again and starts from its design.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Container.h"
#include "platform/forms/SurfaceWindow.h"
#include "platform/forms/DrawSurface.h"
#include "platform/forms/MouseSource.h"
#include "platform/forms/WindowHost.h"

namespace forms {

class Menu;

// BorderStyle of forms.
inline constexpr int16_t vbBSNone = 0;
inline constexpr int16_t vbFixedSingle = 1;
inline constexpr int16_t vbSizable = 2;
inline constexpr int16_t vbFixedDialog = 3;
inline constexpr int16_t vbFixedToolWindow = 4;
inline constexpr int16_t vbSizableToolWindow = 5;

// QueryUnload reasons.
inline constexpr int16_t vbFormControlMenu = 0;
inline constexpr int16_t vbFormCode = 1;

class Form : public SurfaceWindow, public std::enable_shared_from_this<Form> {
 public:
  Form();
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // ---- lifecycle ----
  void Load();  // nothing when loaded
  // modal 1 shows modally and returns when the form is hidden or unloaded.
  // The form is owned by `owner`'s top-level window; a modal one without an
  // owner given is owned by the window active before it.
  void Show(int16_t modal = 0, HWND owner = 0);
  void Hide();
  // False when QueryUnload or Unload cancelled it.
  bool Unload();
  bool IsLoaded() const { return loaded_; }
  bool IsModal() const { return modal_; }

  // ---- design-time settings (take effect at the next Load, like the style) ----
  int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int16_t s) { borderStyle_ = s; }
  bool ControlBox() const { return controlBox_; }
  void SetControlBox(bool v) { controlBox_ = v; }
  void SetMinButton(bool v) { minButton_ = v; }
  void SetMaxButton(bool v) { maxButton_ = v; }
  bool ShowInTaskbar() const { return showInTaskbar_; }
  void SetShowInTaskbar(bool v) { showInTaskbar_ = v; }
  bool HasTitleBar() const;

  // ---- properties ----
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c);
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  // Outer position and size in twips (frame and title bar included).
  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;
  void SetLeft(double v) { Move(v); }
  void SetTop(double v) { Move(Left(), v); }
  void SetWidth(double v) { Move(Left(), Top(), v); }
  void SetHeight(double v) { Move(Left(), Top(), Width(), v); }
  void Move(double left, std::optional<double> top = {}, std::optional<double> width = {},
            std::optional<double> height = {});
  // Inner size in the form's scale units.
  double ScaleWidth() const { return surface_.ScaleWidth(); }
  double ScaleHeight() const { return surface_.ScaleHeight(); }
  int16_t ScaleMode() const { return surface_.ScaleMode(); }
  void SetScaleMode(int16_t m) { surface_.SetScaleMode(m); }
  bool Visible() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  int16_t MousePointer() const { return mousePointer_; }
  void SetMousePointer(int16_t p);
  const PictureRef& MouseIcon() const { return mouseIcon_; }
  void SetMouseIcon(PictureRef p) { mouseIcon_ = std::move(p); }
  const FontRef& GetFont() const { return surface_.Font(); }
  void SetFont(FontRef f) { surface_.SetFont(std::move(f)); }

  // Centres the form on the screen (outer size).
  void CenterOnScreen();
  void ZOrder(int16_t position = 0);
  void Refresh() { surface_.Refresh(); }
  void SetFocus();
  // Shows a pop-up menu at the pointer (or at x, y in scale units) and
  // raises the Click of the chosen item.
  void PopupMenu(Menu& menu, std::optional<double> x = {}, std::optional<double> y = {});

  // ---- keyboard ----
  // Enter presses the default button unless the focused control takes Enter
  // itself; Escape presses the cancel button. `press` replaces the control's
  // own PressFromKeyboard (buttons that are user controls). Null clears.
  void SetDefaultButton(std::shared_ptr<Control> button, std::function<void()> press = {});
  void SetCancelButton(std::shared_ptr<Control> button, std::function<void()> press = {});
  // Enter on this control while the focus is in it presses it, whatever
  // the default button (buttons that are user controls).
  void SetKeyPress(std::shared_ptr<Control> button, std::function<void()> press);
  Control* DefaultButton() const;
  Control* CancelButton() const;
  // The visible, enabled tab stops in tab order (inside frames and picture
  // boxes too; a user control is one stop).
  std::vector<Control*> TabStops() const;
  // Moves the focus to the next (previous) tab stop after the focused
  // window; false when there is no other stop.
  bool TabFocus(bool backwards = false);
  // Focuses the first tab stop; false when there is none.
  bool FocusFirstStop();
  // A key for a window of this form before that window sees it: Tab,
  // Enter and Escape as described above. True when the form used it.
  bool DialogKey(HWND from, UINT msg, WPARAM wParam);
  // The framework tells the form which of its windows got the focus, so
  // that the focus comes back there when the form is active again.
  void NoteFocus(HWND hwnd);
  HWND RememberedFocus() const;
  // Focus marks show once the keyboard moved around the form (Tab, the
  // arrows, Alt), and from the start in a form shown after keyboard input.
  bool KeyboardCues() const { return cues_; }
  void ShowKeyboardCues();
  // Alt with a letter or digit: the first control in tab order whose
  // caption underlines it takes it (Control::AccessKey). True when one did.
  bool AccessKey(int vk);

  // ---- events ----
  Event<> Loaded;
  Event<> Activate;
  Event<int16_t& /*Cancel*/, int16_t /*UnloadMode*/> QueryUnload;
  Event<int16_t& /*Cancel*/> Unloading;
  Event<> Resize;
  Event<> Paint;
  Event<Control& /*Source*/, float, float> DragDrop;
  Event<Control& /*Source*/, float, float, int16_t> DragOver;
  Event<int16_t& /*KeyCode*/, int16_t& /*Shift*/> KeyDown;
  Event<int16_t& /*KeyAscii*/> KeyPress;

  // ---- Container ----
  Form* OwningForm() const override { return const_cast<Form*>(this); }

  LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // With KeyPreview, a key of a control reaches the form first; true when
  // the form's handler cancelled it (set the key to 0).
  bool PreviewKey(UINT msg, WPARAM wParam);

 protected:
  // Builds the controls of the design; runs at every Load.
  virtual void Design() {}

  SIZE MouseArea() const override;
  void SurfacePainted() override { Paint(); }
  void SurfaceResized() override { Resize(); }
  void OnKey(KeyInput& e) override;
  void OnChar(CharInput& e) override;
  void OnFocus(FocusInput& e) override;
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void createWindow();
  void destroyNow();
  bool keyToPreview(UINT msg, WPARAM wParam);

  bool loaded_ = false;
  bool modal_ = false;
  bool enabled_ = true;
  std::string caption_;
  std::string tag_;
  int16_t borderStyle_ = vbSizable;
  bool controlBox_ = true, minButton_ = true, maxButton_ = true, showInTaskbar_ = true;
  bool keyPreview_ = false;
  RECT designRect_{0, 0, 320, 240};  // outer pixels before the window exists
  struct KeyButton {
    std::weak_ptr<Control> control;
    std::function<void()> press;
  };
  KeyButton default_, cancel_;
  std::vector<KeyButton> pressed_;
  HWND lastFocus_ = 0;
  bool eatChar_ = false;  // the character of a key the form used
  char32_t eatLetter_ = 0;  // the character of an access key the form used
  bool cues_ = false;
  bool pressKey(const KeyButton& b);
  bool restoreFocus();
};

using FormRef = std::shared_ptr<Form>;

// Whether the last input that reached a form was the keyboard's (new forms
// then show their focus marks at once) or a mouse button's.
void NoteInputKind(bool keyboard);
// No key or button has reached a form yet (the program has just started).
bool AnyInputYet();
void ForgetInputKind();

// Loads a form of a class (its window and controls), hidden.
template <class T, class... A>
std::shared_ptr<T> LoadForm(A&&... args) {
  auto f = std::make_shared<T>(std::forward<A>(args)...);
  f->Load();
  return f;
}

}  // namespace forms
