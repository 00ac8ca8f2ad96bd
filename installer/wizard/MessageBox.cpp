/*
 * Shows the installer's own modal message box. Box builds an frmBox and shows it modally; a
 * button's Answer stores the result and hides the box, and Box then reads that result and unloads
 * the box.
 */
#include "installer/wizard/MessageBox.h"

#include <algorithm>

#include "installer/wizard/FormKit.h"

namespace pkstub::wizard {

frmBox::frmBox(std::string text, BoxKind kind, std::string title) : text_(std::move(text)), kind_(kind) {
  FixedDialog(*this, title, 6600, 2400, false);
}

void frmBox::Design() {
  // Counts one line per newline plus one per 80 characters; a 170-character text with two newlines
  // counts 1 + 2 + 2 = 5 lines, 1150 high, in a window 2550 high.
  const int lines = 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n')) + static_cast<int>(text_.size() / 80);
  const double height = std::max(600.0, 230.0 * lines);
  Move(0, 0, 6600, height + 1400);
  // The text as it stands: an "&" in a folder name is no access key.
  MakeLabel(*this, "Label1", text_, 240, 240, 6000, height)->SetUseMnemonic(false);
  if (kind_ == kBoxQuestion) {
    Yes = Button(*this, "Yes", "&Ja", 1800, height + 400, 1350, 390);
    No = Button(*this, "No", "&Nein", 3300, height + 400, 1350, 390);
    Yes->Click.connectForSourceLife([this] { Answer(kIdYes); });
    No->Click.connectForSourceLife([this] { Answer(kIdNo); });
    SetDefaultButton(Yes);
    SetCancelButton(No);
  } else {
    Ok = Button(*this, "Ok", "OK", 2550, height + 400, 1350, 390);
    Ok->Click.connectForSourceLife([this] { Answer(kIdOk); });
    SetDefaultButton(Ok);
    SetCancelButton(Ok);
  }
  Loaded.connectForSourceLife([this] { CenterOnScreen(); });
}

void frmBox::Answer(int result) {
  result_ = result;
  Hide();
}

int Box(const std::string& text, BoxKind kind, const std::string& title) {
  auto box = std::make_shared<frmBox>(text, kind, title);
  box->Show(1);
  // A result of 0 means no button set one, as when the box is closed some other way; that reads as
  // No for a question and OK otherwise.
  const int result = box->Result() ? box->Result() : (kind == kBoxQuestion ? kIdNo : kIdOk);
  box->Unload();
  return result;
}

}  // namespace pkstub::wizard
