/*
 * Wraps the platform's open, save and colour dialogs behind dispatch properties. Each Show method
 * copies the stored properties into the platform's dialog record. It then runs the dialog inside
 * automation::CarryOn after setting the dialog language from Mod_Global::LanguageCode. Afterwards
 * it copies the outcome back: FileName for the file dialogs, Color for the colour dialog. typeInfo
 * exposes the same getters, setters and Show methods by dispatch identifier.
 */
#include "controls/widgets/APIDialog.h"

#include <algorithm>
#include <array>

#include "controls/services/Mod_Global.h"
#include "platform/automation/Settings.h"
#include "platform/commdlg/CommDlg.h"
#include "platform/text/Strings.h"

namespace kevor {

namespace {

using automation::Args;
using automation::Variant;

// Language code 1 selects the English texts; every other code gets the German ones, here and in
// the dialog language the Show methods set.
bool English() { return Mod_Global::LanguageCode == 1; }

}  // namespace

// "Text (*.txt)|*.txt" becomes "Text (*.txt)\0*.txt\0". A value already ending in "|" gets no
// second NUL. An empty value becomes a single NUL, which ShowFile then no longer replaces with its
// default.
void APIDialog::SetFilter(std::string_view v) {
  std::string f(v);
  std::replace(f.begin(), f.end(), '|', '\0');
  if (f.empty() || f.back() != '\0') f.push_back('\0');
  filter_ = std::move(f);
}

bool APIDialog::ShowOpen() { return ShowFile(false); }

bool APIDialog::ShowSave() { return ShowFile(true); }

bool APIDialog::ShowFile(bool save) {
  using namespace std::string_literals;
  // Defaults for empty properties.
  if (filter_.empty()) filter_ = English() ? "All files (*.*)\0*.*\0"s : "Alle Dateien (*.*)\0*.*\0"s;
  // The defaults are written into the members, so after a call Filter, DlgTitle and InitDir report
  // them.
  if (title_.empty()) title_ = English() ? "Open file" : "Datei öffnen";
  if (initDir_.empty()) initDir_ = "c:";

  // The dialog's record. The buffers hold the longest path there is, so that
  // neither a proposed name nor a chosen one is cut.
  commdlg::OPENFILENAME ofn;
  ofn.lStructSize = commdlg::kOpenFileNameSize;
  ofn.hwndOwner = owner_;
  ofn.lpstrFilter = filter_;
  ofn.nFilterIndex = 0;
  ofn.lpstrFile = fileName_;
  // The buffer size counts one extra place for the terminating NUL and grows past the longest path
  // when the proposed name is longer.
  ofn.nMaxFile = static_cast<uint32_t>(std::max(commdlg::kMaxPathLength, fileName_.size()) + 1);
  ofn.nMaxFileTitle = static_cast<uint32_t>(commdlg::kMaxPathLength + 1);
  ofn.lpstrInitialDir = initDir_;
  ofn.lpstrTitle = title_;
  ofn.Flags = static_cast<uint32_t>(flags_);

  // The dialog in the program's language; only the chosen path comes back: the buffer is cut at its NUL.
  bool ok = false;
  automation::CarryOn([&] {
    commdlg::SetDialogLanguage(Mod_Global::LanguageCode == 1 ? commdlg::DialogLanguage::English
                                                             : commdlg::DialogLanguage::German);
    ok = (save ? commdlg::GetSaveFileName(&ofn) : commdlg::GetOpenFileName(&ofn)) != 0;
  });
  // A cancelled or failed dialog clears FileName; otherwise the returned buffer is cut at its
  // first NUL and passed through text::Trim.
  fileName_ = ok ? text::Trim(ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0'))) : std::string();
  return ok;
}

bool APIDialog::ShowColor() {
  // The sixteen custom colours start at zero on every call and are not kept afterwards.
  std::array<win32::COLORREF, 16> custom{};
  commdlg::CHOOSECOLOR cc;
  cc.lStructSize = commdlg::kChooseColorSize;
  cc.hwndOwner = owner_;
  cc.rgbResult = color_;
  cc.lpCustColors = &custom;
  cc.Flags = 0;
  bool ok = false;
  automation::CarryOn([&] {
    commdlg::SetDialogLanguage(Mod_Global::LanguageCode == 1 ? commdlg::DialogLanguage::English
                                                             : commdlg::DialogLanguage::German);
    ok = commdlg::ChooseColor(&cc) != 0;
  });
  // On cancel Color keeps its old value; on success SetColor stores the result without its top
  // byte.
  if (!ok) return false;
  SetColor(cc.rgbResult);
  return true;
}

const automation::TypeInfo& APIDialog::typeInfo() const {
  namespace id = apidialog_dispid;
  // The table is built once, on the first call, and is shared by every instance. Color and
  // OwnerHwnd cross the dispatch boundary as signed 32-bit values and are cast back to unsigned on
  // writes.
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("APIDialog");
    automation::Members<APIDialog>(t)
        .prop(id::Color, "Color", [](APIDialog& d, Args&) { return Variant(static_cast<int32_t>(d.Color())); },
              [](APIDialog& d, Args&, const Variant& v) { d.SetColor(static_cast<uint32_t>(v.toI4())); })
        .prop(id::FileName, "FileName", [](APIDialog& d, Args&) { return Variant(d.FileName()); },
              [](APIDialog& d, Args&, const Variant& v) { d.SetFileName(v.toString()); })
        .prop(id::Flags, "Flags", [](APIDialog& d, Args&) { return Variant(d.Flags()); },
              [](APIDialog& d, Args&, const Variant& v) { d.SetFlags(v.toI4()); })
        .prop(id::Filter, "Filter", [](APIDialog& d, Args&) { return Variant(d.Filter()); },
              [](APIDialog& d, Args&, const Variant& v) { d.SetFilter(v.toString()); })
        .method(id::ShowColor, "ShowColor", [](APIDialog& d, Args&) { return Variant::boolean(d.ShowColor()); })
        .prop(id::InitDir, "InitDir", [](APIDialog& d, Args&) { return Variant(d.InitDir()); },
              [](APIDialog& d, Args&, const Variant& v) { d.SetInitDir(v.toString()); })
        .prop(id::OwnerHwnd, "OwnerHwnd", [](APIDialog& d, Args&) { return Variant(static_cast<int32_t>(d.OwnerHwnd())); },
              [](APIDialog& d, Args&, const Variant& v) { d.SetOwnerHwnd(static_cast<uint32_t>(v.toI4())); })
        .method(id::ShowOpen, "ShowOpen", [](APIDialog& d, Args&) { return Variant::boolean(d.ShowOpen()); })
        .method(id::ShowSave, "ShowSave", [](APIDialog& d, Args&) { return Variant::boolean(d.ShowSave()); })
        .prop(id::DlgTitle, "DlgTitle", [](APIDialog& d, Args&) { return Variant(d.DlgTitle()); },
              [](APIDialog& d, Args&, const Variant& v) { d.SetDlgTitle(v.toString()); });
    return t;
  }();
  return info;
}

}  // namespace kevor
