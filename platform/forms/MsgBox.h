// The framework's message box: a modal form with the message, an icon and
// OK, OK and Cancel, or Yes and No. Tests answer it through the scripted
// responder (ExpectForm<MsgBoxForm>).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"

namespace forms {

// Buttons and icons (added together).
inline constexpr int32_t vbOKOnly = 0;
inline constexpr int32_t vbOKCancel = 1;
inline constexpr int32_t vbYesNo = 4;
inline constexpr int32_t vbCritical = 16;
inline constexpr int32_t vbQuestion = 32;
inline constexpr int32_t vbExclamation = 48;
inline constexpr int32_t vbInformation = 64;
// Added to Yes and No: Escape and the close box answer vbMsgCancel instead
// of No, for questions where going back differs from saying No.
inline constexpr int32_t vbMsgEscapeCancels = 0x10000;
// Answers.
inline constexpr int32_t vbOK = 1;
inline constexpr int32_t vbMsgCancel = 2;  // vbCancel is the drag action
inline constexpr int32_t vbYes = 6;
inline constexpr int32_t vbNo = 7;

// The program's title, shown by boxes that name none of their own.
void SetAppTitle(std::string title);
const std::string& AppTitle();

class MsgBoxForm final : public Form {
 public:
  MsgBoxForm(std::string prompt, int32_t buttons, std::string title);

  const std::string& Prompt() const { return prompt_; }
  int32_t Icon() const { return buttons_ & 0x70; }
  int32_t Result() const { return result_; }
  // Answers as the button of that result would (vbOK, vbYes ...).
  void Answer(int32_t result);

 protected:
  void Design() override;

 private:
  void PaintIcon();

  std::string prompt_;
  int32_t buttons_;
  int32_t result_;
  std::shared_ptr<Label> text_;
  std::vector<std::shared_ptr<CommandButton>> commands_;
};

// Shows the box modally and returns the answer. The first button is the
// default and has the focus; Escape and the close box give Cancel (or No,
// or OK when that is the only button; vbMsgCancel with vbMsgEscapeCancels).
int32_t MsgBox(const std::string& prompt, int32_t buttons = vbOKOnly, const std::string& title = {});

}  // namespace forms
