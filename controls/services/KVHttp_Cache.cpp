// The browser-cache size and purge through the platform's two Disk Cleanup
// handlers. This platform registers no such handlers, so both members find
// none and report 0; nothing outside the program is ever deleted here.
#include "controls/services/KVHttp.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Error.h"

namespace kevor {

namespace {

// The handler of a class, asked for its cleanup interface; null when the
// class is not registered or does not offer it.
std::shared_ptr<IEmptyVolumeCache> CreateCacheHandler(const char* clsid) {
  auto obj = automation::ClassRegistry::instance().create(clsid);
  return std::dynamic_pointer_cast<IEmptyVolumeCache>(obj);
}

// The drive root of the browser's cache folder; this platform has none.
std::string CacheVolume() { return "   "; }

void InitializeHandler(IEmptyVolumeCache* handler, const char* key, const std::string& volume) {
  winreg::HKEY hkey = 0;
  if (winreg::RegOpenKeyEx(winreg::HKEY_LOCAL_MACHINE, key, 0, winreg::KEY_ALL_ACCESS, &hkey) != 0) return;
  if (handler) {
    std::string displayName, description;
    uint32_t flags = 0;
    handler->Initialize(hkey, volume, &displayName, &description, &flags);
  }
  winreg::RegCloseKey(hkey);
}

}  // namespace

HRESULT KVHttp::ScanProgress(uint64_t, uint32_t, std::string_view) { return S_OK; }
HRESULT KVHttp::PurgeProgress(uint64_t, uint64_t, uint32_t, std::string_view) { return S_OK; }

void KVHttp::InitCacheHandlers() {
  const std::string volume = CacheVolume();
  InitializeHandler(OfflinePagesHandler.get(), kOfflinePagesKey, volume);
  InitializeHandler(InternetCacheHandler.get(), kInternetCacheKey, volume);
}

int64_t KVHttp::ProcessCache(bool purge) {
  OfflinePagesHandler = CreateCacheHandler(kOfflinePagesHandlerClsid);
  InternetCacheHandler = CreateCacheHandler(kInternetCacheHandlerClsid);
  InitCacheHandlers();
  CacheBytes_ = 0;
  auto used = [this](IEmptyVolumeCache* h) -> uint64_t {
    uint64_t bytes = 0;
    if (!h || h->GetSpaceUsed(&bytes, this) != S_OK) return 0;
    return bytes;
  };
  const uint64_t total = used(InternetCacheHandler.get()) + used(OfflinePagesHandler.get());
  CacheBytes_ = static_cast<int64_t>(std::min<uint64_t>(total, INT64_MAX));
  if (purge) {
    if (OfflinePagesHandler) OfflinePagesHandler->Purge(static_cast<uint64_t>(CacheBytes_), this);
    if (InternetCacheHandler) InternetCacheHandler->Purge(static_cast<uint64_t>(CacheBytes_), this);
  }
  uint32_t flags = 0;
  if (OfflinePagesHandler) OfflinePagesHandler->Deactivate(&flags);
  if (InternetCacheHandler) InternetCacheHandler->Deactivate(&flags);
  OfflinePagesHandler.reset();
  InternetCacheHandler.reset();
  return CacheBytes_;
}

int32_t KVHttp::CacheResult(int64_t bytes) {
  if (bytes > INT32_MAX) throw automation::Error(automation::kErrOverflow, "KVHttp");
  return static_cast<int32_t>(bytes);
}

int32_t KVHttp::CacheGetSize() { return CacheResult(ProcessCache(false)); }
int32_t KVHttp::CacheDeleteFiles() { return CacheResult(ProcessCache(true)); }

}  // namespace kevor
