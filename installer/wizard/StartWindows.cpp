/*
 * Defines the windows of the setup's start and the windows that outlive single pages. Shared()
 * keeps the background, splash and please-wait windows in one function-local static; the wizard
 * fills it and CloseSharedWindows empties it. frmIntro is the notice before the install, whose two
 * buttons set begin and hide it. frm00 is the splash, placed at the lower right of the screen.
 * frmBack covers the whole screen with a stretched picture over black, and frmState is the
 * please-wait box kept above other windows while it is loaded.
 */
#include "installer/wizard/StartWindows.h"

#include "installer/setup/SetupState.h"
#include "installer/setup/Startup.h"
#include "installer/wizard/FormKit.h"
#include "platform/forms/Screen.h"
#include "platform/forms/Shape.h"
#include "platform/win/Styles.h"
#include "platform/win/WindowPos.h"

namespace pkstub::wizard {

Windows& Shared() {
  static Windows windows;
  return windows;
}

frmIntro::frmIntro() {
  FixedDialog(*this, "SETUP \xE2\x80\xA2 Wichtiger Hinweis vor der Installation", 8715, 5595);
  SetShowInTaskbar(true);  // the setup's first window: the person finds it in the task bar
}

void frmIntro::Design() {
  auto frame = Place<forms::Shape>(*this, "Shape1", 120, 120, 1500, 1605);
  frame->SetBorderColor(0xC00000);
  frame->SetBackStyle(1);
  frame->SetBackColor(kDarkBlue);
  MakeLabel(*this, "Label1_0", "Bitte beachten Sie vor dem Beginn des Setups:", 1800, 120, 6700, 255, true, kDarkBlue)
      ->SetFont(Arial(9, true));
  MakeLabel(*this, "Label1_2", "Schlie\xC3\x9F" "en aller offenen Programme", 1800, 480, 6700, 240, true);
  MakeLabel(*this, "Label1_1",
       "Schlie\xC3\x9F" "en Sie vor dem Start der Installation zun\xC3\xA4" "chst bitte alle offenen Programme! Dieses "
       "Installationsprogramm wird bei Bedarf gemeinsam genutzte Programm- oder Systemkomponenten ersetzen, sofern "
       "diese aktueller sind. Sollten Sie w\xC3\xA4hrend der Installation einen Hinweis auf gesperrte Dateien "
       "erhalten, so liegt die Ursache in noch aktiven Programmen!",
       1800, 720, 6700, 1000);
  MakeLabel(*this, "Label1_4", "Virenschutzprogramme", 1800, 1800, 6700, 240, true);
  MakeLabel(*this, "Label1_3",
       "Der Inhalt der Original-CD wurde durch uns auf Viren \xC3\xBC" "berpr\xC3\xBC" "ft. Deaktivieren Sie deshalb "
       "aktive Anti-Virenprogramme, falls die Installationsgeschwindigkeit stark eingeschr\xC3\xA4nkt wird oder "
       "Fehler beim Eintragen in die Systemregistrierung angezeigt werden.",
       1800, 2040, 6700, 1000);
  MakeLabel(*this, "Label1_7",
       std::string("Der Installations-Assistent wird Sie \xC3\xBC" "ber alle eventuellen Probleme detailliert "
                   "informieren und Abhilfe anbieten. Bitte wenden Sie sich bei Fragen an unsere Hotline:  ") +
           HotlineNumber,
       1800, 3150, 6700, 800, true, kDarkBlue);
  Later = Button(*this, "Command1", "Die Installation sp\xC3\xA4ter ausf\xC3\xBChren", 1800, 4500, 3200, 420, false);
  Begin = Button(*this, "Command2", "Die Installation beginnen", 5200, 4500, 3200, 420);
  // Hiding rather than unloading ends the modal Show and leaves begin readable;
  // FormsStartupUi::Intro reads it and then unloads the form.
  Later->Click.connectForSourceLife([this] {
    begin = false;
    Hide();
  });
  Begin->Click.connectForSourceLife([this] {
    begin = true;
    Hide();
  });
  Later->SetTabIndex(1);  // the focus starts on the default button
  SetDefaultButton(Begin);
  Loaded.connectForSourceLife([this] { CenterOnScreen(); });
}

frm00::frm00() { FixedDialog(*this, "", 4950, 1350); }

void frm00::Design() {
  auto icon = Place<forms::Shape>(*this, "Image1", 120, 120, 480, 480);
  icon->SetBackStyle(1);
  icon->SetBackColor(kDarkBlue);
  MakeLabel(*this, "Label1", "SETUP VORBEREITEN", 720, 90, 4000, 255, true, kDarkBlue)->SetFont(Arial(9, true));
  MakeLabel(*this, "Label2",
       "Bitte haben Sie etwas Geduld, der Setupmanager wird jetzt das Setup vorbereiten und die ben\xC3\xB6tigten "
       "Informationen kopieren...",
       720, 360, 4100, 800);
  // On a screen 19200 wide, the 4950-wide splash is placed at x = 19200 - 4950 - 120 = 14130, and
  // its bottom edge sits 450 above the screen's bottom.
  Loaded.connectForSourceLife([this] { Move(forms::ScreenWidth() - Width() - 120, forms::ScreenHeight() - Height() - 450); });
}

frmBack::frmBack() {
  SetBorderStyle(forms::vbBSNone);
  SetShowInTaskbar(false);
}

void frmBack::Design() {
  // The black shape shows wherever the picture leaves room, and fills the whole screen when
  // ShowBackground loaded no picture.
  auto black = Place<forms::Shape>(*this, "Black", 0, 0, forms::ScreenWidth(), forms::ScreenHeight());
  black->SetBackStyle(1);
  black->SetBackColor(0);
  Image1 = Place<forms::Image>(*this, "Image1", 0, 0, forms::ScreenWidth(), forms::ScreenHeight());
  Image1->SetStretch(true);
  Loaded.connectForSourceLife([this] { Move(0, 0, forms::ScreenWidth(), forms::ScreenHeight()); });
  // Keeps the stretched image filling the client area whenever the window changes size.
  Resize.connectForSourceLife([this] { Image1->Move(0, 0, ScaleWidth(), ScaleHeight()); });
}

frmState::frmState() { FixedDialog(*this, "Bitte etwas Geduld", 4185, 1230); }

void frmState::Design() {
  auto icon = Place<forms::Shape>(*this, "Image1", 120, 120, 480, 480);
  icon->SetBackStyle(1);
  icon->SetBackColor(kDarkBlue);
  Label2 = MakeLabel(*this, "Label2", "Aktion wird ausgef\xC3\xBChrt...", 720, 120, 3300, 700);
  // The box is made topmost on load without taking the focus and is put back to normal stacking in
  // Unloading, so it stays in front of the page RunWizardPage shows after it.
  Loaded.connectForSourceLife([this] {
    CenterOnScreen();
    win::SetWindowPos(hWnd(), win::HWND_TOPMOST, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE);
  });
  Unloading.connectForSourceLife([this](int16_t&) {
    win::SetWindowPos(hWnd(), win::HWND_NOTOPMOST, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE);
  });
}

}  // namespace pkstub::wizard
