// Two pictures of the same scene compared pixel by pixel: ours and the
// peer's, both 24-bit TGA files encoded without a gamma curve.
#pragma once

#include <string>

// What the line below prints.
inline constexpr const char* kPictureDifferenceLegend =
    "mean |ours - peer| a channel (mean ours - peer) / pixels off by more than 8 in a channel / by more than 32";

// "12.61 (-10.20) / 57.0% / 3.1%" as the legend says, or why there is none.
std::string ComparePictures(const std::string& ours, const std::string& peer);
