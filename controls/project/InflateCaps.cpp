#include "controls/project/InflateCaps.h"

namespace kevor {

namespace {
uint64_t projectCap = kDefaultProjectInflateCap;
uint64_t objectCap = kDefaultObjectInflateCap;
}  // namespace

uint64_t ProjectInflateCap() { return projectCap; }
void SetProjectInflateCap(uint64_t bytes) { projectCap = bytes; }
uint64_t ObjectInflateCap() { return objectCap; }
void SetObjectInflateCap(uint64_t bytes) { objectCap = bytes; }

void InflateCapped(automation::Dispatch& zip, const std::string& input, const std::string& output, uint64_t cap) {
  zip.put("MaxOutputSize", automation::Variant(static_cast<double>(cap)));
  zip.put("InputFileName", automation::Variant(input));
  zip.put("OutputFileName", automation::Variant(output));
  zip.call("Decompress");
}

}  // namespace kevor
