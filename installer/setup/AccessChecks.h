// The two write tests of the installer's start: may this user write to the
// system folder and to the machine-wide registry?
#pragma once

#include <filesystem>
#include <string>

namespace pkstub {

// Writes "$check$.tmp" into the system folder and reads it back.
bool CanWriteSystemDir();
// Writes the value "CheckDate" under HKLM's installer key and reads it back.
bool CanWriteRegistry();

// Why the folder `folder` cannot be had, for the person: it is a link or a
// file, the place it would be made in (or it) is read-only, or its file
// system cannot hold links and access rights; empty when none of these is
// found.
std::string PlaceCause(const std::filesystem::path& folder);

}  // namespace pkstub
