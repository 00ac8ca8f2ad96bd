// Answers to modal user interface when no person is there (headless runs,
// tests): a responder is told when a modal loop starts for a window, when a
// pop-up menu opens and when a caption drag waits for mouse input; it answers
// by acting on the window (injecting clicks, calling the form's own methods)
// or by returning the menu choice. Without a responder, or when the responder
// does not expect it, the unexpected-modal handler runs (by default it prints
// what was shown and aborts, so that a test cannot hang).
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/base/WinTypes.h"
#include "platform/win/Menu.h"

namespace win {

using namespace win32;

class ModalResponder {
 public:
  virtual ~ModalResponder();
  // A modal loop for hwnd is about to run (the window is shown). Return false
  // when it was not expected.
  virtual bool onModalWindow(HWND hwnd) = 0;
  // A pop-up menu is open at `screen` for `owner`; set *choice to an item id
  // (0 dismisses). Return false when it was not expected.
  virtual bool onPopupMenu(HMENU menu, HWND owner, POINT screen, UINT* choice) = 0;
  // A caption drag of hwnd has no queued mouse input left while the button is
  // still down: inject moves and a release. Return false to end the drag where
  // it is (the default).
  virtual bool onMoveLoop(HWND hwnd) { return false; }
};

// Installs the responder (null: none). Returns the previous one.
ModalResponder* SetModalResponder(ModalResponder* responder);
ModalResponder* GetModalResponder();

using UnexpectedModalHandler = std::function<void(const std::string& what)>;
// Replaces the handler for unexpected modal windows and menus; null restores
// the default (print and abort). After the handler returns, the modal loop is
// abandoned and an unexpected menu is dismissed.
void SetUnexpectedModalHandler(UnexpectedModalHandler handler);
void ReportUnexpectedModal(const std::string& what);

// True while modal user interface is answered by the responder rather than a
// person (no interactive display installed).
bool ModalAnswersScripted();

// A responder that answers from a script, in order. Each step matches one
// modal window or one menu; anything else is reported as unexpected.
class ScriptedResponder final : public ModalResponder {
 public:
  using WindowAction = std::function<void(HWND)>;
  using WindowMatch = std::function<bool(HWND)>;

  ScriptedResponder();
  ~ScriptedResponder() override;  // uninstalls itself when installed

  // Installs this responder for its life.
  void install();

  // The next modal window (matching `match` when given) is answered by act.
  ScriptedResponder& expectWindow(WindowAction act, WindowMatch match = nullptr);
  // The next pop-up menu is answered with the item of this id (0 dismisses).
  ScriptedResponder& expectMenu(UINT choice);
  // The next pop-up menu is answered with its item whose text (without "&")
  // equals text; no such item counts as unexpected.
  ScriptedResponder& expectMenuText(std::string text);

  // Steps not used yet.
  size_t pending() const { return steps_.size(); }
  // Descriptions of what came unexpectedly.
  const std::vector<std::string>& failures() const { return failures_; }

  bool onModalWindow(HWND hwnd) override;
  bool onPopupMenu(HMENU menu, HWND owner, POINT screen, UINT* choice) override;

 private:
  struct Step {
    bool isMenu = false;
    WindowAction act;
    WindowMatch match;
    UINT choice = 0;
    std::string text;
    bool byText = false;
  };
  std::deque<Step> steps_;
  std::vector<std::string> failures_;
  ModalResponder* previous_ = nullptr;
  bool installed_ = false;
};

}  // namespace win
