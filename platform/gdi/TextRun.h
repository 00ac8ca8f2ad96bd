// One line of text drawn at a device position: shared by TextOut,
// ExtTextOut and DrawText.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/Painter.h"

namespace gdi {

// The DC's font realised at its device size.
std::shared_ptr<FontInstance> DcFont(const DeviceContext& dc);

// The program's UTF-8 as characters.
std::u32string Characters(std::string_view utf8);

// Width in device pixels, with explicit advances where dx has them.
int RunWidth(FontInstance& font, std::u32string_view text, std::span<const int> dx = {});

struct RunStyle {
  bool underline = false;
  bool strikeout = false;
  uint32_t color = 0;
  bool fillBackground = false;
  uint32_t background = 0;
  int mnemonic = -1;  // index of the character to underline, -1 none
};

RunStyle DcRunStyle(const DeviceContext& dc);

// Draws text with its cell's top-left corner at device (x, top).
void DrawRun(Painter& painter, FontInstance& font, int x, int top, std::u32string_view text, const RunStyle& style,
             std::span<const int> dx = {});

}  // namespace gdi
