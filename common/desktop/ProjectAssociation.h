// The desktop's side of the project type: "*.zuv" files and "emo:"
// addresses open with the main program, shown with the product's icon.
#pragma once

#include <filesystem>

#include "platform/shell/DesktopAssociation.h"

namespace kevor {

// The icon's name in the icon theme, for Icon= of desktop entries.
inline constexpr const char* kProductIconName = "kevor-zimview";

// The association for the main program at `program` (absolute).
shellapi::DesktopAssociation ProjectAssociation(const std::filesystem::path& program);

}  // namespace kevor
