// The landscape pictures the control library carries as raw-data resources:
// "PANORAMA1"/"PANORAMA2" (sky panorama, 2048 x 512), "TOP1"/"TOP2" (sky
// above, 256 x 256) and "DOWN1" (512 x 512) / "DOWN2" (256 x 256), ground,
// summer and winter, all JPEG. They are compiled in from assets/view3d.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kevor::view3d::LandscapeAssets {

// The compiled-in bytes; empty when there is none of that name.
std::span<const uint8_t> Find(std::string_view name);

// The resource as the control library carries it (registered with the
// framework on first use); empty when there is none.
std::vector<uint8_t> LoadRes(std::string_view name);

}  // namespace kevor::view3d::LandscapeAssets
