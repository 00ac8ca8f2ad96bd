/*
 * Screen size in twips, from the pixel metrics at a fixed 15 twips per pixel; 1920 pixels give
 * 28800 twips.
 */
#include "platform/forms/Screen.h"

#include "platform/forms/Scale.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"

namespace forms {

double ScreenWidth() { return win::GetSystemMetrics(win::SM_CXSCREEN) * kTwipsPerPixel; }
double ScreenHeight() { return win::GetSystemMetrics(win::SM_CYSCREEN) * kTwipsPerPixel; }

}  // namespace forms
