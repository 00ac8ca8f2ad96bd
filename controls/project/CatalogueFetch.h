// Fetching a catalogue file from the content server through a download
// control, into a temporary file that replaces the target only when complete.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "controls/services/DownloadControl.h"
#include "platform/automation/Dispatch.h"
#include "platform/fs/Beneath.h"

namespace kevor {

struct CatalogueFetchResult {
  int64_t received = 0;  // bytes that arrived (also when refused)
  bool taken = false;    // `file` was replaced
  // Why the download failed (the control's LastFailure).
  DownloadControl::Failure failure = DownloadControl::Failure::None;
};

// Puts a complete download (the staged file `part`) in place of the target
// instead of the plain rename; false when it is not taken.
using CatalogueTakeOver = std::function<bool(const winfs::Beneath& part)>;

// Downloads `url` with the download control `http` (RemoteFileName,
// LocalFileName, LoadRemoteFile; a KVHttp or its extender) into a temporary
// file in `staging`, a folder on one of the private drives where the control
// writes, and puts it in place of `target` only when the transfer completed
// with minBytes..maxBytes bytes: a cut-short or oversized download never
// counts as present. The control cuts a body that grows beyond maxBytes as it
// arrives, and a download of up to 4 MiB may take 2 minutes (others: the
// control's setting). Missing folders of the target are made, and the file is
// renamed or written, through the confined calls of platform/fs: no link
// below the target's root is followed and nothing is written outside it.
CatalogueFetchResult FetchCatalogueFile(automation::Dispatch& http, const std::string& url,
                                        const winfs::Beneath& target, const std::string& staging, int64_t minBytes,
                                        int64_t maxBytes, const CatalogueTakeOver& takeOver = {});

// The largest catalogue data file accepted, by its file name: an object file
// (".DMO") whose content fits the object inflation cap, or a picture file.
int64_t LargestCatalogueFile(const std::string& file);

// A placeholder of a data file (100 bytes to LargestCatalogueFile of its
// name). True when `target` was replaced.
bool FetchCatalogueFile(automation::Dispatch& http, const std::string& url, const winfs::Beneath& target,
                        const std::string& staging);

}  // namespace kevor
