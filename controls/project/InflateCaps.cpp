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

}  // namespace kevor
