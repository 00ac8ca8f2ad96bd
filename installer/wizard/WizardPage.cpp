/*
 * Builds the frame that every wizard page shares: the constructor fixes the border, the font and
 * the size, and sets up a 250 ms timer that is still off. Design lays out the header band, the
 * side panel, the separators and the three buttons, wires their clicks to the virtual handlers,
 * and then calls DesignPage for the subclass's own controls. A page reports how it ended through
 * State().PageResult. Next and back call Finish, cancel asks first, and closing the window any
 * other way turns a result that is still pending into cancel. Once loaded, the page records its
 * size, centres itself and starts the timer.
 */
#include "installer/wizard/WizardPage.h"

#include "installer/setup/SetupState.h"
#include "installer/setup/Startup.h"
#include "common/setup_archive/TextUtilities.h"
#include "installer/wizard/FormKit.h"
#include "installer/wizard/MessageBox.h"
#include "installer/wizard/StartWindows.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/Shape.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "platform/win/WindowState.h"

namespace pkstub::wizard {

WizardPage::WizardPage(std::string captionEnd, std::string subtitle, double height)
    : captionEnd_(std::move(captionEnd)), subtitle_(std::move(subtitle)), height_(height) {
  SetBorderStyle(forms::vbFixedSingle);
  SetMaxButton(false);
  SetFont(Arial(8.25));
  Move(0, 0, 8805, height_);
  Timer1.SetInterval(250);
  // The timer stays off until Loaded, so the page is not raised before it has been fitted and
  // centred.
  Timer1.SetEnabled(false);
}

void WizardPage::Design() {
  SetCaption("ZQB Setup " + VersionText() + " - " + captionEnd_);
  auto band = Place<forms::Shape>(*this, "Shape1", 0, 0, 8805, 930);
  band->SetBackStyle(1);
  band->SetBackColor(kWhite);
  band->SetBorderColor(kWhite);
  Title = MakeLabel(*this, "Label1_0", State().profile.title, 240, 150, 7000, 300, true, kDarkBlue);
  Title->SetFont(Arial(9.75, true));
  Subtitle = MakeLabel(*this, "Label1_9", subtitle_, 240, 450, 7000, 255, true);
  Image1 = Place<forms::Image>(*this, "Image1", 0, 930, 2100, 4350);
  auto side = Place<forms::Shape>(*this, "Side", 0, 930, 2100, 4350);
  side->SetBackStyle(1);
  side->SetBackColor(kDarkBlue);
  auto line1 = Add<forms::LineControl>("Line1");
  line1->SetPoints(0, 5340, 8805, 5340);
  line1->SetBorderColor(0x80000010);
  auto line2 = Add<forms::LineControl>("Line2");
  line2->SetPoints(0, 5355, 8805, 5355);
  line2->SetBorderColor(0x80000014);
  Command3 = Button(*this, "Command3", " &Abbrechen", 4680, 5475, 1350, 390);
  Command2 = Button(*this, "Command2", "&Zur\xC3\xBC" "ck", 6045, 5475, 1350, 390);
  Command1 = Button(*this, "Command1", " &Weiter", 7410, 5475, 1350, 390);
  Command1->Click.connectForSourceLife([this] { Command1_Click(); });
  Command2->Click.connectForSourceLife([this] { Command2_Click(); });
  Command3->Click.connectForSourceLife([this] { Command3_Click(); });
  // Keeps the page above the background; never above a dialog it shows: a
  // modal dialog disables the page, and a page raised over it would take
  // the dialog's clicks (its keys still reach it).
  Timer1.TimerEvent().connectForSourceLife([this] {
    if (hWnd() && Visible() && win::IsWindowEnabled(hWnd()) && !win::IsIconic(hWnd()))
      win::BringWindowToTop(hWnd());
  });
  Resize.connectForSourceLife([this] { KeepDesignSize(); });
  // The page's own controls come first in tab order, then the buttons from
  // right to left, so that the focus starts in the page's content.
  Command1->SetTabIndex(1);
  Command2->SetTabIndex(2);
  Command3->SetTabIndex(3);
  // Closing the window from its close box leaves PageResult pending, so it becomes cancel here; a
  // result already set by Finish before Unload is kept.
  QueryUnload.connectForSourceLife([](int16_t&, int16_t) {
    if (State().PageResult == kPagePending) State().PageResult = kPageCancel;
  });
  // Stops the raising timer so it no longer fires for a page that is going away.
  Unloading.connectForSourceLife([this](int16_t&) { Timer1.SetEnabled(false); });
  Loaded.connectForSourceLife([this] {
    FitInner(*this, 8805, height_);
    // designWidth_ is set only here, so Resize events that arrive during loading find it still 0
    // and are ignored by KeepDesignSize.
    designWidth_ = Width();
    designHeight_ = Height();
    CenterOnScreen();
    Timer1.SetEnabled(true);
  });
  DesignPage();
}

void WizardPage::KeepDesignSize() {
  if (designWidth_ <= 0 || !hWnd()) return;  // still loading
  // The background counts only when the profile has a picture size above 0 and the shared
  // background window exists and is loaded.
  const bool background = State().profile.pictureSize > 0 && Shared().back && Shared().back->IsLoaded();
  if (win::IsIconic(hWnd())) {
    if (background) Shared().back->Hide();
    return;
  }
  if (background && !Shared().back->Visible()) {
    Shared().back->Show();
    // Showing the background can put it above the page, so the page is raised again right after.
    win::BringWindowToTop(hWnd());
  }
  // Any other size change is undone by moving back to the size recorded at load, keeping the
  // current position.
  if (Width() != designWidth_ || Height() != designHeight_) Move(Left(), Top(), designWidth_, designHeight_);
}

bool WizardPage::AskCancel() {
  Timer1.SetEnabled(false);
  const int answer = Box(std::string("Sie haben das Setup noch nicht vollst\xC3\xA4ndig abgeschlossen!") + kCrLf +
                             "Sind Sie wirklich sicher, da\xC3\x9F Sie die Installation jetzt abbrechen m\xC3\xB6" "chten?",
                         kBoxQuestion, "Vorzeitiger Abbruch");
  if (answer != kIdYes) {
    // The timer resumes only when the user declines; on yes, Unloading stops it anyway.
    Timer1.SetEnabled(true);
    return false;
  }
  // The result is set before Unload, so the QueryUnload handler sees it is no longer pending and
  // leaves it as cancel.
  Finish(kPageCancel);
  return true;
}

void WizardPage::Finish(int32_t result) {
  State().PageResult = result;
  Unload();
}

}  // namespace pkstub::wizard
