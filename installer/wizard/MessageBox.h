// The installer's message box.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"

namespace pkstub::wizard {

using forms::CommandButton;

// Message boxes of the installer. Results as the platform's: 1 OK, 6 Yes, 7 No.
enum BoxKind { kBoxWarning, kBoxQuestion, kBoxInformation };
inline constexpr int kIdOk = 1, kIdYes = 6, kIdNo = 7;
int Box(const std::string& text, BoxKind kind, const std::string& title);

class frmBox final : public forms::Form {
 public:
  frmBox(std::string text, BoxKind kind, std::string title);
  // Ends the box as a click on its button would.
  void Answer(int result);
  int Result() const { return result_; }
  std::string Text() const { return text_; }
  std::shared_ptr<CommandButton> Yes, No, Ok;

 protected:
  void Design() override;

 private:
  std::string text_;
  BoxKind kind_;
  int result_ = 0;
};

}  // namespace pkstub::wizard
