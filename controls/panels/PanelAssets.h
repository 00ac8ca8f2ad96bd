// The pictures the tool panels carry as resources of the control library:
// the transparency swatches "TL01" to "TL10" (JPEG) and the browser's folder
// pictures "FOLDER" and "FOLDERBACK" (24-bit BMP). They are compiled in from
// assets/panels, named by their file name without extension, upper-cased.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kevor::PanelAssets {

// The bytes of a resource; empty when there is none of that name.
std::span<const uint8_t> Find(std::string_view name);

// The raw-data resource of that name as the control library carries it
// (registered with the framework on first use); empty when there is none.
std::vector<uint8_t> LoadRes(std::string_view name);

}  // namespace kevor::PanelAssets
