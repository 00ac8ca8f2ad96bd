// User controls: automation objects with a window of their own inside their
// host's container, constituent controls, the drawing verbs, property-bag
// persistence and events raised to the host. The host reaches a user control
// through its Extender, which adds the container's own members.
//
// Life of a placed control: its window is created in the host container
// (hidden), Design builds the constituents, then Initialize, InitProperties
// (a new control) or ReadProperties (a saved one), Resize, and Show once it
// is visible. Hiding it raises Hide; removing it raises Hide (when shown) and
// Terminate, and destroys the window.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Container.h"
#include "platform/forms/DrawSurface.h"
#include "platform/forms/SurfaceWindow.h"
#include "platform/forms/WindowHost.h"

namespace forms {

class Extender;

struct AmbientProperties {
  FontRef Font;
  uint32_t BackColor = vbButtonFace;
  uint32_t ForeColor = vbButtonText;
  bool UserMode = true;
  std::string DisplayName;
};

class UserControl : public automation::Dispatch, public SurfaceWindow {
 public:
  ~UserControl() override;

  Extender* GetExtender() const { return extender_; }
  AmbientProperties Ambient() const;

  // Tells the host that a property changed (a designer marks its form changed).
  void PropertyChanged(std::string_view name);
  const std::vector<std::string>& ChangedProperties() const { return changed_; }

  bool Enabled() const;
  void SetEnabled(bool v);
  double ScaleWidth() const { return surface_.ScaleWidth(); }
  double ScaleHeight() const { return surface_.ScaleHeight(); }
  // The pointer over the control's surface (MousePointer.h); 99 shows
  // MouseIcon. A change shows at once while the mouse is over the surface or
  // captured by it.
  int16_t MousePointer() const { return mousePointer_; }
  void SetMousePointer(int16_t p);
  const PictureRef& MouseIcon() const { return mouseIcon_; }
  void SetMouseIcon(PictureRef p);
  bool IsShown() const { return shown_; }
  // 0 none, 1 a single-line border around the control's surface.
  int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int16_t s);

  // ---- called by the extender ----
  HWND CreateWindowIn(HWND parent, const RECT& r, bool visible);
  void Start(const automation::PropertyBag* bag);
  void Save(automation::PropertyBag& bag) { WriteProperties(bag); }
  void ShowChanged(bool visible);
  void End();
  void SetExtender(Extender* e) { extender_ = e; }

  // ---- Container ----
  Form* OwningForm() const override;
  UserControl* OwningUserControl() const override { return const_cast<UserControl*>(this); }
  std::string InheritedToolTip() const override;

  LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  UserControl();

  // Builds the constituent controls.
  virtual void Design() {}
  virtual void Initialize() {}
  virtual void InitProperties() {}
  virtual void ReadProperties(const automation::PropertyBag& bag) {}
  virtual void WriteProperties(automation::PropertyBag& bag) {}
  virtual void Resize() {}
  virtual void Show() {}
  virtual void Hide() {}
  virtual void Paint() {}
  virtual void Terminate() {}

  SIZE MouseArea() const override;
  void SurfacePainted() override { Paint(); }
  void SurfaceResized() override {
    if (started_) Resize();
  }
  // A list built of constituents scrolls with its vertical scroll bar.
  void OnMouse(MouseInput& e) override;

 private:
  void ShowPointerNow();

  Extender* extender_ = nullptr;
  std::vector<std::string> changed_;
  int16_t borderStyle_ = 0;
  bool shown_ = false;
  bool started_ = false;
};

}  // namespace forms
