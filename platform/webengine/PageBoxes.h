// The boxes the browser control answers a page's requests with: a script's
// alert, confirm and prompt, the question before leaving a page, and a
// server's login. Modal forms of the program's own, in its language, owned
// by the control's window; from the second box of a page on, a check box
// offers to stop the page's further boxes. Tests answer them through the
// scripted responder (ExpectForm<PageBoxForm>).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"

namespace webengine {

using namespace win32;

// One line typed without being shown: each character drawn as a dot. The
// text stays in memory only as long as the box.
class SecretBox final : public forms::Control {
 public:
  std::string TypeName() const override { return "SecretBox"; }
  const std::string& Text() const { return text_; }
  void SetText(std::string t);
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  ~SecretBox() override;

 protected:
  const char* WindowClass() const override { return "FormsSecretBox"; }
  void OnPaint(HDC dc) override;

 private:
  std::string text_;
};

struct PageBoxSpec {
  enum Kind { Message, Question, Prompt, Login } kind = Message;
  std::string title;
  std::string message;
  std::string text;  // a prompt's proposed text
  bool offerStop = false;
  bool english = false;
};

class PageBoxForm final : public forms::Form {
 public:
  explicit PageBoxForm(PageBoxSpec spec);

  const PageBoxSpec& Spec() const { return spec_; }
  // Answers as OK (or Yes) or Cancel would.
  void Answer(bool ok);
  bool Ok() const { return ok_; }
  // The prompt's text, or the login's name.
  std::string Text() const;
  std::string Password() const;
  bool StopAsked() const;

  std::shared_ptr<forms::TextBox> field;
  std::shared_ptr<SecretBox> secret;
  std::shared_ptr<forms::CheckBox> stop;

 protected:
  void Design() override;

 private:
  PageBoxSpec spec_;
  bool ok_ = false;
};

// `text` as a box shows it: at most maxChars characters and maxLines lines,
// words longer than a line can hold broken, and a mark where it was cut.
std::string FitBoxText(std::string_view text, bool english, size_t maxChars, size_t maxLines);

// Shows the box modally, owned by `owner`'s top-level window, centred on it.
struct PageBoxAnswer {
  bool ok = false;
  std::string text, password;
  bool stop = false;
  // Ended by the person turning to the main window (its menu, its bars,
  // its close button): cancelled.
  bool dismissed = false;
};
PageBoxAnswer ShowPageBox(const PageBoxSpec& spec, HWND owner);

}  // namespace webengine
