// How the samples are spread over the gallery's pages: the samples of one
// page name share a page (names in the order they first appear), laid out in
// rows that wrap at the page width; a page taller than the limit continues
// on a page of its own, so that every sample stays reachable on a small screen.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace gallery {

struct Sample;

struct PlacedSample {
  size_t sample;  // index into the sample list
  std::string title;
  win32::RECT area;  // page client coordinates, below the title line
};

struct PagePlan {
  std::string name;
  std::vector<PlacedSample> samples;
  int height = 0;  // client height the page needs
};

inline constexpr int kPageMargin = 12;
inline constexpr int kTitleHeight = 16;

std::vector<PagePlan> PlanPages(const std::vector<Sample>& samples, int width, int maxHeight);

}  // namespace gallery
