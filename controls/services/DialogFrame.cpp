/*
 * Builds the shared dialog frame on a form and places late-bound hover buttons from the button
 * library. SetupForm gives a form its design, and Build then adds the caption bar, the title and
 * the close button and routes dragging to DragWindow. Every hover button goes through
 * PlaceHoverButton, which loads the library when needed, creates the control from the class
 * registry and sites it. SetHoverCaption and OnHoverClick then reach the button only through its
 * dispatch identifiers and events.
 */
#include "controls/services/DialogFrame.h"

#include <dlfcn.h>

#include <filesystem>

#include "buttons/HooverButton.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Scale.h"
#include "platform/forms/Screen.h"
#include "platform/win/WindowSystem.h"

namespace kevor {

using namespace win32;

// Searches first beside the library holding this function, found by dladdr on its own address, and
// then by bare file name on the loader's search path. Each registry check after a dlopen relies on
// loading having registered the class. A class that is already registered returns at once.
bool LoadButtonLibrary() {
  auto& registry = automation::ClassRegistry::instance();
  if (registry.has(btns::kHooverButtonClsid)) return true;
  const char* file = "libkv_btns.so";
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&LoadButtonLibrary), &self) && self.dli_fname) {
    const auto beside = std::filesystem::path(self.dli_fname).parent_path() / file;
    if (std::filesystem::exists(beside)) dlopen(beside.c_str(), RTLD_NOW | RTLD_GLOBAL);
  }
  if (!registry.has(btns::kHooverButtonClsid)) dlopen(file, RTLD_NOW | RTLD_GLOBAL);
  return registry.has(btns::kHooverButtonClsid);
}

namespace {

// Dividing a twip measure by this gives pixels, as Build does for the caption bar and the close
// button.
constexpr double kTwips = forms::kTwipsPerPixel;
constexpr uint32_t kTitleColor = 0x800000;

// The close symbol's grey background matches the back colour set here.
automation::PropertyBag CloseButtonDesign() {
  automation::PropertyBag bag;
  bag.WriteProperty("backcolor", automation::Variant(int32_t(0xE0E0E0)));
  bag.WriteProperty("mousepointer", automation::Variant(int16_t(forms::vbCustom)));
  bag.WriteProperty("mouseicon", automation::Variant(automation::ObjectRef(DialogPictures::ClosePointer())));
  bag.WriteProperty("edgecolor", automation::Variant(int32_t(0)));
  bag.WriteProperty("textmode", automation::Variant(int16_t(1)));
  bag.WriteProperty("pictureup", automation::Variant(automation::ObjectRef(DialogPictures::CloseSymbol())));
  return bag;
}

}  // namespace

void DialogFrame::SetupForm(forms::Form& form, uint32_t backColor, double widthTwips, double heightTwips) {
  form.SetBorderStyle(forms::vbFixedDialog);
  form.SetControlBox(false);
  form.SetMinButton(false);
  form.SetMaxButton(false);
  form.SetCaption("");
  form.SetShowInTaskbar(false);
  // Later measures on the form are in pixels, which Build relies on when it sizes the caption bar
  // to ScaleWidth.
  form.SetScaleMode(forms::vbPixels);
  form.SetFont(forms::Font::Create("Arial", 8.25));
  form.Surface().SetBackColor(backColor);
  form.SetTag("0");
  form.Move(0, 0, widthTwips, heightTwips);
}

void DialogFrame::Build(forms::Form& form, double closeLeftTwips, bool draggable) {
  form_ = &form;
  Picture1 = form.Add<forms::PictureBox>("Picture1");
  Picture1->SetBorderStyle(0);
  Picture1->SetScaleMode(forms::vbPixels);
  Picture1->SetAlign(forms::vbAlignTop);
  Picture1->Move(0, 0, form.ScaleWidth(), 375 / kTwips);
  Picture1->SetPicture(DialogPictures::CaptionBar());

  Label2 = Picture1->Add<forms::Label>("Label2");
  Label2->Move(90 / kTwips, 75 / kTwips);
  Label2->SetBackStyle(0);
  auto bold = forms::Font::Create("Arial", 8.25, true);
  Label2->SetFont(bold);
  Label2->SetForeColor(kTitleColor);
  Label2->SetAutoSize(true);

  // Picture1 uses pixel scale, so PlaceHoverButton, reading its scale mode, takes these converted
  // values as pixels. Beenden is null when the library cannot be loaded, hence the check.
  Beenden = PlaceHoverButton(*Picture1, "Beenden", closeLeftTwips / kTwips, 15 / kTwips, 315 / kTwips, 315 / kTwips,
                             CloseButtonDesign());
  if (Beenden) {
    Beenden->SetToolTipText("Programm beenden");
    // The title's close symbol is for the mouse; Escape does its work.
    Beenden->SetTabStop(false);
  }

  if (draggable) {
    auto drag = [this](int16_t&, int16_t&, float&, float&) { DragWindow(); };
    Picture1->MouseDown.connect(links_, drag);
    Label2->MouseDown.connect(links_, drag);
  }
}

void DialogFrame::DragWindow() {
  // ReleaseCapture drops the mouse capture taken by the press, and the caption-area button-down
  // message starts the window system's own move loop. SendMessage returns only when that loop
  // ends, so the pointer is reset and the form raised afterwards.
  if (!form_ || !form_->hWnd()) return;
  CarryOn([&] { form_->SetMousePointer(forms::vbSizePointer); });
  POINT p{};
  win::GetCursorPos(&p);
  win::ReleaseCapture();
  win::SendMessage(form_->hWnd(), win::WM_NCLBUTTONDOWN, static_cast<WPARAM>(win::HTCAPTION), MAKELPARAM(p.x, p.y));
  CarryOn([&] { form_->SetMousePointer(forms::vbDefault); });
  CarryOn([&] { form_->ZOrder(0); });
}

void DialogFrame::Centre(forms::Form& form) {
  CarryOn([&] { form.Move((forms::ScreenWidth() - form.Width()) / 2, (forms::ScreenHeight() - form.Height()) / 2); });
}

// ---------------------------------------------------------------- buttons

automation::PropertyBag HoverButtonDesign::Bag() const {
  automation::PropertyBag bag;
  // Edge colour and text mode are always written; the other three only when set.
  if (!caption.empty()) bag.WriteProperty("caption", automation::Variant(caption));
  if (backColor) bag.WriteProperty("backcolor", automation::Variant(*backColor));
  bag.WriteProperty("edgecolor", automation::Variant(edgeColor));
  if (disabledEdgeColor) bag.WriteProperty("disablededgecolor", automation::Variant(*disabledEdgeColor));
  bag.WriteProperty("textmode", automation::Variant(textMode));
  return bag;
}

forms::ExtenderRef PlaceHoverButton(forms::Container& host, const std::string& name, double left, double top,
                                    double width, double height, const automation::PropertyBag& stored,
                                    bool visible) {
  if (!LoadButtonLibrary()) return nullptr;
  auto uc = std::dynamic_pointer_cast<forms::UserControl>(
      automation::ClassRegistry::instance().create(btns::kHooverButtonClsid));
  if (!uc) return nullptr;
  auto ext = std::make_shared<forms::Extender>(std::move(uc), &stored);
  // Hidden before it is sited, so that the control is never shown (and
  // hidden again) before its host shows it.
  if (!visible) ext->SetVisible(false);
  const int16_t mode = host.ContainerScaleMode();
  // Each edge is converted in the host's units: in a pixel host, left 6 and width 21 give x 6 and
  // a right edge of 27.
  const int x = forms::ToPixelInt(left, mode), y = forms::ToPixelInt(top, mode);
  ext->SetPixelRect(RECT{x, y, x + forms::ToPixelInt(width, mode), y + forms::ToPixelInt(height, mode)});
  return host.Add(ext, name);
}

void SetHoverCaption(const forms::ExtenderRef& button, const std::string& caption) {
  if (button) CarryOn([&] { button->putId(btns::dispid::Caption, automation::Variant(caption)); });
}

void OnHoverClick(const forms::ExtenderRef& button, std::function<void()> onClick) {
  // A button without an object gets no handler; the handler ignores every event but Click.
  if (!button || !button->Object()) return;
  button->Object()->advise([onClick = std::move(onClick)](int event, std::vector<automation::Variant>&) {
    if (event == btns::evClick) CarryOn(onClick);
  });
}

}  // namespace kevor
