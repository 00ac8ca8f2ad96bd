// Steps that are skipped when they fail, and saved settings read that way.
// Only automation errors (a value of the wrong type, a refused value) are
// skipped; anything else is a fault and goes on up.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/automation/Error.h"
#include "platform/automation/PropertyBag.h"
#include "platform/text/Numbers.h"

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

// A real as a whole number, halves to even. A value that is no number or
// does not fit fails the step with an overflow error.
inline int32_t RoundToI4(double v) {
  if (const auto r = text::CheckedToI4(v)) return *r;
  throw Error(kErrOverflow);
}

// Reads one saved setting (the default when absent) and hands it to
// `apply`; a value of the wrong type skips this key and the read goes on
// with the next. True when applied.
template <class F>
bool ReadSetting(const PropertyBag& bag, std::string_view key, const Variant& def, F&& apply) {
  return CarryOn([&] { apply(bag.ReadProperty(key, def)); });
}

}  // namespace automation
