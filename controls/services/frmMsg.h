// The library's own modal message box: a message, an icon or the caller's
// picture, and OK or Yes and No, in the shared dialog frame. The answer is
// left in Tag ("6" Yes, "7" No); OK and the close button unload the form.
// While the caller offers it, a check stops the caller's further boxes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "controls/services/DialogFrame.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/Image.h"
#include "platform/forms/TextBox.h"

namespace kevor {

// Styles with their own icon and buttons; any other style is taken as 0.
inline constexpr int32_t kMsgStop = 16;
inline constexpr int32_t kMsgStopOk = 19;
inline constexpr int32_t kMsgQuestion = 36;
inline constexpr int32_t kMsgWarning = 48;
inline constexpr int32_t kMsgInformation = 64;
inline constexpr int32_t kMsgQuestionNo = 292;

class frmMsg final : public forms::Form {
 public:
  frmMsg();

  // Fills and lays out the box.
  void SetInfo(const std::string& message, const forms::PictureRef& picture, const std::string& title,
               int32_t style);

  DialogFrame frame;
  std::shared_ptr<forms::TextBox> Text1;
  std::shared_ptr<forms::Label> Label1;
  std::shared_ptr<forms::Image> Image1;
  std::map<int, std::shared_ptr<forms::Image>> Image2;
  // Shown above the buttons while the caller offers to stop its boxes
  // (forms::BoxStop).
  std::shared_ptr<forms::CheckBox> Stop;
  forms::ExtenderRef Command1, Command2, Command3;

 protected:
  void Design() override;

 private:
  void Form_Load();
  void Picture1_Resize();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void FocusOnShow();
  std::pair<double, double> FrameSize();
  bool ShowIcon(const forms::PictureRef& picture, int32_t style);
  void LayOutMessage(const std::string& message, bool hasIcon);
  void PlaceButtons(int32_t style);

  forms::ExtenderRef focus_;
};

}  // namespace kevor
