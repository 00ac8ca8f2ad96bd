// The screen as the framework shows it: size in twips and twips per pixel.
#pragma once

namespace forms {

double ScreenWidth();   // twips
double ScreenHeight();  // twips
inline constexpr double ScreenTwipsPerPixelX() { return 15; }
inline constexpr double ScreenTwipsPerPixelY() { return 15; }

}  // namespace forms
