// The folders, separated by ';', in which a retained-mode object looks for
// the files that .x files name. Shared by the object and everything it
// created, so a later SetSearchPath reaches builders made before it.
#pragma once

#include <string>

namespace rm {

struct SearchPath {
  std::string folders;
};

}  // namespace rm
