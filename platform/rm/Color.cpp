/*
 * Converts between float channels and a packed color: alpha, red, green and blue bytes from high
 * to low.
 */
#include "platform/rm/Color.h"

#include <cmath>

namespace rm {

namespace {
uint32_t ChannelByte(D3DVALUE v) {
  // Negatives and NaN give 0; e.g. 0.5 × 255 = 127.5 rounds to 128.
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 1) return 255;
  return static_cast<uint32_t>(std::lround(v * 255.0f));
}
// 128 reads back as 128/255 ≈ 0.502, not 0.5.
D3DVALUE ByteChannel(D3DCOLOR c, int shift) { return static_cast<D3DVALUE>((c >> shift) & 0xFF) / 255.0f; }
}  // namespace

D3DCOLOR D3DRMCreateColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue) {
  // Alpha 1 makes the top byte 255.
  return D3DRMCreateColorRGBA(red, green, blue, 1.0f);
}

D3DCOLOR D3DRMCreateColorRGBA(D3DVALUE red, D3DVALUE green, D3DVALUE blue, D3DVALUE alpha) {
  return (ChannelByte(alpha) << 24) | (ChannelByte(red) << 16) | (ChannelByte(green) << 8) | ChannelByte(blue);
}

D3DVALUE D3DRMColorGetRed(D3DCOLOR c) { return ByteChannel(c, 16); }
D3DVALUE D3DRMColorGetGreen(D3DCOLOR c) { return ByteChannel(c, 8); }
D3DVALUE D3DRMColorGetBlue(D3DCOLOR c) { return ByteChannel(c, 0); }
D3DVALUE D3DRMColorGetAlpha(D3DCOLOR c) { return ByteChannel(c, 24); }

}  // namespace rm
