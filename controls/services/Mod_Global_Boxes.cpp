/*
 * Builds a form, shows it modally, reads the answer from the form's Tag and unloads it, with each
 * form step run through CarryOn.
 */
#include "controls/services/Mod_Global_Boxes.h"

#include <memory>

#include "controls/services/frmInputBox.h"
#include "controls/services/frmMsg.h"
#include "platform/forms/BoxStop.h"
#include "platform/text/Strings.h"
#include "platform/win/WindowSystem.h"

namespace kevor::Mod_Global {

namespace {

bool KnownStyle(int32_t s) {
  return s == kMsgStop || s == kMsgStopOk || s == kMsgQuestion || s == kMsgWarning || s == kMsgInformation ||
         s == kMsgQuestionNo;
}

bool IsNote(int32_t s) { return s == kMsgStop || s == kMsgStopOk || s == kMsgWarning || s == kMsgInformation; }

}  // namespace

automation::Variant ShowMessageBox(const std::string& message, int32_t style, const std::string& title,
                                   const forms::PictureRef& picture) {
  // An unknown style falls to 0, which is no note, so the box is read for an answer.
  if (!KnownStyle(style)) style = 0;
  auto box = std::make_shared<frmMsg>();
  CarryOn([&] { box->Load(); });
  CarryOn([&] { box->SetInfo(message, picture, title, style); });
  CarryOn([&] { box->Show(1); });
  win::DoEvents();
  // The Stop check box may be absent from the form; a tick in it is reported after the modal box
  // has closed.
  if (box->Stop && box->Stop->Value() == 1) forms::BoxStopTicked();
  if (IsNote(style)) {
    CarryOn([&] { box->Unload(); });
    return automation::Variant();
  }
  const std::string answer = box->Tag();
  // Tag "0" means the box was closed and gives the number 7; any other Tag, such as "6" for Yes,
  // comes back as text.
  automation::Variant result = answer != "0" ? automation::Variant(answer) : automation::Variant(int16_t(7));
  CarryOn([&] { box->Unload(); });
  return result;
}

std::string ShowInputBox(const std::string& prompt, const std::string& title, const std::string& defaultText,
                         int32_t maxLength) {
  auto box = std::make_shared<frmInputBox>();
  CarryOn([&] {
    box->Load();
    box->Label1->SetCaption(prompt);
    box->Text1->SetText(defaultText);
    box->frame.Label2->SetCaption(title.empty() ? "Lomtra© Logistik" : title);
    box->SetCaption(box->frame.Label2->Caption());  // the window's title too
  });
  if (maxLength >= 1 && maxLength <= 255) CarryOn([&] { box->Text1->SetMaxLength(maxLength); });
  CarryOn([&] { box->Show(1); });
  win::DoEvents();
  std::string result;
  CarryOn([&] {
    // Only Tag "1", the applied input, returns text; any other way of closing leaves the result
    // empty.
    if (box->Tag() == "1") result = text::Trim(box->Text1->Text());
  });
  CarryOn([&] { box->Unload(); });
  return result;
}

}  // namespace kevor::Mod_Global
