// Fetching a catalogue file that is only a placeholder on disk from the
// content server, through a download control.
#pragma once

#include <string>

#include "platform/automation/Dispatch.h"

namespace kevor {

// Downloads `url` with the download control `http` (RemoteFileName,
// LocalFileName, LoadRemoteFile) into a temporary file in `staging`, a folder
// on one of the private drives where the control writes, and puts it in place
// of `file` only when the transfer completed and left at least 100 bytes: a
// cut-short download never counts as present. The catalogue itself may lie
// anywhere the program chose. True when `file` was replaced.
bool FetchCatalogueFile(automation::Dispatch& http, const std::string& url, const std::string& file,
                        const std::string& staging);

}  // namespace kevor
