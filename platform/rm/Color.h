// Colour helpers of the retained-mode layer: 0xAARRGGBB colours built from and
// taken apart into channel values from 0 to 1.
#pragma once

#include "platform/rm/RmTypes.h"

namespace rm {

// Channels are clamped to 0..1 (NaN counts as 0) and scaled to 0..255.
D3DCOLOR D3DRMCreateColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue);
D3DCOLOR D3DRMCreateColorRGBA(D3DVALUE red, D3DVALUE green, D3DVALUE blue, D3DVALUE alpha);

// One channel as byte / 255.
D3DVALUE D3DRMColorGetRed(D3DCOLOR c);
D3DVALUE D3DRMColorGetGreen(D3DCOLOR c);
D3DVALUE D3DRMColorGetBlue(D3DCOLOR c);
D3DVALUE D3DRMColorGetAlpha(D3DCOLOR c);

}  // namespace rm
