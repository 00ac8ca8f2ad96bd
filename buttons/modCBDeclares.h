// Platform declarations of the hover button and the word helper.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace btns {

using namespace win32;

// The high 16 bits of a 32-bit value as a signed number.
constexpr int16_t HiWord(int32_t value) { return static_cast<int16_t>(static_cast<uint32_t>(value) >> 16); }

}  // namespace btns
