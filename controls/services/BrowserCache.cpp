/*
 * Measures the browser cache and optionally empties it through two cleanup handlers created by
 * class id. Each handler is initialized from its own key under HKEY_LOCAL_MACHINE and the cache
 * volume. ProcessBrowserCache then takes each one through Initialize, GetSpaceUsed, Purge when
 * asked, and Deactivate, in that order, and skips a handler that could not be created.
 * BrowserCacheResult narrows the byte count for 32-bit callers.
 */
#include "controls/services/BrowserCache.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Error.h"

namespace kevor {

namespace {

// The handler of a class, asked for its cleanup interface; null when the
// class is not registered or does not offer it.
std::shared_ptr<IEmptyVolumeCache> CreateCacheHandler(const char* clsid) {
  auto obj = automation::ClassRegistry::instance().create(clsid);
  // dynamic_pointer_cast gives null when the created object lacks the cleanup interface, and every
  // later step tests for that null.
  return std::dynamic_pointer_cast<IEmptyVolumeCache>(obj);
}

// The drive root of the browser's cache folder; this platform has none.
std::string CacheVolume() { return "   "; }

void InitializeHandler(IEmptyVolumeCache* handler, const char* key, const std::string& volume) {
  winreg::HKEY hkey = 0;
  // When the key cannot be opened, Initialize is skipped and the function returns before
  // RegCloseKey, which only runs on an opened key.
  if (winreg::RegOpenKeyEx(winreg::HKEY_LOCAL_MACHINE, key, 0, winreg::KEY_ALL_ACCESS, &hkey) != 0) return;
  if (handler) {
    std::string displayName, description;
    uint32_t flags = 0;
    handler->Initialize(hkey, volume, &displayName, &description, &flags);
  }
  winreg::RegCloseKey(hkey);
}

}  // namespace

int64_t ProcessBrowserCache(bool purge, IEmptyVolumeCacheCallBack* callback) {
  auto OfflinePagesHandler = CreateCacheHandler(kOfflinePagesHandlerClsid);
  auto InternetCacheHandler = CreateCacheHandler(kInternetCacheHandlerClsid);
  const std::string volume = CacheVolume();
  InitializeHandler(OfflinePagesHandler.get(), kOfflinePagesKey, volume);
  InitializeHandler(InternetCacheHandler.get(), kInternetCacheKey, volume);
  auto used = [callback](IEmptyVolumeCache* h) -> uint64_t {
    uint64_t bytes = 0;
    // A handler that is null or returns anything other than S_OK counts as 0 bytes.
    if (!h || h->GetSpaceUsed(&bytes, callback) != S_OK) return 0;
    return bytes;
  };
  const uint64_t total = used(InternetCacheHandler.get()) + used(OfflinePagesHandler.get());
  // A sum past INT64_MAX is held at INT64_MAX, so the signed result is never negative.
  const auto bytes = static_cast<int64_t>(std::min<uint64_t>(total, INT64_MAX));
  if (purge) {
    if (OfflinePagesHandler) OfflinePagesHandler->Purge(static_cast<uint64_t>(bytes), callback);
    if (InternetCacheHandler) InternetCacheHandler->Purge(static_cast<uint64_t>(bytes), callback);
  }
  uint32_t flags = 0;
  if (OfflinePagesHandler) OfflinePagesHandler->Deactivate(&flags);
  if (InternetCacheHandler) InternetCacheHandler->Deactivate(&flags);
  return bytes;
}

int32_t BrowserCacheResult(int64_t bytes, const char* source) {
  if (bytes > INT32_MAX) throw automation::Error(automation::kErrOverflow, source);
  return static_cast<int32_t>(bytes);
}

}  // namespace kevor
