// The store file is outside input: any bytes must parse without harm, and
// what was kept must come back unchanged, and whole, through another write
// and read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  winreg::RegTree tree = winreg::RegTree::parse(in);
  std::string once = tree.serialize();
  winreg::ParseReport report;
  if (winreg::RegTree::parse(once, &report).serialize() != once || !report.whole) std::abort();
  return 0;
}
