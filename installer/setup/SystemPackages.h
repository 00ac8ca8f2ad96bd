// The Debian packages the installed program needs at run time beyond what
// it carries: a setup names those that are missing on its finish page.
#pragma once

#include <string>
#include <vector>

namespace pkstub {

// Whether the system's loader finds and loads the library `soname` as the
// installed program would: already loaded here, or loaded in a child
// process, so that nothing of it stays in the installer.
bool LibraryLoads(const std::string& soname);

// The packages among `needed` (library and package, in pairs) whose library
// does not load.
struct NeededPackage {
  std::string soname;
  std::string package;
};
std::vector<std::string> MissingPackages(const std::vector<NeededPackage>& needed);

// What the program needs: the web engine its portal shows pages with (by
// its library's soname).
const std::vector<NeededPackage>& ProgramPackages();

}  // namespace pkstub
