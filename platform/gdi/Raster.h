// Bitwise raster operations on 0x00RRGGBB pixel words.
#pragma once

#include <cstdint>

namespace gdi {

// Binary operation of a ROP2 code (1 .. 16) on pen P and destination D: bit
// (2 * P + D) of code - 1 is the result bit.
inline uint32_t ApplyRop2(int code, uint32_t p, uint32_t d) {
  const unsigned t = static_cast<unsigned>(code - 1) & 0xF;
  switch (t) {
    case 12: return p;          // R2_COPYPEN
    case 10: return d;          // R2_NOP
    case 8: return p & d;       // R2_MASKPEN
    case 6: return p ^ d;       // R2_XORPEN
    case 5: return ~d & 0xFFFFFF;  // R2_NOT
    default: break;
  }
  uint32_t r = 0;
  if (t & 1) r |= ~p & ~d;
  if (t & 2) r |= ~p & d;
  if (t & 4) r |= p & ~d;
  if (t & 8) r |= p & d;
  return r & 0xFFFFFF;
}

// Ternary operation of a blit: bit (4 * P + 2 * S + D) of the table byte is
// the result bit.
inline uint32_t ApplyRop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d) {
  switch (table) {
    case 0xCC: return s;      // SRCCOPY
    case 0x88: return s & d;  // SRCAND
    case 0xEE: return s | d;  // SRCPAINT
    case 0x66: return s ^ d;  // SRCINVERT
    case 0xF0: return p;      // PATCOPY
    case 0x5A: return p ^ d;  // PATINVERT
    case 0x55: return ~d & 0xFFFFFF;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    default: break;
  }
  uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!((table >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

inline uint8_t Rop3Table(uint32_t rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
inline bool Rop3UsesSource(uint8_t t) { return ((t >> 2) & 0x33) != (t & 0x33); }
inline bool Rop3UsesPattern(uint8_t t) { return ((t >> 4) & 0x0F) != (t & 0x0F); }

}  // namespace gdi
