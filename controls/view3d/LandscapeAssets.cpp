/*
 * Gets a landscape picture's bytes from the embedded resources, passing the compiled-in bytes
 * found under that name.
 */
#include "controls/view3d/LandscapeAssets.h"

#include "platform/forms/Resources.h"

namespace kevor::view3d::LandscapeAssets {

std::vector<uint8_t> LoadRes(std::string_view name) { return forms::LoadEmbeddedResource("KEVOR_ZM", name, Find(name)); }

}  // namespace kevor::view3d::LandscapeAssets
