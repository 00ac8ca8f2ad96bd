// The running program's own file and folder.
#pragma once

#include <filesystem>
#include <string>

namespace shellapi {

// The executable of this process (Linux path); empty when it cannot be told.
std::filesystem::path ProgramFile();
// Its folder as the program's Windows-style text, without a trailing "\"
// (see winfs::ToWindows), e.g. "Z:\opt\kevor".
std::string ProgramFolder();

}  // namespace shellapi
