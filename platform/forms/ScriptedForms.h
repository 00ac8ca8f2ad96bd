// Scripted answers to the framework's modal windows: a step that expects the
// next modal window to belong to an object of a given class (a form, a
// dialog) and answers through that object. Any other window counts as
// unexpected, so a wrong dialog ends its modal loop instead of hanging.
#pragma once

#include <functional>

#include "platform/forms/WindowHost.h"
#include "platform/win/Modal.h"

namespace forms {

template <class D>
win::ScriptedResponder& ExpectForm(win::ScriptedResponder& script, std::function<void(D&)> act) {
  return script.expectWindow(
      [act = std::move(act)](HWND h) {
        if (auto* d = dynamic_cast<D*>(HandlerOf(h)); d && act) act(*d);
      },
      [](HWND h) { return dynamic_cast<D*>(HandlerOf(h)) != nullptr; });
}

}  // namespace forms
