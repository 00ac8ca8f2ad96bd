// Routes any window's messages to an IMessageTarget. The window itself holds
// the routing: "MsgTarget" (the target, without a reference) and
// "OrgWndProc" (the procedure that was installed before), so any number of
// windows can be subclassed at once.
#pragma once

#include <cstdint>

#include "buttons/IMessageTarget.h"

namespace btns {

void Subclass(HWND hWnd, IMessageTarget* target);
void Unsubclass(HWND hWnd);
LRESULT CallOldWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SubclassWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The low 16 bits of a 32-bit value as an unsigned number.
constexpr uint16_t LoWord(int32_t value) { return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF); }

}  // namespace btns
