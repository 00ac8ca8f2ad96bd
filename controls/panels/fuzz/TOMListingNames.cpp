// Folder and file names of a catalogue come from the content server: any
// bytes must give paths, captions and pattern matches without harm.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/panels/TOMListing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\0');
  const std::string_view name = all.substr(0, cut);
  const std::string_view pattern = cut == std::string_view::npos ? std::string_view("*.THN") : all.substr(cut + 1);
  using namespace kevor::TOMListing;
  const std::string full = FullPath(std::string("C:\\DB\\") + std::string(name));
  ParentFolder(full);
  MatchesPattern(name, pattern.substr(0, 64));
  CatalogueFile(name, size & 1);
  FileCaption(name);
  FolderCaption(full);
  IsRoot(name, pattern);
  return 0;
}
