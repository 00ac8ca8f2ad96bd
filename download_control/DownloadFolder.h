// Where the download control may write. A page names the target file, so the
// name only chooses a plain file name inside the user's download folder:
// the XDG download folder when there is one, else a private folder of the
// program's own. Nothing is ever written elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fs/Beneath.h"

namespace kvpublic {

// The folder downloads go to: the chosen one, else the XDG download folder
// when it is a real folder of the user (no link) other than the home folder
// itself, else "Downloads" in the user base. A chosen or own folder must be
// a private folder (see winfs::CreatePrivateFolder; created when missing).
// Empty when none of them can be had; nothing is then written. Test runs
// (KV_TEST=1) never use the user's own folder.
std::filesystem::path DownloadFolder();
// Hosts and tests may choose the folder; an empty path restores the default.
void SetDownloadFolder(std::filesystem::path folder);

// The last part of a name given with "\" or "/" separators, without
// surrounding blanks; empty when that is nothing, "." or "..", or holds a
// control character or NUL, or is longer than a file name may be.
std::string PlainFileName(std::string_view given);

// The file inside the download folder that a given name stands for, as a
// checked name that is opened without following links; not ok() when the
// name reduces to nothing or starts with ".", or there is no folder.
winfs::Beneath TargetFile(std::string_view given);

}  // namespace kvpublic
