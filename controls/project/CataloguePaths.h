// Names that project and catalogue object files give for files of the
// working folder and of the catalogue, and the content server's addresses
// of catalogue files. A name from a file never leaves its root.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/Beneath.h"

namespace kevor {

// `relative` joined part by part under the Windows-style folder `root`. A
// leading separator only marks the name as relative to the root. Nothing for
// an empty name, a drive, a colon, a control character or a ".." part.
std::optional<std::string> JoinBeneath(std::string_view root, std::string_view relative);

// The same name as a checked name beneath `root`, for the confined calls of
// platform/fs (no link followed, nothing outside the root); not ok() where
// JoinBeneath gives nothing.
winfs::Beneath CatalogueBeneath(std::string_view root, std::string_view relative);

// A plain file name that a file from outside may give a file of the working
// folder: no folder part, drive, colon or control character, not "." or
// "..", and none of the working files "1.~" and "2.~".
bool IsWorkingFileName(std::string_view name);

// The texture of a mesh override under the catalogue root: the stored full
// path from its "TEXTURES" part on (any letter case), joined under `root`.
// Not ok() when the path holds no "TEXTURES" or would leave the root.
winfs::Beneath TextureBeneath(std::string_view root, std::string_view storedPath);

// The content server's base address (its path ends in "/tom", no trailing
// slash). KV_CONTENT_SERVER in the environment overrides the default.
std::string ContentServerBase();
void SetContentServerBase(std::string url);

// Address of a furnishing group's catalogue file: the base, "/", and the
// stored path lower-cased, in URL form and lower-cased again.
std::string CatalogueFileURL(std::string_view storedPath);

}  // namespace kevor
