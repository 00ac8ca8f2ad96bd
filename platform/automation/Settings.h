// Steps that are skipped when they fail, and saved settings read that way.
// Only automation errors (a value of the wrong type, a refused value) are
// skipped; anything else is a fault and goes on up.
#pragma once

#include <string_view>
#include <utility>

#include "platform/automation/Error.h"
#include "platform/automation/PropertyBag.h"

namespace automation {

// Runs a step; an automation error skips it. True when it completed.
template <class F>
bool CarryOn(F&& step) {
  try {
    std::forward<F>(step)();
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Reads one saved setting (the default when absent) and hands it to
// `apply`; a value of the wrong type skips this key and the read goes on
// with the next. True when applied.
template <class F>
bool ReadSetting(const PropertyBag& bag, std::string_view key, const Variant& def, F&& apply) {
  return CarryOn([&] { apply(bag.ReadProperty(key, def)); });
}

}  // namespace automation
