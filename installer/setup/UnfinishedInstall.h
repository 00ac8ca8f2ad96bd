// An install that did not finish stays removable: beside its manifest lies
// a marker ("<manifest>.UNFINISHED") from the install's first file until it
// completes, held locked by the setup that writes it. A marker nobody holds
// belongs to an install whose setup ended without completing it (an
// incomplete finish page however it was left, a killed setup); the next
// setup's start offers to remove that install or to finish it.
#pragma once

#include <string>
#include <vector>

namespace pkstub {

inline constexpr const char* kUnfinishedSuffix = ".UNFINISHED";

// Makes the marker of `manifest` (a chosen path, as State().ManifestPath)
// and holds it locked until MarkFinished or the process's end.
bool MarkUnfinished(const std::string& manifest);
// The install completed (or was removed): the marker goes.
void MarkFinished(const std::string& manifest);
// The setup's run ends: the markers it holds are let go, as its process's
// end would (they stay on disk).
void ReleaseMarkers();

struct UnfinishedInstall {
  std::string manifest;  // the manifest's path, as the uninstaller takes it
  std::string title;     // the setup's title, from the manifest
};
// The installs below `manifestDir` whose marker no running setup holds and
// whose manifest can be read; a marker without its manifest is removed.
std::vector<UnfinishedInstall> UnfinishedInstalls(const std::string& manifestDir);

}  // namespace pkstub
