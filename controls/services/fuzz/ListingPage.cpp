// Listing pages come from a web server: any bytes must parse without harm,
// and the counts must match the lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "controls/services/CLS_WebSite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view page(reinterpret_cast<const char*>(data) + 1, size - 1);
  kevor::CLS_WebSite site;
  site.ParseContent(page, data[0] & 1 ? -1 : 0);
  for (int32_t i = 0; i <= site.DirectoryCount + 1; ++i) (void)site.Directories(i);
  for (int32_t i = 0; i <= site.PictureCount + 1; ++i) (void)site.Pictures(i);
  if (site.DirectoryCount > 0 && site.Directories(site.DirectoryCount + 1) != "") std::abort();
  return 0;
}
