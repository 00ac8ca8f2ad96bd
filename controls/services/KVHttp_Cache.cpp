// The browser-cache members through the routine both download controls share.
#include "controls/services/BrowserCache.h"
#include "controls/services/KVHttp.h"

namespace kevor {

HRESULT KVHttp::ScanProgress(uint64_t, uint32_t, std::string_view) { return S_OK; }
HRESULT KVHttp::PurgeProgress(uint64_t, uint64_t, uint32_t, std::string_view) { return S_OK; }

int32_t KVHttp::CacheGetSize() { return BrowserCacheResult(ProcessBrowserCache(false, this), "KVHttp"); }
int32_t KVHttp::CacheDeleteFiles() { return BrowserCacheResult(ProcessBrowserCache(true, this), "KVHttp"); }

}  // namespace kevor
