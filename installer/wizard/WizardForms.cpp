/*
 * Builds every window of the setup wizard and the helpers that lay them out. Small factory
 * functions place and style labels, buttons and read-only text in twips, and Box shows a modal
 * message box and returns the answer. WizardPage draws the common frame: title band, side picture,
 * separator, the three buttons, a 250 ms timer that keeps the page on top, and a guard that holds
 * the window at its design size. It then calls each page's DesignPage last. The pages read and
 * write the shared SetupState through State(), and each ends through Finish, which stores
 * PageResult before unloading. The long-lived splash, background and wait windows sit in the
 * static Windows returned by Shared().
 */
#include "installer/wizard/WizardForms.h"

#include <algorithm>
#include <cstdio>

#include "controls/services/Mod_Global.h"
#include "installer/setup/SetupState.h"
#include "installer/setup/Startup.h"
#include "installer/setup/SortEntries.h"
#include "installer/setup/TextUtilities.h"
#include "installer/wizard/Licence.h"
#include "platform/forms/Font.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Screen.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/shell/Shortcuts.h"
#include "platform/text/Val.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/WindowPos.h"
#include "platform/win/WindowState.h"
#include "platform/win/Styles.h"

namespace pkstub::wizard {

namespace {

constexpr const char* kCrLf = "\r\n";
// Colours use the 0x00BBGGRR layout of the forms library, so the blue part is the high byte.
constexpr uint32_t kDarkBlue = 0x800000;
constexpr uint32_t kDarkRed = 0x000080;
constexpr uint32_t kWhite = 0xFFFFFF;

forms::FontRef Arial(double size, bool bold = false) { return forms::Font::Create("Arial", size, bold); }

// Adds a named control to the container and moves it to the given rectangle in twips. The shared
// pointer is returned so that the page can keep the control.
template <class T>
std::shared_ptr<T> Place(forms::Container& c, const std::string& name, double l, double t, double w, double h) {
  auto x = c.Add<T>(name);
  x->Move(l, t, w, h);
  return x;
}

// Labels get a transparent background (back style 0), word wrap and 8.25 pt Arial. The colour
// defaults to 0, which is black.
std::shared_ptr<Label> MakeLabel(forms::Container& c, const std::string& name, const std::string& caption, double l,
                            double t, double w, double h, bool bold = false, uint32_t color = 0) {
  auto x = Place<Label>(c, name, l, t, w, h);
  x->SetBackStyle(0);
  x->SetWordWrap(true);
  x->SetFont(Arial(8.25, bold));
  x->SetForeColor(color);
  x->SetCaption(caption);
  return x;
}

// Unlike labels, buttons are bold unless the caller passes false.
std::shared_ptr<CommandButton> Button(forms::Container& c, const std::string& name, const std::string& caption,
                                      double l, double t, double w, double h, bool bold = true) {
  auto b = Place<CommandButton>(c, name, l, t, w, h);
  b->SetFont(Arial(8.25, bold));
  b->SetCaption(caption);
  return b;
}

// A locked multi-line box with a vertical scroll bar and an explicit white background and black
// text, for long texts such as the licence and the notes.
std::shared_ptr<forms::TextBox> ReadOnlyText(forms::Container& c, const std::string& name, double l, double t,
                                             double w, double h) {
  auto x = Place<forms::TextBox>(c, name, l, t, w, h);
  x->SetMultiLine(true);
  x->SetScrollBars(forms::vbVertical);
  x->SetLocked(true);
  x->SetBackColor(kWhite);
  x->SetForeColor(0);
  return x;
}

// Sizes the window so that its inner area is w x h twips (the layout's
// size; the frame and title bar come on top).
void FitInner(forms::Form& f, double w, double h) {
  win32::RECT outer{}, inner{};
  // If either size cannot be read, the window keeps the size it already has.
  if (!win::GetWindowRect(f.hWnd(), &outer) || !win::GetClientRect(f.hWnd(), &inner)) return;
  // The gap between the outer and the client size, in pixels, is the frame and title bar; it is
  // converted to twips and added. For example, a 6 px width gap at 15 twips per pixel adds 90
  // twips to w.
  f.Move(f.Left(), f.Top(), w + (outer.width() - inner.width()) * forms::ScreenTwipsPerPixelX(),
         h + (outer.height() - inner.height()) * forms::ScreenTwipsPerPixelY());
}

// fitInner: w x h is the inner size (else the outer size).
void FixedDialog(forms::Form& f, const std::string& caption, double w, double h, bool fitInner = true) {
  // Move sets the outer size at once. With fitInner, FitInner runs on the form's own Loaded event,
  // when a window handle exists, and grows the window so that w x h becomes the inner size.
  f.SetBorderStyle(forms::vbFixedDialog);
  f.SetControlBox(false);
  f.SetShowInTaskbar(false);
  f.SetCaption(caption);
  f.Move(0, 0, w, h);
  if (fitInner) f.Loaded.connect([&f, w, h] { FitInner(f, w, h); });
}

// snprintf writes the value with a "." and two decimals, and that "." is then swapped for the
// current locale's decimal sign. For example, 1.5 gives "1.50", or "1,50" where the comma is the
// decimal sign.
std::string Formatted(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return text::Replace(buf, ".", std::string(1, text::CurrentNumberLocale().decimal));
}

}  // namespace

// A function-local static, built on first use and kept until the program ends. Its pointers stay
// empty until someone assigns a window.
Windows& Shared() {
  static Windows windows;
  return windows;
}

// ---------------------------------------------------------------- message box

frmBox::frmBox(std::string text, BoxKind kind, std::string title) : text_(std::move(text)), kind_(kind) {
  // The outer size is set without fitting the inner area, because Design sizes the box again from
  // its text.
  FixedDialog(*this, title, 6600, 2400, false);
}

void frmBox::Design() {
  // Rough line count: one, plus each line break, plus one for every 80 characters of wrapped text.
  // For example, 200 characters with 3 breaks give 6 lines, a text height of max(600, 1380) =
  // 1380, a window 2780 tall and buttons at 1780.
  const int lines = 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n')) + static_cast<int>(text_.size() / 80);
  const double height = std::max(600.0, 230.0 * lines);
  Move(0, 0, 6600, height + 1400);
  // The text as it stands: an "&" in a folder name is no access key.
  MakeLabel(*this, "Label1", text_, 240, 240, 6000, height)->SetUseMnemonic(false);
  // A question box has Yes as the default button and No as the cancel button, so Escape answers
  // No. Other boxes use OK for both.
  if (kind_ == kBoxQuestion) {
    Yes = Button(*this, "Yes", "&Ja", 1800, height + 400, 1350, 390);
    No = Button(*this, "No", "&Nein", 3300, height + 400, 1350, 390);
    Yes->Click.connect([this] { Answer(kIdYes); });
    No->Click.connect([this] { Answer(kIdNo); });
    SetDefaultButton(Yes);
    SetCancelButton(No);
  } else {
    Ok = Button(*this, "Ok", "OK", 2550, height + 400, 1350, 390);
    Ok->Click.connect([this] { Answer(kIdOk); });
    SetDefaultButton(Ok);
    SetCancelButton(Ok);
  }
  Loaded.connect([this] { CenterOnScreen(); });
}

// Hide ends the modal Show inside Box, which then reads result_.
void frmBox::Answer(int result) {
  result_ = result;
  Hide();
}

// If the box closes without a button, so that Result() is 0, a question counts as No and any other
// box as OK. The box is unloaded only after its result has been read.
int Box(const std::string& text, BoxKind kind, const std::string& title) {
  auto box = std::make_shared<frmBox>(text, kind, title);
  box->Show(1);
  const int result = box->Result() ? box->Result() : (kind == kBoxQuestion ? kIdNo : kIdOk);
  box->Unload();
  return result;
}

// ---------------------------------------------------------------- page frame

WizardPage::WizardPage(std::string captionEnd, std::string subtitle, double height)
    : captionEnd_(std::move(captionEnd)), subtitle_(std::move(subtitle)), height_(height) {
  // The width is fixed at 8805 twips and the height comes from the caller. The timer is created
  // disabled and started only in the Loaded handler below.
  SetBorderStyle(forms::vbFixedSingle);
  SetMaxButton(false);
  SetFont(Arial(8.25));
  Move(0, 0, 8805, height_);
  Timer1.SetInterval(250);
  Timer1.SetEnabled(false);
}

void WizardPage::Design() {
  // The caption is "ZQB Setup", the version text and the page's own caption end, joined by " - ".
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
  // The buttons run from left to right as Cancel, Back and Next, so Next sits at the right edge.
  Command3 = Button(*this, "Command3", " &Abbrechen", 4680, 5475, 1350, 390);
  Command2 = Button(*this, "Command2", "&Zur\xC3\xBC" "ck", 6045, 5475, 1350, 390);
  Command1 = Button(*this, "Command1", " &Weiter", 7410, 5475, 1350, 390);
  // The clicks call the virtual handlers, so each page overrides only the buttons it needs.
  Command1->Click.connect([this] { Command1_Click(); });
  Command2->Click.connect([this] { Command2_Click(); });
  Command3->Click.connect([this] { Command3_Click(); });
  // Every 250 ms a visible page that is not minimized is raised again. This is why the pages pause
  // Timer1 around modal dialogs, which the page would otherwise cover.
  Timer1.TimerEvent().connect([this] {
    if (hWnd() && Visible() && !win::IsIconic(hWnd())) win::BringWindowToTop(hWnd());
  });
  Resize.connect([this] { KeepDesignSize(); });
  // The page's own controls come first in tab order, then the buttons from
  // right to left, so that the focus starts in the page's content.
  Command1->SetTabIndex(1);
  Command2->SetTabIndex(2);
  Command3->SetTabIndex(3);
  // A page closed in any way other than Finish, such as through the close box, while PageResult is
  // still pending counts as cancelled. Finish stores its result before unloading, so this handler
  // leaves that result alone.
  QueryUnload.connect([](int16_t&, int16_t) {
    if (State().PageResult == kPagePending) State().PageResult = kPageCancel;
  });
  // The timer stops so that it cannot fire for a window that is going away.
  Unloading.connect([this](int16_t&) { Timer1.SetEnabled(false); });
  // FitInner runs first, so the recorded design size is the final outer size that KeepDesignSize
  // restores. Until this handler runs, designWidth_ stays unset and resizes are ignored.
  Loaded.connect([this] {
    FitInner(*this, 8805, height_);
    designWidth_ = Width();
    designHeight_ = Height();
    CenterOnScreen();
    Timer1.SetEnabled(true);
  });
  // DesignPage runs last, so the frame's buttons and timer already exist when a page disables,
  // moves or renames them.
  DesignPage();
}

// Runs on every resize. Minimizing hides the background window, and restoring shows it again and
// raises the page above it. Any other change of size is undone by moving back to the design size.
void WizardPage::KeepDesignSize() {
  if (designWidth_ <= 0 || !hWnd()) return;  // still loading
  // The background window takes part only when the profile has a picture size above 0 and the
  // window exists and is loaded.
  const bool background = State().profile.pictureSize > 0 && Shared().back && Shared().back->IsLoaded();
  if (win::IsIconic(hWnd())) {
    if (background) Shared().back->Hide();
    return;
  }
  if (background && !Shared().back->Visible()) {
    Shared().back->Show();
    win::BringWindowToTop(hWnd());
  }
  if (Width() != designWidth_ || Height() != designHeight_) Move(Left(), Top(), designWidth_, designHeight_);
}

// Returns true once the person confirmed and the page has ended with kPageCancel. On any other
// answer the timer resumes and the page stays.
bool WizardPage::AskCancel() {
  Timer1.SetEnabled(false);
  const int answer = Box(std::string("Sie haben das Setup noch nicht vollst\xC3\xA4ndig abgeschlossen!") + kCrLf +
                             "Sind Sie wirklich sicher, da\xC3\x9F Sie die Installation jetzt abbrechen m\xC3\xB6" "chten?",
                         kBoxQuestion, "Vorzeitiger Abbruch");
  if (answer != kIdYes) {
    Timer1.SetEnabled(true);
    return false;
  }
  Finish(kPageCancel);
  return true;
}

// The result is stored before Unload, so the QueryUnload handler finds it no longer pending and
// keeps it.
void WizardPage::Finish(int32_t result) {
  State().PageResult = result;
  Unload();
}

// ---------------------------------------------------------------- licence and notes

frm01::frm01() : WizardPage("Lizenzvereinbarung", "Lizenzvereinbarung", 5940) {}

// Neither option starts selected, so Next stays disabled until Accept is clicked. Back is disabled
// on this page.
void frm01::DesignPage() {
  Text3 = ReadOnlyText(*this, "Text3", 2160, 975, 6630, 3750);
  std::string licence = LicenceText();
  // The longer forms of the name are replaced before the bare name, because replacing the bare
  // name first would leave their suffixes behind.
  licence = text::Replace(licence, "KEVOR GMBH", "ZQB");
  licence = text::Replace(licence, "KEVOR GmbH", "ZQB");
  licence = text::Replace(licence, "KEVOR", "ZQB");
  Text3->SetText(licence);
  Accept = Place<forms::OptionButton>(*this, "Option1_0", 2175, 4830, 5385, 195);
  Accept->SetCaption("Ich/wir akzeptieren diese Lizenzvereinbarung");
  Decline = Place<forms::OptionButton>(*this, "Option1_1", 2175, 5085, 5385, 195);
  Decline->SetCaption("Ich/wir erkennen diese Lizenzvereinbarung nicht an");
  Accept->Click.connect([this] { Command1->SetEnabled(true); });
  Decline->Click.connect([this] { Command1->SetEnabled(false); });
  Command1->SetEnabled(false);
  Command2->SetEnabled(false);
}

frmComment::frmComment() : WizardPage("Hinweistext", "Wichtige Hinweise zur Installation", 5940) {}

void frmComment::DesignPage() {
  Text3 = ReadOnlyText(*this, "Text3", 2160, 975, 6630, 4275);
  Text3->SetText(State().profile.notes);
}

// ---------------------------------------------------------------- components

frm05::frm05() : WizardPage("Programmauswahl", "Programm-Auswahl") {}

// Each component gets a check box row 255 twips tall inside Holder. listBusy_ is held true while
// the rows are built, so Click events raised by SetValue do not reach RowClick or
// UpdateSpaceNeeded on a half-built list.
void frm05::DesignPage() {
  constexpr double kRow = 255;
  Holder = Place<forms::PictureBox>(*this, "Holder", 2175, 990, 6525, 2550);
  Holder->SetBackColor(kWhite);
  listBusy_ = true;
  SetupProfile& p = State().profile;
  // A negative componentCount counts as 0, and the count never exceeds the vector, so
  // components[i] stays in range.
  const size_t n = std::min<size_t>(std::max(p.componentCount, 0), p.components.size());
  for (size_t i = 0; i < n; ++i) {
    auto row = Holder->Add<CheckBox>("Check1_" + std::to_string(i + 1));
    row->Move(60, static_cast<double>(i) * kRow, 6105, kRow);
    row->SetBackColor(kWhite);
    row->SetCaption(p.components[i].name);
    // Mandatory components are chosen, whatever the archive says.
    if (p.components[i].mandatory == 1) p.components[i].selected = 1;
    // Mandatory rows show the grayed value 2. Their Tag "1" is what RowClick reads to keep them
    // grayed.
    row->SetValue(p.components[i].mandatory == 1 ? 2 : p.components[i].selected);
    row->SetTag(automation::Variant(p.components[i].mandatory == 1 ? "1" : "0"));
    row->Click.connect([this, i] { RowClick(i); });
    // The focused row is highlighted, and its trimmed description is shown in the information
    // frame.
    row->GotFocus.connect([this, i] {
      Rows[i]->SetBackColor(kDarkBlue);
      Rows[i]->SetForeColor(kWhite);
      Description->SetCaption(text::Trim(State().profile.components[i].description));
    });
    row->LostFocus.connect([this, i] {
      Rows[i]->SetBackColor(kWhite);
      Rows[i]->SetForeColor(0);
    });
    Rows.push_back(row);
  }
  VS = Holder->Add<forms::ScrollBar>("VS");
  VS->Move(6210, 0, 255, 2490);
  VS->SetMin(1);
  constexpr size_t kVisible = 10;
  // Ten rows fit in the 2550-twip holder. With n rows the bar runs from 1 to n - 9; for example,
  // 14 rows give a maximum of 5, and value 5 puts row 4 at the top.
  VS->SetMax(static_cast<int16_t>(std::max<size_t>(1, n > kVisible ? n - kVisible + 1 : 1)));
  VS->SetLargeChange(5);
  // The bar shows only when the rows are taller than the holder, that is, with more than 10 rows.
  VS->SetVisible(n * kRow > 2550);
  VS->Change.connect([this] { Scroll(); });
  VS->Scroll.connect([this] { Scroll(); });

  auto info = Place<forms::Frame>(*this, "Frame1_1", 2175, 3585, 6540, 885);
  info->SetCaption("Information:");
  info->SetFont(Arial(8.25, true));
  Description = MakeLabel(*info, "Label2_1", "  ", 120, 240, 6300, 600);
  auto space = Place<forms::Frame>(*this, "Frame1_0", 2175, 4500, 6540, 765);
  space->SetCaption("Ben\xC3\xB6tigter Speicherplatz:");
  space->SetFont(Arial(8.25, true));
  MakeLabel(*space, "Label2_0", "Anwendung:", 120, 240, 1500, 240);
  AppSize = MakeLabel(*space, "Label2_2", "0.00 MB (0.00 KB)", 1700, 240, 4700, 240);
  AppSize->SetAlignment(1);
  MakeLabel(*space, "Label3_0", "System:", 120, 480, 1500, 240);
  SystemSize = MakeLabel(*space, "Label3_1", "0.00 MB (0.00 KB)", 1700, 480, 4700, 240);
  SystemSize->SetAlignment(1);
  listBusy_ = false;

  // Once the page is up, the sizes are computed, the mouse pointer is reset, and a wait box that
  // is still open is unloaded and its shared slot cleared.
  Loaded.connect([this] {
    UpdateSpaceNeeded();
    forms::SetScreenMousePointer(0);
    if (Shared().wait) {
      Shared().wait->Unload();
      Shared().wait.reset();
    }
    win::DoEvents();
  });
}

// Row i sits at (i + 1 - value) × 255 twips, so value 1 puts row 0 at the top, and rows above the
// view get negative tops.
void frm05::Scroll() {
  for (size_t i = 0; i < Rows.size(); ++i)
    Rows[i]->SetTop((static_cast<double>(i) + 1 - VS->Value()) * 255);
}

// A click on a mandatory row only sets the row back to 2. listBusy_ is raised for that so that the
// Click event this raises returns at once. Other rows store their checked state and update the
// sizes.
void frm05::RowClick(size_t i) {
  if (listBusy_) return;
  SetupProfile& p = State().profile;
  if (Rows[i]->Tag().toString() == "1") {
    listBusy_ = true;
    Rows[i]->SetValue(2);
    listBusy_ = false;
    return;
  }
  if (i < p.components.size()) {
    // A nonzero mandatory value keeps the component selected even if the row was unchecked.
    p.components[i].selected = p.components[i].mandatory != 0 ? 1 : static_cast<uint8_t>(Rows[i]->Value() != 0);
  }
  UpdateSpaceNeeded();
}

// Adds up the file sizes of the checked rows, grayed rows included, split into system files
// (dirMacro $WINSYSPATH or $WINPATH) and application files. Each file is keyed by its upper-cased
// macro, subfolder and name, and the entry's index points back into the sizes vector, so the size
// is still found after sorting.
void frm05::UpdateSpaceNeeded() {
  if (listBusy_) return;
  listBusy_ = true;
  std::vector<SortEntry> system, app;
  std::vector<int64_t> systemSize, appSize;
  const SetupProfile& p = State().profile;
  for (size_t c = 0; c < Rows.size(); ++c) {
    if (Rows[c]->Value() <= 0) continue;
    const SetupComponent& comp = p.components[c];
    // Only entries up to fileCount are counted, and never past the end of the files vector.
    for (int32_t f = 1; f <= comp.fileCount && static_cast<size_t>(f) <= comp.files.size(); ++f) {
      const SetupFileEntry& e = comp.files[f - 1];
      const std::string macro = text::UCase(e.dirMacro);
      const std::string key = macro + "\\" + text::UCase(e.subFolder) + "\\" + text::UCase(e.name);
      auto& list = macro == "$WINSYSPATH" || macro == "$WINPATH" ? system : app;
      auto& sizes = macro == "$WINSYSPATH" || macro == "$WINPATH" ? systemSize : appSize;
      list.push_back({key, static_cast<int32_t>(sizes.size())});
      sizes.push_back(e.size);
    }
  }
  auto sum = [](std::vector<SortEntry>& list, const std::vector<int64_t>& sizes) {
    SortEntries(list, 0, static_cast<int64_t>(list.size()) - 1);
    double total = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      // After sorting, equal keys are adjacent, so a file shipped by two chosen components is
      // counted once. For example, the same 100 KB DLL in two components adds 100 KB. DoEvents
      // every 100 entries keeps the window responding.
      if (i > 0 && text::UCase(list[i].key) == text::UCase(list[i - 1].key)) continue;
      total += static_cast<double>(sizes[static_cast<size_t>(list[i].index)]);
      if (i % 100 == 99) win::DoEvents();
    }
    return total;
  };
  // Bytes are shown as MB and KB. For example, 1572864 bytes read "1.50 MB (1536.00 KB)".
  auto show = [](double s) { return Formatted(s / 1024 / 1024) + " MB (" + Formatted(s / 1024) + " KB)"; };
  SystemSize->SetCaption(show(sum(system, systemSize)));
  AppSize->SetCaption(show(sum(app, appSize)));
  listBusy_ = false;
}

// The focus moves to Holder and DoEvents runs so that pending row events settle first. Next is
// accepted only if some selected component has at least one file; otherwise a warning is shown
// with the timer paused.
void frm05::Command1_Click() {
  Holder->SetFocus();
  win::DoEvents();
  for (const auto& c : State().profile.components) {
    if (c.selected && c.fileCount > 0) {
      Finish(kPageNext);
      return;
    }
  }
  Timer1.SetEnabled(false);
  Box("Bitte w\xC3\xA4hlen Sie mindestens 1 aktives Profil f\xC3\xBCr die Installation aus!", kBoxWarning,
      "Keine Komponente gew\xC3\xA4hlt!");
  Timer1.SetEnabled(true);
}

// ---------------------------------------------------------------- target folder and links

frm06::frm06() : WizardPage("Installationsverzeichnis und Verkn\xC3\xBCpfungen", "Installationsverzeichnis und Verkn\xC3\xBCpfungen") {}

void frm06::DesignPage() {
  SetupState& s = State();
  MakeLabel(*this, "Label2", "Verk\xC3\xBCpfungen erstellen", 2520, 1050, 6000, 240, true, kDarkBlue);
  Check1 = Place<CheckBox>(*this, "Check1", 2250, 1335, 6390, 255);
  Check1->SetCaption("Programmgruppe anlegen (Startmen\xC3\xBC):");
  Combo1 = Place<forms::ComboBox>(*this, "Combo1", 2520, 1695, 6180, 330);
  Combo1->SetStyle(forms::vbComboDropdownList);
  Combo1->SetSorted(true);
  Check2 = Place<CheckBox>(*this, "Check2", 2250, 2205, 6390, 255);
  Check2->SetCaption("Desktop-Link anlegen");
  Check3 = Place<CheckBox>(*this, "Check3", 2250, 2520, 6390, 255);
  Check3->SetCaption("Verkn\xC3\xBCpfung in Schnellstart-Leiste");
  Label3 = MakeLabel(*this, "Label3", "Zielverzeichnis festlegen:", 2520, 3615, 6000, 240, true, kDarkBlue);
  Text1 = Place<forms::TextBox>(*this, "Text1", 2520, 3900, 6195, 315);
  Text1->SetLocked(true);
  Text1->SetBackColor(0x8000000F);
  Command4 = Button(*this, "Command4", "\xC3\x84ndern", 7500, 4275, 1215, 345, false);

  // Link kinds that the profile does not offer are disabled and reset to 0 in the state.
  if (s.HasGroupLinks) {
    Check1->SetValue(s.CreateGroupLinks);
    FillCombo();
  } else {
    Check1->SetEnabled(false);
    Combo1->SetEnabled(false);
    Combo1->SetBackColor(0x8000000F);
    s.CreateGroupLinks = 0;
  }
  if (s.HasDesktopLinks) Check2->SetValue(s.CreateDesktopLinks);
  else {
    Check2->SetEnabled(false);
    s.CreateDesktopLinks = 0;
  }
  if (s.HasQuickLaunchLinks) Check3->SetValue(s.CreateQuickLaunchLinks);
  else {
    Check3->SetEnabled(false);
    s.CreateQuickLaunchLinks = 0;
  }
  // dirMode 2 or more hides the folder choice and turns off the folder checks in Command1_Click.
  if (s.profile.dirMode <= 1) Text1->SetText(s.InstallDir);
  if (s.profile.dirMode >= 2) {
    Label3->SetEnabled(false);
    Text1->SetEnabled(false);
    Command4->SetVisible(false);
  }
  // Clicks write 1 for any nonzero value and 0 otherwise.
  Check1->Click.connect([this] { State().CreateGroupLinks = Check1->Value() ? 1 : 0; });
  Check2->Click.connect([this] { State().CreateDesktopLinks = Check2->Value() ? 1 : 0; });
  Check3->Click.connect([this] { State().CreateQuickLaunchLinks = Check3->Value() ? 1 : 0; });
  // The keep-on-top timer is paused while the modal folder dialog is open, and the dialog is
  // unloaded after Show returns.
  Command4->Click.connect([this] {
    Text1->SetFocus();
    win::DoEvents();
    Timer1.SetEnabled(false);
    auto dialog = std::make_shared<frmPath>(*this);
    dialog->Show(1);
    dialog->Unload();
    win::DoEvents();
    Timer1.SetEnabled(true);
  });
}

// Existing menu folders are listed without duplicates, and the default group is added and
// preselected.
void frm06::FillCombo() {
  // The program groups that exist: the folders of the user's menu.
  for (const auto& e : winfs::ListFolder(winfs::ToWindows(winshell::ApplicationsFolder())))
    if (e.folder && Combo1->Items().Find(e.name) < 0) Combo1->AddItem(e.name);
  const std::string group = "ZQB Tarnholm Zelbrix";
  if (Combo1->Items().Find(group) < 0) Combo1->AddItem(group);
  Combo1->SetText(group);
}

namespace {
// A folder name as a message shows it: a long one by its start and its end
// around an ellipsis, so that it stays inside the box.
std::string ShownFolder(const std::string& folder) {
  // A name of up to 80 characters by text::Len is kept as it is. A longer one becomes its first 30
  // and last 40 characters around an ellipsis, so a 100-character folder shows as 71.
  constexpr int64_t kHead = 30, kTail = 40;
  if (text::Len(folder) <= kHead + kTail + 10) return folder;
  return text::Left(folder, kHead) + "\xE2\x80\xA6" + text::Right(folder, kTail);
}
}  // namespace

// A refusal shows a box and leaves the page open through stay. Only a usable, existing folder, or
// dirMode 2 and up, leads on to storing the group and finishing.
void frm06::Command1_Click() {
  SetupState& s = State();
  const std::string shown = ShownFolder(s.InstallDir);
  Timer1.SetEnabled(false);
  const auto stay = [this] {
    Text1->SetFocus();
    win::DoEvents();
    Timer1.SetEnabled(true);
  };
  // When dirMode is 2 or more, an empty string passes the check.
  if (const std::string bad = s.profile.dirMode <= 1 ? UnusableInstallDir(s.InstallDir) : std::string(); !bad.empty()) {
    // A double quote never reaches the program: its command line drops them.
    const std::string why = bad == "'\"'"
                                ? ", das die Befehlszeile des Programms entfernt: das installierte Programm k\xC3\xB6nnte "
                                  "dort keine Projekte \xC3\xB6" "ffnen."
                                : ", mit dem der Desktop die installierten Programme nicht starten kann.";
    Box(std::string("Das von Ihnen angegebene Verzeichnis:") + kCrLf + shown + kCrLf + "(" +
            ShownFolder(winfs::Resolve(s.InstallDir).string()) + ")" + kCrLf + "enth\xC3\xA4lt das Zeichen " + bad +
            why + kCrLf + kCrLf +
            "Bitte w\xC3\xA4hlen Sie ein anderes Verzeichnis.",
        kBoxWarning, "Verzeichnis nicht verwendbar");
    stay();
    return;
  }
  if (s.profile.dirMode <= 1 && !winfs::FolderExists(s.InstallDir)) {
    const int answer = Box(std::string("Das von Ihnen angegebene Verzeichnis:") + kCrLf + shown + kCrLf +
                               "existiert noch nicht!" + kCrLf + kCrLf + "Soll dieses Verzeichnis jetzt angelegt werden?",
                           kBoxQuestion, "Verzeichnis anlegen");
    if (answer != kIdYes) {
      stay();
      return;
    }
    // What is made here goes again when the install does not begin.
    std::vector<std::string> made;
    // Collects the missing levels from the deepest upward, stopping at an existing folder or at a
    // path of 3 characters or less. They are kept in MadeFolders only if the whole tree was
    // created.
    for (std::string f = s.InstallDir; f.size() > 3 && !winfs::FolderExists(f); f = f.substr(0, f.rfind('\\')))
      made.push_back(f);
    kevor::Mod_Global::CreateDirTree(s.InstallDir);
    if (winfs::FolderExists(s.InstallDir)) s.MadeFolders.insert(s.MadeFolders.end(), made.begin(), made.end());
    if (!winfs::FolderExists(s.InstallDir)) {
      Box(std::string("Das von Ihnen angegebene Verzeichnis:") + kCrLf + shown + kCrLf +
              "konnte nicht angelegt werden!" + kCrLf + kCrLf +
              "Bitte \xC3\xBC" "berpr\xC3\xBC" "fen Sie den Syntax des gew\xC3\xBCnschten Verzeichnisnamens und Ihre "
              "Berechtigung, neue Verzeichnisse am angegeben Ort anlegen zu d\xC3\xBCrfen!",
          kBoxWarning, "Anlegen nicht m\xC3\xB6glich");
      stay();
      return;
    }
  }
  // An empty combo box falls back to the default group name.
  s.ProgmanGroup = Combo1->Text().empty() ? "ZQB Tarnholm Zelbrix" : Combo1->Text();
  Finish(kPageNext);
}

// Scans the resolved path and returns the first "%", double quote, backslash or control character,
// quoted for the message. Bytes from 0x80 up pass.
std::string UnusableInstallDir(std::string_view folder) {
  for (unsigned char c : winfs::Resolve(folder).string()) {
    if (c == '%') return "\"%\"";
    if (c == '"') return "'\"'";
    if (c == '\\') return "\"\\\"";
    if (c < 0x20 || c == 0x7F) return "mit dem Code " + std::to_string(c);
  }
  return {};
}

frmPath::frmPath(frm06& page) : page_(page) { FixedDialog(*this, "Zielverzeichnis bestimmen", 6330, 4575); }

void frmPath::Design() {
  MakeLabel(*this, "lblPath", "Installationspfad:", 60, 75, 4000, 240);
  txtPath = Place<forms::TextBox>(*this, "txtPath", 45, 315, 6240, 288);
  // This dialog caps the typed path at 240 characters.
  txtPath->SetMaxLength(240);
  MakeLabel(*this, "lblDrives", "Laufwerk und Verzeichnis:", 45, 705, 4000, 240);
  drvDrives = Place<forms::DriveListBox>(*this, "drvDrives", 30, 930, 4920, 330);
  dirDirs = Place<forms::DirListBox>(*this, "dirDirs", 30, 1305, 4920, 3210);
  cmdCancel = Button(*this, "cmdCancel", "&Abbrechen", 5070, 3705, 1215, 390, false);
  cmdOK = Button(*this, "cmdOK", "&Weiter", 5070, 4125, 1215, 390, false);
  cmdOK->SetEnabled(false);
  cmdOK->SetTabIndex(1);
  cmdCancel->SetTabIndex(2);
  SetDefaultButton(cmdOK);
  SetCancelButton(cmdCancel);
  // OK is enabled only while the trimmed text is not empty.
  txtPath->Change.connect([this] { cmdOK->SetEnabled(!text::Trim(txtPath->Text()).empty()); });
  dirDirs->Change.connect([this] { txtPath->SetText(dirDirs->Path()); });
  // A drive change resets the directory list to that drive's root, built from the first two
  // characters of the drive entry.
  drvDrives->Change.connect([this] { dirDirs->SetPath(AddBackslash(drvDrives->Drive().substr(0, 2))); });
  cmdOK->Click.connect([this] { Ok(); });
  cmdCancel->Click.connect([this] { Hide(); });
  // The drive and directory lists start from the page's current folder. A bare drive gets a
  // backslash, and a missing folder falls back to "C:\". The text is fully selected so that typing
  // replaces it.
  Loaded.connect([this] {
    CenterOnScreen();
    std::string current = page_.Text1->Text();
    if (current.size() >= 2) drvDrives->SetDrive(current.substr(0, 2));
    std::string dir = current.size() < 3 ? current + "\\" : current;
    dirDirs->SetPath(winfs::FolderExists(dir) ? dir : "C:\\");
    txtPath->SetText(current);
    txtPath->SetSelStart(0);
    txtPath->SetSelLength(static_cast<int32_t>(current.size()));
  });
}

// A path of 3 characters or less, a drive root, gets a fixed subfolder appended. The result goes
// both to the state and to the page's text box.
void frmPath::Ok() {
  std::string dir = text::Trim(txtPath->Text());
  if (text::Len(dir) <= 3) dir = AddBackslash(dir) + "KEVOR";
  State().InstallDir = dir;
  page_.Text1->SetText(dir);
  Hide();
}

// ---------------------------------------------------------------- install page

frm07::frm07() : WizardPage("Programm installieren", "Programm installieren") {}

// Next and Back stay disabled. Timer2 fires once, 500 ms after load: it switches itself off before
// starting the install, so the page is drawn first and the install starts only once.
void frm07::DesignPage() {
  MakeLabel(*this, "Label2_1", "Setup-Verlauf:", 2295, 1110, 6000, 255, true)->SetFont(Arial(9, true));
  MakeLabel(*this, "Label3_0", "Derzeitige Aktion:", 2295, 1500, 1350, 240);
  Stage = MakeLabel(*this, "Label4_0",
               "Erstelle Liste der zu installierenden Dateien und pr\xC3\xBC" "fe die Existenz \xC3\xA4lterer "
               "Programminstallationen...", 3675, 1500, 5085, 1100);
  MakeLabel(*this, "Label3_1", "Fortschritt:", 2295, 2670, 1350, 240);
  Item = MakeLabel(*this, "Label4_1", "   ", 3690, 2670, 5085, 1100);
  auto trough = Place<forms::Shape>(*this, "Shape3", 2235, 4935, 6450, 225);
  trough->SetBorderColor(0x808080);
  Status = MakeLabel(*this, "Status", "", 2265, 4935, 6390, 240, false, kDarkBlue);
  Status->SetFont(forms::Font::Create("Fixedsys", 9));
  Command1->SetEnabled(false);
  Command2->SetEnabled(false);
  Timer2.SetInterval(500);
  Timer2.SetEnabled(false);
  Timer2.TimerEvent().connect([this] {
    Timer2.SetEnabled(false);
    BeginInstall();
    InstallFiles(*this);
  });
  // The busy and cancel flags and the status line are reset on each load, before the install timer
  // starts.
  Loaded.connect([this] {
    EngineBusy = false;
    CancelRequested = false;
    Status->SetCaption("");
    Timer2.SetEnabled(true);
  });
}

// These setters let code holding the page update its labels and the Cancel button.
void frm07::SetStage(const std::string& t) { Stage->SetCaption(t); }
void frm07::SetItem(const std::string& t) { Item->SetCaption(t); }
void frm07::SetStatus(const std::string& t) { Status->SetCaption(t); }
void frm07::EnableCancel(bool enabled) { Command3->SetEnabled(enabled); }

// Shows the error dialog modally and returns the index of the chosen option read from its Tag: 0
// or 1 to go on, 2 to abort. A Tag that does not parse gives 0.
int32_t frm07::AskError(const std::string& text) {
  auto dialog = std::make_shared<frmError>();
  dialog->Load();
  dialog->ErrorLabel->SetCaption(text);
  Timer1.SetEnabled(false);
  dialog->Show(1);
  win::DoEvents();
  Timer1.SetEnabled(true);
  const int32_t mode = static_cast<int32_t>(text::Val(dialog->Tag()).value_or(0));
  dialog->Unload();
  return mode;
}

bool frm07::ConfirmAbort() {
  return Box("Sind Sie wirklich sicher, da\xC3\x9F Sie das Setup jetzt an dieser Stelle abbrechen m\xC3\xB6" "chten?",
             kBoxQuestion, "Setup beenden") == kIdYes;
}

// Does nothing when there is no background window or the picture does not load with a handle, so
// the previous picture stays.
void frm07::ShowSlide(const std::string& picturePath) {
  if (!Shared().back) return;
  if (auto picture = pictures::LoadPicture(picturePath); picture && picture->Handle())
    Shared().back->Image1->SetPicture(picture);
}

// All three buttons are disabled before the page unloads. PageResult is not set here.
void frm07::End() {
  Command1->SetEnabled(false);
  Command2->SetEnabled(false);
  Command3->SetEnabled(false);
  Unload();
}

// After a confirmed cancel, CancelRequested is set. The page ends with kPageCancel at once only
// while EngineBusy is false; otherwise it stays open.
void frm07::Command3_Click() {
  Timer1.SetEnabled(false);
  const int answer = Box(std::string("Sie haben das Setup noch nicht vollst\xC3\xA4ndig abgeschlossen!") + kCrLf +
                             "Sind Sie wirklich sicher, da\xC3\x9F Sie die Installation jetzt abbrechen m\xC3\xB6" "chten?",
                         kBoxQuestion, "Vorzeitiger Abbruch");
  Timer1.SetEnabled(true);
  if (answer != kIdYes) return;
  CancelRequested = true;
  if (!EngineBusy) Finish(kPageCancel);
}

// ---------------------------------------------------------------- finish page and error dialog

frm08::frm08() : WizardPage("Installation abschlie\xC3\x9F" "en", "Installation abschlie\xC3\x9F" "en") {}

void frm08::DesignPage() {
  MakeLabel(*this, "Label2_1", "Setup abgeschlossen", 2295, 1110, 6000, 255, true)->SetFont(Arial(9, true));
  MakeLabel(*this, "Label4_0",
       "Die Installation wurde abgeschlossen und kann nun beendet werden. Wir bedanken uns f\xC3\xBCr Ihr Interesse "
       "an unseren Produkten und w\xC3\xBCnscht Ihnen viel Erfog beim Einsatz unserer Software.",
       2295, 1425, 5130, 630);
  // This note shows only when State().NoDesktopLink is set.
  MakeLabel(*this, "Label4_3",
            "Es wurde keine Desktop-Verkn\xC3\xBCpfung angelegt, weil Sie keinen Desktop-Ordner haben. Das Programm "
            "finden Sie im Anwendungsmen\xC3\xBC.",
            2295, 2250, 5130, 630)
      ->SetVisible(State().NoDesktopLink);
  ErrorTitle = MakeLabel(*this, "Label2_0", "Fehler anzeigen", 2280, 3045, 5130, 255, true, kDarkRed);
  ErrorTitle->SetFont(Arial(9, true));
  ErrorText = MakeLabel(*this, "Label4_2",
                   "Im Verlauf der Installation sind Fehler aufgetreten, die die Funktionalit\xC3\xA4t der Software "
                   "einschr\xC3\xA4nken bzw. eine ordnungsgem\xC3\xA4\xC3\x9F" "e Inbetriebnahme u.U. unm\xC3\xB6glich "
                   "machen.",
                   2280, 3300, 5130, 630, false, kDarkRed);
  // Files the person changed since an earlier install stay as they are.
  const auto& kept = State().KeptFiles;
  if (!kept.empty()) {
    std::string list = "Diese Dateien haben Sie seit der letzten Installation ge\xC3\xA4ndert; sie wurden nicht "
                       "ersetzt:";
    constexpr size_t kShown = 4;
    // At most four kept files are listed by ShownFolder, and the rest are counted. For example, 6
    // kept files list 4, followed by "… und 2 weitere".
    for (size_t i = 0; i < kept.size() && i < kShown; ++i) list += std::string(kCrLf) + ShownFolder(kept[i]);
    if (kept.size() > kShown) list += std::string(kCrLf) + "\xE2\x80\xA6 und " + std::to_string(kept.size() - kShown) + " weitere";
    MakeLabel(*this, "Label4_4", list, 2295, 4000, 6450, 1400)->SetUseMnemonic(false);
  }
  // With Back and Cancel hidden, Next is widened at the right edge and renamed to end the setup.
  Command2->SetVisible(false);
  Command3->SetVisible(false);
  Command1->Move(7110, 5475, 1650, 390);
  Command1->SetCaption("&Beenden");
  // The error notice and its caption on Next show only when errors were collected and at least one
  // was recorded.
  const bool errors = State().ErrorMode == kErrorCollect && State().ErrorCount() > 0;
  ErrorTitle->SetVisible(errors);
  ErrorText->SetVisible(errors);
  if (errors) Command1->SetCaption("&Fehler anzeigen");
}

// When the profile's browserOffer is 1, ZoneOffer runs with the keep-on-top timer paused, and the
// page then finishes with kPageNext.
void frm08::Command1_Click() {
  if (State().profile.browserOffer == 1) {
    Timer1.SetEnabled(false);
    ZoneOffer();
    Timer1.SetEnabled(true);
  }
  Finish(kPageNext);
}

frmError::frmError() { FixedDialog(*this, "M\xC3\xB6gliche Installationsprobleme", 7965, 5805); }

void frmError::Design() {
  // Tag "0" matches the preselected first option, so closing without a click reads as option 0.
  // Each option writes its own index into Tag on click.
  SetTag("0");
  auto frame = Place<forms::Shape>(*this, "Shape1", 60, 60, 1560, 1665);
  frame->SetBorderColor(0xC00000);
  MakeLabel(*this, "Label1_0", "Fehler beim Durchf\xC3\xBChren des Setups:", 1785, 75, 6165, 255, true)->SetFont(Arial(9, true));
  MakeLabel(*this, "Label1_1",
       "W\xC3\xA4hrend des Setups ist ein Fehler aufgetreten, der unter Umst\xC3\xA4nden dazu f\xC3\xBChren kann, "
       "da\xC3\x9F das zu installierende Programm bzw. die ausgew\xC3\xA4hlten Komponenten sp\xC3\xA4ter nicht "
       "ordnungsgem\xC3\xA4\xC3\x9F funktionieren k\xC3\xB6nnen:",
       1785, 345, 6165, 660);
  ErrorLabel = MakeLabel(*this, "ErrorLabel", "Fehler:", 1785, 1065, 6150, 1695, true, kDarkRed);
  MakeLabel(*this, "Label3", "Bitte wenden Sie sich bei Problemen und Fragen an die KEVOR Hotline!", 1785, 2790, 6150, 240, true);
  MakeLabel(*this, "Label4",
       std::string("Ihr pers\xC3\xB6nlicher Berater steht Ihnen unter ") + HotlineNumber +
           " zum normalen Telefontarif zur Verf\xC3\xBCgung!",
       1785, 3000, 6150, 480, true);
  MakeLabel(*this, "Label2", "Wie m\xC3\xB6" "chten Sie nun weiter vorgehen?", 1830, 3660, 6000, 240, true, kDarkBlue);
  // The first two options share the same first line. The labels placed just under them, at 4215
  // and 4725, complete each choice.
  const char* first = "Ich m\xC3\xB6" "chte diesen Fehler ignorieren und die Installation fortsetzen. Das";
  const char* captions[3] = {first, first, "Ich m\xC3\xB6" "chte die Installation jetzt abbrechen"};
  const double tops[3] = {3975, 4485, 5025};
  for (int i = 0; i < 3; ++i) {
    Option1[i] = Place<forms::OptionButton>(*this, "Option1_" + std::to_string(i), 1800, tops[i], 6100, 240);
    Option1[i]->SetCaption(captions[i]);
    Option1[i]->Click.connect([this, i] { SetTag(std::to_string(i)); });
  }
  Option1[0]->SetValue(true);
  MakeLabel(*this, "Label1_3", "Programm soll mich weiterhin detailliert \xC3\xBC" "ber Installationsprobleme informieren.",
       2050, 4215, 5900, 240);
  MakeLabel(*this, "Label1_4", "Weitere Probleme werden erst nach Abschlu\xC3\x9F des Setups angezeigt.", 2050, 4725, 5900, 240);
  Command1 = Button(*this, "Command1", " &Weiter", 6720, 5325, 1215, 390);
  // Next only hides the dialog, and AskError reads the Tag once the modal Show returns.
  Command1->Click.connect([this] { Hide(); });
  SetDefaultButton(Command1);
  Text1 = ReadOnlyText(*this, "Text1", 30, 45, 7890, 5220);
  Text1->SetVisible(false);
  // The focus starts on the default button; the choices and the list follow.
  for (int i = 0; i < 3; ++i) Option1[i]->SetTabIndex(static_cast<int16_t>(1 + i));
  Text1->SetTabIndex(4);
  Loaded.connect([this] { CenterOnScreen(); });
}

// ---------------------------------------------------------------- notice, splash, background, wait box

frmIntro::frmIntro() {
  // begin stays false unless Begin is clicked, so closing the notice in any other way reads as
  // "later".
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
  Later->Click.connect([this] {
    begin = false;
    Hide();
  });
  Begin->Click.connect([this] {
    begin = true;
    Hide();
  });
  Later->SetTabIndex(1);  // the focus starts on the default button
  SetDefaultButton(Begin);
  Loaded.connect([this] { CenterOnScreen(); });
}

// The splash has no caption. On load it moves to the lower right of the screen, 120 twips from the
// right edge and 450 from the bottom.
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
  Loaded.connect([this] { Move(forms::ScreenWidth() - Width() - 120, forms::ScreenHeight() - Height() - 450); });
}

// A borderless, screen-sized window: a black shape behind a stretched image, which ShowSlide
// replaces during the install.
frmBack::frmBack() {
  SetBorderStyle(forms::vbBSNone);
  SetShowInTaskbar(false);
}

void frmBack::Design() {
  auto black = Place<forms::Shape>(*this, "Black", 0, 0, forms::ScreenWidth(), forms::ScreenHeight());
  black->SetBackStyle(1);
  black->SetBackColor(0);
  Image1 = Place<forms::Image>(*this, "Image1", 0, 0, forms::ScreenWidth(), forms::ScreenHeight());
  Image1->SetStretch(true);
  Loaded.connect([this] { Move(0, 0, forms::ScreenWidth(), forms::ScreenHeight()); });
  // Each resize stretches the image to the client area again.
  Resize.connect([this] { Image1->Move(0, 0, ScaleWidth(), ScaleHeight()); });
}

// The wait box is made topmost without taking the focus on load and loses topmost on unload.
// frm05's Loaded handler unloads it and clears Shared().wait.
frmState::frmState() { FixedDialog(*this, "Bitte etwas Geduld", 4185, 1230); }

void frmState::Design() {
  auto icon = Place<forms::Shape>(*this, "Image1", 120, 120, 480, 480);
  icon->SetBackStyle(1);
  icon->SetBackColor(kDarkBlue);
  Label2 = MakeLabel(*this, "Label2", "Aktion wird ausgef\xC3\xBChrt...", 720, 120, 3300, 700);
  Loaded.connect([this] {
    CenterOnScreen();
    win::SetWindowPos(hWnd(), win::HWND_TOPMOST, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE);
  });
  Unloading.connect([this](int16_t&) {
    win::SetWindowPos(hWnd(), win::HWND_NOTOPMOST, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE);
  });
}

}  // namespace pkstub::wizard
