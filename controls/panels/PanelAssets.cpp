/*
 * Loads the named resource through the framework, passing Find's bytes under the library name
 * KEVOR_ZM.
 */
#include "controls/panels/PanelAssets.h"

#include "platform/forms/Resources.h"

namespace kevor::PanelAssets {

std::vector<uint8_t> LoadRes(std::string_view name) { return forms::LoadEmbeddedResource("KEVOR_ZM", name, Find(name)); }

}  // namespace kevor::PanelAssets
