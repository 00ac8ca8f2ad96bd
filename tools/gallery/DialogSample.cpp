// The library's modal dialogs and the common dialogs: a hover button opens
// each one, a language button switches their texts, and the line below
// shows what the last dialog answered.
#include <memory>
#include <string>
#include <vector>

#include "buttons/HooverButton.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/Mod_Global_Boxes.h"
#include "controls/widgets/APIDialog.h"
#include "controls/widgets/frmDevice.h"
#include "controls/widgets/frmSize.h"
#include "platform/automation/PropertyBag.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"
#include "tools/gallery/Gallery.h"

namespace gallery {

namespace {

using automation::Variant;

// The result line window; 0 until CreateLaunchers creates it, and until then Show does nothing.
HWND g_result = 0;

// Keeps every button alive for the life of the program, together with its click callback;
// ToggleLanguage reads the last one.
std::vector<std::shared_ptr<btns::HooverButton>>& Buttons() {
  static std::vector<std::shared_ptr<btns::HooverButton>> buttons;
  return buttons;
}

void Show(const std::string& text) {
  if (!g_result) return;
  win::SetWindowText(g_result, text);
  win::InvalidateRect(g_result, nullptr, TRUE);
}

// Strings are shown in quotes; any other value is shown as its toString text, marked as a number.
std::string Describe(const Variant& v) {
  if (v.isEmpty()) return "(empty)";
  if (v.isString()) return "\"" + v.toString() + "\"";
  return v.toString() + " (number)";
}

// LanguageCode 1 selects the English texts; any other value selects the German ones.
bool English() { return kevor::Mod_Global::LanguageCode == 1; }

// Shows whatever ShowMessageBox returns, formatted by Describe.
void AskQuestion() {
  Show("Answer: " + Describe(kevor::Mod_Global::ShowMessageBox(
                        English() ? "Save the changed project?" : "Das geänderte Projekt speichern?", 36, "")));
}

void ShowNote() {
  Show("Answer: " + Describe(kevor::Mod_Global::ShowMessageBox(
                        English() ? "The object could not be loaded." : "Das Objekt konnte nicht geladen werden.", 48,
                        "")));
}

// The default answer is "90"; the returned text is shown even when it is empty.
void AskText() {
  const std::string t = kevor::Mod_Global::ShowInputBox(English() ? "Angle in degrees:" : "Winkel in Grad:", "", "90", 0);
  Show("Input: \"" + t + "\"");
}

// All five fields are set to 100.0 before showing. After Show(1) and DoEvents, the first three
// fields are reported only when the form's Tag is "1". The form is unloaded either way.
void EditSize() {
  auto f = std::make_shared<kevor::frmSize>();
  f->Load();
  for (auto* t : {&f->Text1, &f->Text2, &f->Text3, &f->Text4, &f->Text5}) (*t)->SetText("100.0");
  f->Show(1);
  win::DoEvents();
  Show(f->Tag() == "1" ? "Size: " + f->Text1->Text() + " x " + f->Text2->Text() + " x " + f->Text3->Text()
                       : std::string("Size unchanged"));
  f->Unload();
}

// After the dialog returns, a set first option reads as hardware.
void ChooseDevice() {
  auto f = std::make_shared<kevor::frmDevice>();
  f->Load();
  f->Show(1);
  win::DoEvents();
  Show(f->Option1[0]->Value() ? "Device: hardware" : "Device: software");
  f->Unload();
}

// The filter alternates description and pattern, separated by '|'; one dialog setup serves both
// open and save.
void ChooseFile(bool save) {
  kevor::APIDialog d;
  d.SetFilter("ZQB 3D Extended Meshobject (ZUV)|*.ZUV|BMP Windows Bitmap|*.BMP");
  d.SetFlags(3086);
  const bool ok = save ? d.ShowSave() : d.ShowOpen();
  Show(ok ? "File: " + d.FileName() : std::string("Cancelled"));
}

void ChooseColour() {
  kevor::APIDialog d;
  const bool ok = d.ShowColor();
  char buf[32];
  // The colour is formatted on every path, but shown only when ShowColor returned true.
  std::snprintf(buf, sizeof buf, "Colour: &H%06X", d.Color());
  Show(ok ? std::string(buf) : std::string("Cancelled"));
}

// Declared ahead because kLaunchers names it before its definition.
void ToggleLanguage();

struct Launcher {
  const char* caption;
  void (*run)();
};

// The launchers are laid out five per row in this order; ToggleLanguage relies on the language
// entry being last.
const Launcher kLaunchers[] = {
    {"Frage", AskQuestion},       {"Hinweis", ShowNote},    {"Eingabe", AskText},
    {"Größe", EditSize},          {"3D-Gerät", ChooseDevice}, {"Öffnen", [] { ChooseFile(false); }},
    {"Speichern", [] { ChooseFile(true); }}, {"Farbe", ChooseColour}, {"Deutsch", ToggleLanguage},
};

// Flips LanguageCode between 0 and 1; the caption then names the language now active.
void ToggleLanguage() {
  kevor::Mod_Global::LanguageCode = English() ? 0 : 1;
  if (!Buttons().empty()) Buttons().back()->SetCaption(English() ? "English" : "Deutsch");
}

// Handles only WM_PAINT itself. The font is created and deleted on each paint, and an empty window
// text shows a prompt instead.
LRESULT ResultProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != win::WM_PAINT) return win::DefWindowProc(h, m, w, l);
  win::PAINTSTRUCT ps;
  const HDC dc = win::BeginPaint(h, &ps);
  RECT r;
  win::GetClientRect(h, &r);
  gdi::FillRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
  const HFONT font = gdi::CreateFont(gdi::FontHeightFromPoints(8.25), 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                                     "Arial");
  const HGDIOBJ old = gdi::SelectObject(dc, font);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  const std::string t = win::GetWindowText(h);
  gdi::DrawText(dc, t.empty() ? "Click a button to open its dialog" : t, &r,
                gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(font);
  win::EndPaint(h, &ps);
  return 0;
}

// Buttons sit on a grid with 84-pixel columns and 31-pixel rows. i grows only when a button is
// created, so a failed one leaves no gap. The window class is registered only on the first call,
// and the result line sits 70 pixels down, below both rows.
void CreateLaunchers(HWND parent, const RECT& area) {
  int i = 0;
  for (const auto& l : kLaunchers) {
    const int x = area.left + 6 + (i % 5) * 84, y = area.top + 6 + (i / 5) * 31;
    automation::PropertyBag bag;  // as the dialogs' own buttons are stored
    bag.WriteProperty("caption", Variant(l.caption));
    bag.WriteProperty("backcolor", Variant(int32_t(0xE0E0E0)));
    bag.WriteProperty("edgecolor", Variant(int32_t(0)));
    bag.WriteProperty("textmode", Variant(int16_t(1)));
    auto b = std::make_shared<btns::HooverButton>();
    if (!b->CreateWindowIn(parent, RECT{x, y, x + 78, y + 25}, true)) continue;
    b->Start(&bag);
    auto run = l.run;
    // The callback holds its own copy of the function pointer and reacts only to click events.
    b->advise([run](int event, std::vector<Variant>&) {
      if (event == btns::evClick) run();
    });
    Buttons().push_back(b);
    ++i;
  }
  win::WNDCLASS wc;
  if (!win::GetClassInfo("GalleryDialogResult", &wc)) {
    wc.lpszClassName = "GalleryDialogResult";
    wc.lpfnWndProc = ResultProc;
    wc.hCursor = win::LoadCursor(0, win::IDC_ARROW);
    win::RegisterClass(wc);
  }
  g_result = win::CreateWindowEx(0, "GalleryDialogResult", "", win::WS_CHILD | win::WS_VISIBLE, area.left + 6,
                                 area.top + 70, area.right - area.left - 12, 20, parent);
}

// Registers this page at 428 x 96, with CreateLaunchers filling it.
const GalleryRegistration kDialogs{Sample{"Dialogs", 428, 96, CreateLaunchers, kPageButtons}};

}  // namespace

}  // namespace gallery
