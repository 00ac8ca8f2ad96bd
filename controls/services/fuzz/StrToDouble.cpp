// Numbers typed by the user: any text gives a finite number or the overflow error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "controls/services/Mod_Global.h"
#include "platform/automation/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  try {
    double v = kevor::Mod_Global::StrToDouble(in);
    if (!std::isfinite(v)) std::abort();
  } catch (const automation::Error& e) {
    if (e.number() != automation::kErrOverflow) std::abort();
  }
  return 0;
}
