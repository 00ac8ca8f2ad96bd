#include "controls/view3d/LandscapeAssets.h"

#include "platform/automation/Error.h"
#include "platform/forms/Resources.h"

namespace kevor::view3d::LandscapeAssets {

std::vector<uint8_t> LoadRes(std::string_view name) {
  constexpr const char* kLibrary = "KEVOR_ZM";
  if (!forms::HasResource(name, forms::kRawDataResource, kLibrary)) {
    const auto bytes = Find(name);
    if (bytes.empty()) return {};
    forms::AddResource(kLibrary, name, {bytes.begin(), bytes.end()});
  }
  try {
    return forms::LoadResData(name, forms::kRawDataResource, kLibrary);
  } catch (const automation::Error&) {
    return {};
  }
}

}  // namespace kevor::view3d::LandscapeAssets
