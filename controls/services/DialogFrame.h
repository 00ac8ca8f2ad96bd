// The frame the library's modal dialogs share: a fixed dialog without the
// platform's title bar, an own caption bar (Picture1) with the title (Label2)
// and a close button (Beenden), moving the window when the caption bar or
// the title is dragged, and centring on the screen. The buttons are hover
// buttons of the button library, placed from stored-form settings and
// reached late-bound, as their hosts do.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/automation/PropertyBag.h"
#include "platform/automation/Settings.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"

namespace kevor {

// The dialogs carry on past a failing statement: one step that fails does
// not stop the ones after it.
using automation::CarryOn;

class DialogFrame {
 public:
  // The form's stored design: fixed dialog border, no system menu, no
  // minimise or maximise button, no title text, not in the task bar, pixel
  // scale, Arial 8.25, Tag "0", the background and the outer size in twips.
  static void SetupForm(forms::Form& form, uint32_t backColor, double widthTwips, double heightTwips);

  // Builds the caption bar, the title and the close button on a loaded form.
  // `closeLeftTwips` places the close button; `draggable` lets the caption
  // bar and the title move the window.
  void Build(forms::Form& form, double closeLeftTwips, bool draggable);

  // Moves the window as if its title bar were dragged, from the pointer's
  // position; returns when the move ends.
  void DragWindow();

  // Centres the form on the screen, in twips.
  static void Centre(forms::Form& form);

  std::shared_ptr<forms::PictureBox> Picture1;
  std::shared_ptr<forms::Label> Label2;
  forms::ExtenderRef Beenden;

 private:
  forms::Form* form_ = nullptr;
  // The form's parts outlive the frame, a member of the form.
  forms::Connections links_;
};

// ---- hover buttons of the button library ----

// Settings of a stored form for a hover button (keys in lower case, as
// hosts store them).
struct HoverButtonDesign {
  std::string caption;
  int32_t edgeColor = 0;
  std::optional<int32_t> backColor;
  std::optional<int32_t> disabledEdgeColor;
  int16_t textMode = 1;
  automation::PropertyBag Bag() const;
};

// Makes the hover-button class available: the button library is loaded
// from beside this library (or from the library search path) when its class
// is not registered yet, and stays loaded. False when it cannot be found.
bool LoadButtonLibrary();

// Places a hover button on a container at a rectangle in the container's
// units, hidden when `visible` is false; null when it cannot be created.
forms::ExtenderRef PlaceHoverButton(forms::Container& host, const std::string& name, double left, double top,
                                    double width, double height, const automation::PropertyBag& stored,
                                    bool visible = true);
// Sets the caption late-bound, by the control's dispatch identifier.
void SetHoverCaption(const forms::ExtenderRef& button, const std::string& caption);
// Runs `onClick` for each Click event of the button.
void OnHoverClick(const forms::ExtenderRef& button, std::function<void()> onClick);

// ---- pictures of the frame and the message box, drawn by code ----
namespace DialogPictures {
forms::PictureRef CaptionBar();
forms::PictureRef CloseSymbol();
forms::PictureRef ClosePointer();  // a cursor picture with its hot spot
// The icons of the message box: 16 stop, 36 question, 48 warning, 64 information.
forms::PictureRef Icon(int style);
}  // namespace DialogPictures

}  // namespace kevor
