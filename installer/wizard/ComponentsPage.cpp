/*
 * Builds the components page and keeps the space figures in step with the check boxes. DesignPage
 * makes one check box row per component inside Holder, a scroll bar when there are more than ten
 * rows, and the information and space frames. Row clicks write the choice back to
 * State().profile.components and recount the space. listBusy_ is shared by the build, RowClick and
 * UpdateSpaceNeeded, and makes clicks and recounts that come while it is set return at once.
 * Command1_Click lets the wizard go on only when a chosen component has files.
 */
#include "installer/wizard/ComponentsPage.h"

#include <algorithm>

#include "installer/setup/SetupState.h"
#include "common/setup_archive/SortEntries.h"
#include "installer/wizard/FormKit.h"
#include "installer/wizard/MessageBox.h"
#include "installer/wizard/StartWindows.h"
#include "platform/forms/Frame.h"
#include "platform/forms/MousePointer.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"

namespace pkstub::wizard {

frm05::frm05() : WizardPage("Programmauswahl", "Programm-Auswahl") {}

void frm05::DesignPage() {
  constexpr double kRow = 255;
  Holder = Place<forms::PictureBox>(*this, "Holder", 2175, 990, 6525, 2550);
  Holder->SetBackColor(kWhite);
  // Set while the rows are built and given their values, so any Click they raise is ignored and no
  // recount runs on a half-built list.
  listBusy_ = true;
  SetupProfile& p = State().profile;
  // The row count is componentCount clamped to 0 and to the number of components actually read, so
  // a negative or too large count can't index past the vector.
  const size_t n = std::min<size_t>(std::max(p.componentCount, 0), p.components.size());
  for (size_t i = 0; i < n; ++i) {
    auto row = Holder->Add<CheckBox>("Check1_" + std::to_string(i + 1));
    row->Move(60, static_cast<double>(i) * kRow, 6105, kRow);
    row->SetBackColor(kWhite);
    row->SetCaption(p.components[i].name);
    // Mandatory components are chosen, whatever the archive says.
    if (p.components[i].mandatory == 1) p.components[i].selected = 1;
    // Mandatory rows show value 2 and carry the tag "1", which RowClick checks to keep them set
    // whatever the person clicks.
    row->SetValue(p.components[i].mandatory == 1 ? 2 : p.components[i].selected);
    row->SetTag(automation::Variant(p.components[i].mandatory == 1 ? "1" : "0"));
    // The handlers capture the index rather than the row; Rows[i] exists by the time they run,
    // because the row is pushed right after they are connected.
    row->Click.connectForSourceLife([this, i] { RowClick(i); });
    row->GotFocus.connectForSourceLife([this, i] {
      Rows[i]->SetBackColor(kDarkBlue);
      Rows[i]->SetForeColor(kWhite);
      Description->SetCaption(text::Trim(State().profile.components[i].description));
    });
    row->LostFocus.connectForSourceLife([this, i] {
      Rows[i]->SetBackColor(kWhite);
      Rows[i]->SetForeColor(0);
    });
    Rows.push_back(row);
  }
  VS = Holder->Add<forms::ScrollBar>("VS");
  VS->Move(6210, 0, 255, 2490);
  VS->SetMin(1);
  constexpr size_t kVisible = 10;
  // With n rows and 10 visible, the scroll range runs from 1 to n - 9. For example, 14 rows give a
  // maximum of 5, and at 5 rows 4 to 13 are shown. Ten rows or fewer give a maximum of 1.
  VS->SetMax(static_cast<int16_t>(std::max<size_t>(1, n > kVisible ? n - kVisible + 1 : 1)));
  VS->SetLargeChange(5);
  // 2550 twips is the holder's height, so the bar appears only from the eleventh row on.
  VS->SetVisible(n * kRow > 2550);
  VS->Change.connectForSourceLife([this] { Scroll(); });
  VS->Scroll.connectForSourceLife([this] { Scroll(); });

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

  // The sizes are counted only once the page has loaded; the pointer is reset and the shared wait
  // window is closed then, since the page is ready.
  Loaded.connectForSourceLife([this] {
    UpdateSpaceNeeded();
    forms::SetScreenMousePointer(0);
    if (Shared().wait) {
      Shared().wait->Unload();
      Shared().wait.reset();
    }
    win::DoEvents();
  });
}

void frm05::Scroll() {
  // A scroll value v puts row v - 1 at the top. For example, v = 3 moves row 0 to -510 and row 2
  // to 0.
  for (size_t i = 0; i < Rows.size(); ++i)
    Rows[i]->SetTop((static_cast<double>(i) + 1 - VS->Value()) * 255);
}

void frm05::RowClick(size_t i) {
  if (listBusy_) return;
  SetupProfile& p = State().profile;
  // A mandatory row is set back to 2 with listBusy_ raised, so the row's own Click during that
  // change returns at once and the choice in the profile is left as it is.
  if (Rows[i]->Tag().toString() == "1") {
    listBusy_ = true;
    Rows[i]->SetValue(2);
    listBusy_ = false;
    return;
  }
  if (i < p.components.size()) {
    p.components[i].selected = p.components[i].mandatory != 0 ? 1 : static_cast<uint8_t>(Rows[i]->Value() != 0);
  }
  UpdateSpaceNeeded();
}

void frm05::UpdateSpaceNeeded() {
  if (listBusy_) return;
  listBusy_ = true;
  std::vector<SortEntry> system, app;
  std::vector<int64_t> systemSize, appSize;
  const SetupProfile& p = State().profile;
  // Each row with a value above 0 counts, grey mandatory rows (value 2) included. At most
  // min(fileCount, files.size()) files are read per component.
  for (size_t c = 0; c < Rows.size(); ++c) {
    if (Rows[c]->Value() <= 0) continue;
    const SetupComponent& comp = p.components[c];
    for (int32_t f = 1; f <= comp.fileCount && static_cast<size_t>(f) <= comp.files.size(); ++f) {
      const SetupFileEntry& e = comp.files[f - 1];
      const std::string macro = text::UCase(e.dirMacro);
      const std::string key = macro + "\\" + text::UCase(e.subFolder) + "\\" + text::UCase(e.name);
      // Files bound for $WINSYSPATH or $WINPATH count as system space, all others as application
      // space. Each entry stores its position in the matching size vector, so the sizes stay found
      // after sorting.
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
      // After sorting, equal keys lie side by side and only the first is added, so a file shipped
      // by two chosen components counts once. For example, two entries of 2048 bytes with the same
      // key give "0.00 MB (2.00 KB)". An empty list sums to 0.
      if (i > 0 && text::UCase(list[i].key) == text::UCase(list[i - 1].key)) continue;
      total += static_cast<double>(sizes[static_cast<size_t>(list[i].index)]);
      // Every 100 entries the message loop runs, so long lists don't freeze the window.
      if (i % 100 == 99) win::DoEvents();
    }
    return total;
  };
  auto show = [](double s) { return Formatted(s / 1024 / 1024) + " MB (" + Formatted(s / 1024) + " KB)"; };
  SystemSize->SetCaption(show(sum(system, systemSize)));
  AppSize->SetCaption(show(sum(app, appSize)));
  listBusy_ = false;
}

void frm05::Command1_Click() {
  // The focus moves to Holder and pending events run before the check.
  Holder->SetFocus();
  win::DoEvents();
  // At least one selected component with fileCount above 0 is needed to move on.
  for (const auto& c : State().profile.components) {
    if (c.selected && c.fileCount > 0) {
      Finish(kPageNext);
      return;
    }
  }
  // The timer is stopped while the warning box is open and started again after it.
  Timer1.SetEnabled(false);
  Box("Bitte w\xC3\xA4hlen Sie mindestens 1 aktives Profil f\xC3\xBCr die Installation aus!", kBoxWarning,
      "Keine Komponente gew\xC3\xA4hlt!");
  Timer1.SetEnabled(true);
}

}  // namespace pkstub::wizard
