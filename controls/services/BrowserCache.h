// The browser-cache size and purge that both download controls offer,
// through the platform's two Disk Cleanup handlers ("Internet Cache Files"
// and "Offline Pages Files"). This platform registers no such handlers, so
// both report 0 here and nothing outside the program is ever deleted.
#pragma once

#include <cstdint>

#include "controls/services/IEmptyVolumeCache.h"

namespace kevor {

// Creates both handlers, adds up the space they report as used, purges both
// when asked, releases them and returns the sum in bytes. Failures of the
// handlers are ignored. `callback` receives the handlers' progress calls.
int64_t ProcessBrowserCache(bool purge, IEmptyVolumeCacheCallBack* callback);

// A cache size as the controls' 32-bit result: overflow error 6 beyond it,
// raised with `source` as the error's source.
int32_t BrowserCacheResult(int64_t bytes, const char* source);

}  // namespace kevor
