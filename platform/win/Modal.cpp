/*
 * Keeps one process-wide modal responder and unexpected-modal handler, and implements the scripted
 * responder that answers modal windows and pop-up menus from a queue of steps. SetModalResponder
 * swaps the responder and returns the old one; ScriptedResponder::install keeps that old one so
 * its destructor can put it back. Each onModalWindow or onPopupMenu call takes the front step when
 * it fits. Otherwise it records a failure and returns false. ReportUnexpectedModal either calls
 * the handler or prints and aborts.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/win/Display.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Modal.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

namespace {

struct ModalState {
  ModalResponder* responder = nullptr;
  UnexpectedModalHandler unexpected;
};

ModalState& MS() {
  // The state is allocated and never deleted, so responders and handlers that run during static
  // destruction still find it.
  static ModalState& s = *new ModalState;  // outlives the destructors run at exit
  return s;
}

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

std::string StripMnemonic(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An '&' is dropped and the character after it kept. So "E&xit" gives "Exit" and "&&" gives
    // "&"; a trailing '&' stays.
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

}  // namespace

std::string DescribeWindow(HWND hwnd) {
  if (!hwnd) return "(no window)";
  // A handle that Find no longer knows is shown without class or text.
  if (!Find(hwnd)) return Hex(hwnd) + " (destroyed)";
  return Hex(hwnd) + " class \"" + GetClassName(hwnd) + "\" text \"" + GetWindowText(hwnd) + "\"";
}

// No responder and an empty handler, which brings back print-and-abort.
void ResetModal() { MS() = ModalState{}; }

}  // namespace detail

using namespace detail;

ModalResponder::~ModalResponder() = default;

ModalResponder* SetModalResponder(ModalResponder* responder) {
  ModalResponder* old = MS().responder;
  MS().responder = responder;
  return old;
}

ModalResponder* GetModalResponder() { return MS().responder; }

void SetUnexpectedModalHandler(UnexpectedModalHandler handler) { MS().unexpected = std::move(handler); }

void ReportUnexpectedModal(const std::string& what) {
  if (MS().unexpected) {
    // The handler is copied before the call, so it may replace itself through
    // SetUnexpectedModalHandler without destroying the function that is running.
    UnexpectedModalHandler h = MS().unexpected;
    h(what);
    return;
  }
  std::fprintf(stderr, "unexpected %s with nobody to answer it\n", what.c_str());
  std::abort();
}

bool ModalAnswersScripted() {
  Display* d = GetDisplay();
  // Having no display at all also counts as scripted.
  return !d || !d->interactive();
}

// ---- ScriptedResponder ----

ScriptedResponder::ScriptedResponder() = default;

ScriptedResponder::~ScriptedResponder() {
  // Restores the previous responder only while this one is still installed; a responder installed
  // later is left in place.
  if (installed_ && GetModalResponder() == this) SetModalResponder(previous_);
}

void ScriptedResponder::install() {
  // A second install would make previous_ point at this object itself.
  if (installed_) return;
  previous_ = SetModalResponder(this);
  installed_ = true;
}

ScriptedResponder& ScriptedResponder::expectWindow(WindowAction act, WindowMatch match) {
  Step s;
  s.act = std::move(act);
  s.match = std::move(match);
  steps_.push_back(std::move(s));
  return *this;
}

ScriptedResponder& ScriptedResponder::expectMenu(UINT choice) {
  Step s;
  s.isMenu = true;
  s.choice = choice;
  steps_.push_back(std::move(s));
  return *this;
}

ScriptedResponder& ScriptedResponder::expectMenuText(std::string text) {
  Step s;
  s.isMenu = true;
  s.byText = true;
  s.text = std::move(text);
  steps_.push_back(std::move(s));
  return *this;
}

bool ScriptedResponder::onModalWindow(HWND hwnd) {
  // On a mismatch the front step stays queued, so a later window that does match can still use it.
  // A menu step at the front rejects every window.
  if (steps_.empty() || steps_.front().isMenu || (steps_.front().match && !steps_.front().match(hwnd))) {
    failures_.push_back("modal window " + DescribeWindow(hwnd));
    return false;
  }
  // The step is removed before act runs, so an act that opens another modal window (re-entering
  // here) is answered by the next step.
  Step s = std::move(steps_.front());
  steps_.pop_front();
  if (s.act) s.act(hwnd);
  return true;
}

bool ScriptedResponder::onPopupMenu(HMENU menu, HWND owner, POINT, UINT* choice) {
  if (steps_.empty() || !steps_.front().isMenu) {
    failures_.push_back("pop-up menu for " + DescribeWindow(owner));
    return false;
  }
  Step s = std::move(steps_.front());
  steps_.pop_front();
  // A numeric choice is returned as given, 0 included, without checking that the menu has that id.
  if (!s.byText) {
    *choice = s.choice;
    return true;
  }
  for (const auto& item : GetMenuItems(menu)) {
    // Separators are skipped and the first item whose stripped text matches wins;
    // expectMenuText("Open") matches an item "&Open".
    if (!(item.flags & MF_SEPARATOR) && StripMnemonic(item.text) == s.text) {
      *choice = item.id;
      return true;
    }
  }
  // The step has already been consumed, so this menu step is not retried.
  failures_.push_back("pop-up menu without an item \"" + s.text + "\"");
  return false;
}

}  // namespace win
