// The desktop's side of the project type: "*.zuv" files and "emo:"
// addresses open with the main program, shown with the product's icon.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/shell/DesktopAssociation.h"

namespace kevor {

// The icon's name in the icon theme, for Icon= of desktop entries.
inline constexpr const char* kProductIconName = "kevor-zimview";

// The class of the program's windows (WM_CLASS), which the desktop entry
// names (StartupWMClass) so that the desktop ties windows to the entry.
inline constexpr const char* kProductWindowClass = "kevor-zimview";

// The product's icon as `size` x `size` ARGB pixels, rows from the top.
std::vector<uint32_t> ProductIconPixels(int size);

// The association for the main program at `program` (absolute).
shellapi::DesktopAssociation ProjectAssociation(const std::filesystem::path& program);

}  // namespace kevor
