// Everything a container holds: standard controls and the extenders of user
// controls. A control keeps its rectangle in its container's client pixels
// and shows it in the container's scale units; windowed controls own a window
// whose procedure turns messages into events, windowless ones are drawn and
// fed with the mouse by their container.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/automation/Dispatch.h"
#include "platform/base/WinTypes.h"
#include "platform/forms/Event.h"
#include "platform/forms/Font.h"
#include "platform/forms/InputTarget.h"
#include "platform/forms/WindowHost.h"
#include "platform/pictures/Picture.h"

namespace forms {

using namespace win32;
using automation::Variant;
using PictureRef = std::shared_ptr<pictures::Picture>;

class Container;
class Form;

// Dispatch identifiers of the members every control offers to its host.
inline constexpr automation::DispId kDispExtName = static_cast<automation::DispId>(0x80010000u);
inline constexpr automation::DispId kDispExtVisible = static_cast<automation::DispId>(0x80010007u);
inline constexpr automation::DispId kDispExtLeft = static_cast<automation::DispId>(0x80010100u);
inline constexpr automation::DispId kDispExtTop = static_cast<automation::DispId>(0x80010101u);
inline constexpr automation::DispId kDispExtWidth = static_cast<automation::DispId>(0x80010102u);
inline constexpr automation::DispId kDispExtHeight = static_cast<automation::DispId>(0x80010103u);
inline constexpr automation::DispId kDispExtTag = static_cast<automation::DispId>(0x80010104u);
inline constexpr automation::DispId kDispExtIndex = static_cast<automation::DispId>(0x80010105u);
inline constexpr automation::DispId kDispExtToolTipText = static_cast<automation::DispId>(0x80010106u);
inline constexpr automation::DispId kDispExtDragIcon = static_cast<automation::DispId>(0x80010107u);
inline constexpr automation::DispId kDispExtDragMode = static_cast<automation::DispId>(0x80010108u);
inline constexpr automation::DispId kDispExtEnabled = static_cast<automation::DispId>(0x80010109u);
inline constexpr automation::DispId kDispExtMove = static_cast<automation::DispId>(0x80010200u);
inline constexpr automation::DispId kDispExtZOrder = static_cast<automation::DispId>(0x80010201u);
inline constexpr automation::DispId kDispExtSetFocus = static_cast<automation::DispId>(0x80010202u);
inline constexpr automation::DispId kDispExtDrag = static_cast<automation::DispId>(0x80010203u);

// Mouse buttons and shift keys as the events report them.
inline constexpr int16_t vbLeftButton = 1;
inline constexpr int16_t vbRightButton = 2;
inline constexpr int16_t vbMiddleButton = 4;
inline constexpr int16_t vbShiftMask = 1;
inline constexpr int16_t vbCtrlMask = 2;
inline constexpr int16_t vbAltMask = 4;

// Drag actions and DragOver states.
inline constexpr int16_t vbCancel = 0;
inline constexpr int16_t vbBeginDrag = 1;
inline constexpr int16_t vbEndDrag = 2;
inline constexpr int16_t vbEnter = 0;
inline constexpr int16_t vbLeave = 1;
inline constexpr int16_t vbOver = 2;

class Control : public automation::Dispatch, public InputTarget {
 public:
  ~Control() override;

  // ---- identity ----
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }  // -1 outside a control array
  Container* Parent() const { return parent_; }
  Form* ParentForm() const;
  virtual std::string TypeName() const = 0;

  // ---- geometry in the container's scale units ----
  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;
  void SetLeft(double v) { Move(v); }
  void SetTop(double v);
  void SetWidth(double v);
  void SetHeight(double v);
  void Move(double left, std::optional<double> top = {}, std::optional<double> width = {},
            std::optional<double> height = {});
  const RECT& PixelRect() const { return rect_; }
  void SetPixelRect(const RECT& r);
  // The window was moved without the control (the window system's move
  // loop): the control takes the window's place and keeps its size.
  void WindowMoved();

  // ---- state ----
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  const Variant& Tag() const { return tag_; }
  void SetTag(Variant v) { tag_ = std::move(v); }
  const std::string& ToolTipText() const { return toolTip_; }
  void SetToolTipText(std::string t) { toolTip_ = std::move(t); }
  int16_t MousePointer() const { return mousePointer_; }
  void SetMousePointer(int16_t p) { mousePointer_ = p; }
  const PictureRef& MouseIcon() const { return mouseIcon_; }
  void SetMouseIcon(PictureRef p) { mouseIcon_ = std::move(p); }
  const PictureRef& DragIcon() const { return dragIcon_; }
  void SetDragIcon(PictureRef p) { dragIcon_ = std::move(p); }
  int16_t DragMode() const { return dragMode_; }  // 0 manual, 1 automatic
  void SetDragMode(int16_t m) { dragMode_ = m ? 1 : 0; }
  virtual FontRef GetFont() const { return font_; }
  virtual void SetFont(FontRef f);

  // 0 brings the control to the front of its siblings, 1 sends it to the back.
  void ZOrder(int16_t position = 0);
  bool SetFocus();
  void Drag(int16_t action = vbBeginDrag);
  void Refresh();

  HWND hWnd() const { return hwnd_; }
  virtual bool IsWindowless() const { return false; }
  virtual bool CanGetFocus() const { return !IsWindowless(); }

  // ---- keyboard navigation ----
  // Tab and Shift+Tab visit the tab stops of a form by TabIndex; equal
  // indices keep the order in which the controls were placed.
  int16_t TabIndex() const { return tabIndex_; }
  void SetTabIndex(int16_t i) { tabIndex_ = i; }
  bool TabStop() const { return tabStop_.value_or(DefaultTabStop()); }
  void SetTabStop(bool v) { tabStop_ = v; }
  uint64_t PlacementOrder() const { return placed_; }
  // Keys the control handles itself while it has the focus, ahead of the
  // form's Tab, default and cancel handling.
  virtual bool WantsKey(int vk) const { return false; }
  // Enter or Escape chose the control as its form's default or cancel button.
  virtual void PressFromKeyboard() {}
  // Alt and the letter its caption underlines: buttons press, check boxes
  // and option buttons take the focus and their choice, labels and frames
  // hand the focus to the next stop. False when the control does nothing.
  virtual bool AccessKey();
  // The caption whose "&" marks the access letter; empty for none.
  virtual std::string AccessCaption() const { return {}; }
  // The control draws the dotted focus mark while it has the focus and its
  // form shows keyboard cues.
  virtual bool DrawsFocusMark() const { return false; }
  bool ShowsFocusMark() const;

  // ---- events every control raises ----
  Event<Control& /*Source*/, float /*X*/, float /*Y*/> DragDrop;
  Event<Control& /*Source*/, float /*X*/, float /*Y*/, int16_t /*State*/> DragOver;
  Event<> GotFocus;
  Event<> LostFocus;
  Event<int16_t& /*KeyCode*/, int16_t& /*Shift*/> KeyDown;
  Event<int16_t& /*KeyCode*/, int16_t& /*Shift*/> KeyUp;
  Event<int16_t& /*KeyAscii*/> KeyPress;

  // Late-bound access to the members above.
  const automation::TypeInfo& typeInfo() const override;
  static void AddCommonMembers(automation::TypeInfo& t);

  // ---- framework ----
  // Places the control in a container and creates its window (hidden until
  // the control is visible and so is its container).
  void Site(Container& parent, std::string name, int index = -1);
  // Destroys the window (and everything in it); the object may live on.
  virtual void Unsite();
  static Control* FromHwnd(HWND hwnd);
  // The control that raises events for a window (a user control's
  // constituent windows belong to the user control's own code).
  // Draws a windowless control onto its container.
  virtual void PaintWindowless(HDC dc) {}
  // Copies the design-time settings of another control of the same kind
  // (control arrays load new elements from the first one).
  virtual void CopyDesign(const Control& from);
  // Scale mode in which this control reports mouse positions.
  virtual int16_t MouseScaleMode() const;
  // Called with every window message; decodes it for the typed handlers
  // unless a kind of control takes its messages whole.
  virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The tooltip shown over the control: its own, else its container's.
  std::string EffectiveToolTip() const;

 protected:
  Control();
  virtual const char* WindowClass() const { return "FormsControl"; }
  virtual DWORD WindowStyle() const { return 0; }
  virtual DWORD WindowExStyle() const { return 0; }
  virtual void OnSited() {}
  // Creates the control's window in its container's (user controls bring their own).
  virtual void CreateControlWindow();
  virtual void OnResized() {}
  virtual void OnPaint(HDC dc) {}
  virtual void OnEnabledChanged() {}
  // Whether a control of this kind is a tab stop unless told otherwise.
  virtual bool DefaultTabStop() const { return CanGetFocus(); }
  // Pointer shown for MousePointer 0.
  virtual HCURSOR DefaultCursor() const;
  HWND MouseWindow() const override { return hwnd_; }
  float ToMouseUnits(int px) const override;
  SIZE MouseArea() const override { return SIZE{rect_.width(), rect_.height()}; }
  void TakeFocusOnPress() override;
  bool StartsAutomaticDrag() override;
  void Invalidate();
  // Default handling of a message (after the control's own), without the
  // typed handlers.
  LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The default handling of the typed events: the form's key preview, then
  // the public key, focus and mouse events; the control's pointer.
  LRESULT DefaultKey(HWND hwnd, KeyInput& e) override;
  LRESULT DefaultChar(HWND hwnd, CharInput& e) override;
  LRESULT DefaultFocus(HWND hwnd, FocusInput& e) override;
  LRESULT DefaultCursorQuery(HWND hwnd, CursorQueryInput& e) override;
  void PaintWindow(HWND hwnd) override;
  void WindowSized() override { OnResized(); }
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  HWND hwnd_ = 0;
  Container* parent_ = nullptr;
  FontRef font_;

 private:

  std::string name_;
  int index_ = -1;
  RECT rect_{0, 0, 100, 30};
  bool visible_ = true;
  bool enabled_ = true;
  Variant tag_{std::string()};
  std::string toolTip_;
  int16_t mousePointer_ = 0;
  PictureRef mouseIcon_;
  PictureRef dragIcon_;
  int16_t dragMode_ = 0;
  int16_t tabIndex_ = 0;
  std::optional<bool> tabStop_;
  uint64_t placed_ = 0;
};

using ControlRef = std::shared_ptr<Control>;

}  // namespace forms
