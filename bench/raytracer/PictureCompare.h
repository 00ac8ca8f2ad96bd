// Two pictures of the same scene compared pixel by pixel: ours and the
// peer's, both 24-bit TGA files encoded without a gamma curve.
#pragma once

#include <string>

// What the line below prints.
inline constexpr const char* kPictureDifferenceLegend =
    "mean |ours - peer| a channel (mean ours - peer) / pixels off by more than 8 in a channel / by more than 32 / "
    "pixels off in colour (the difference less its grey part) by more than 32";
// When two pictures count as the same scene. Our renderer lightens or
// darkens every lit point by one amount in all three channels (a term the
// peer's language cannot express), so a grey difference is lighting; a
// surface that only one of them shows changes the colour.
inline constexpr int kColourOffLevel = 32;
inline constexpr double kColourOffShare = 0.01;
inline constexpr const char* kPictureThresholdLegend =
    "a scene whose pixels are off in colour by more than 32 in over 1% of the picture fails";

struct PictureDifference {
  std::string text;  // "12.61 (-10.20) / 57.0% / 3.1% / 0.2%" as the legend says, or why there is none
  bool matches = false;  // within the threshold above
};

PictureDifference ComparePictures(const std::string& ours, const std::string& peer);

// Whether two of our pictures have the same pixels.
bool SamePictures(const std::string& a, const std::string& b);
