// What holds controls: forms, picture boxes, frames and user controls. It
// creates its children's windows inside its own, draws its windowless
// children over its background, hands them the mouse, and keeps option
// buttons in groups.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/forms/Control.h"
#include "platform/forms/DrawSurface.h"
#include "platform/forms/Font.h"

namespace forms {

class UserControl;

class Container {
 public:
  virtual ~Container();

  virtual HWND ContainerWindow() const = 0;
  virtual int16_t ContainerScaleMode() const = 0;
  // The font new children take (the container's own).
  virtual FontRef ContainerFont() const = 0;
  virtual Form* OwningForm() const = 0;
  // The user control whose constituents these are, if any.
  virtual UserControl* OwningUserControl() const { return nullptr; }
  // A control of this container, as the code of its host sees it.
  virtual Container* OuterContainer() const { return nullptr; }
  // The tooltip of the container itself, shown over children without one.
  virtual std::string InheritedToolTip() const { return {}; }

  // Places a control (its window is created in this container).
  template <class T>
  std::shared_ptr<T> Add(std::shared_ptr<T> control, std::string name, int index = -1) {
    addControl(control, std::move(name), index);
    return control;
  }
  template <class T, class... A>
  std::shared_ptr<T> Add(std::string name, A&&... args) {
    return Add(std::make_shared<T>(std::forward<A>(args)...), std::move(name));
  }
  // Takes a control out and destroys its window, after any event of it
  // that is running has returned.
  void Remove(Control& control);

  const std::vector<ControlRef>& Controls() const { return controls_; }
  Control* FindControl(std::string_view name, int index = -1) const;

  // Windowless children: drawn in order (later ones on top) and hit front first.
  void PaintWindowless(HDC dc);
  Control* WindowlessAt(POINT client) const;
  // Mouse messages of the container's own window, routed to a windowless
  // child when one is under the pointer (or holds the mouse). Returns true
  // when a child took the message.
  bool RouteToWindowless(const MouseInput& e);

  // Keeps one option button per container selected.
  void OptionSelected(Control& chosen);
  // Lays the aligned picture boxes along the client area's edges, in the
  // order they were added: each spans what the ones before it left free.
  // Runs whenever the client area or an aligned child changes size.
  void AlignControls();

  // Destroys every child window and forgets the children (the form's unload).
  std::vector<ControlRef> TakeControls();
  void MoveToBack(Control& c);
  void MoveToFront(Control& c);

 protected:
  // A WM_PAINT of a container's own window: its surface, then Paint when
  // there is no persistent image, then the windowless children.
  void PaintContainer(HWND hwnd, DrawSurface& surface, const std::function<void()>& paintEvent);
  // Destroys the container's window and every child window at once.
  void DestroyWithChildren(HWND& hwnd, DrawSurface& surface);

 private:
  void addControl(const ControlRef& c, std::string name, int index);
  std::vector<ControlRef> controls_;
  Control* mouseOwner_ = nullptr;
  bool aligning_ = false;
};

}  // namespace forms
