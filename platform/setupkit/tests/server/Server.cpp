// A library with one class that registers when the library loads, and the
// registration entry that the setup kit calls.
#include "platform/automation/ClassRegistry.h"

namespace {
automation::AutoRegister registration{"KitTest.Widget", "{0A1B2C3D-0000-4000-8000-000000000001}", [] {
                                        return automation::ObjectRef();
                                      }};
}  // namespace

extern "C" long DllRegisterServer() { return 0; }
