// The only way into the library's message and input boxes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/automation/Settings.h"
#include "platform/automation/Variant.h"
#include "platform/forms/Control.h"

namespace kevor::Mod_Global {

// Shows the message box modally. Returns empty after a note or a warning
// (styles 16, 19, 48, 64), the text "6" for Yes or "7" for No, and the
// 16-bit number 7 when a question was closed or for a style of its own.
automation::Variant ShowMessageBox(const std::string& message, int32_t style, const std::string& title,
                                   const forms::PictureRef& picture = nullptr);

// True for the Yes answer of ShowMessageBox; an answer that is no number is no Yes.
inline bool AnsweredYes(const automation::Variant& answer) {
  int32_t n = 0;
  automation::CarryOn([&] { n = answer.toI4(); });
  return n == 6;
}

// A Yes/No question's answer as a person gave it: a button, or neither when
// the box was closed by its close symbol or Escape (ShowMessageBox gives the
// number 7 then, the text "7" for the No button).
enum class Answer { Yes, No, Closed };
inline Answer AnswerOf(const automation::Variant& answer) {
  if (!answer.isString()) return Answer::Closed;
  const std::string& text = answer.toString();
  return text == "6" ? Answer::Yes : text == "7" ? Answer::No : Answer::Closed;
}

// Shows the input box modally. Returns the applied text without blanks at
// its ends, or an empty text when the box was closed. A maximum length from
// 1 to 255 limits the input.
std::string ShowInputBox(const std::string& prompt, const std::string& title, const std::string& defaultText,
                         int32_t maxLength);

}  // namespace kevor::Mod_Global
