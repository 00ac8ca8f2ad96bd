// The platform's Disk Cleanup handler interface as the download control
// calls it. Handlers are in-process objects created by class identifier
// through the class registry; this platform registers none, tests register
// their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"

namespace kevor {

using HRESULT = int32_t;
// HRESULT success and generic-failure values in the form the handler interface returns them.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// Class identifiers of the two cache handlers. The control creates these handlers through the
// class registry.
inline constexpr const char* kInternetCacheHandlerClsid = "{9B0EFD60-F7B0-11D0-BAEF-00C04FC308C9}";
inline constexpr const char* kOfflinePagesHandlerClsid = "{8E6E6079-0CB7-11D2-8F10-0000F87ABD16}";
// Interface identifiers requested from, and handed to, a handler.
inline constexpr const char* kIID_IEmptyVolumeCache = "{8FCE5227-04DA-11d1-A004-00805F8ABE06}";
inline constexpr const char* kIID_IEmptyVolumeCacheCallBack = "{6E793361-73C6-11D0-8469-00AA00442901}";
// Registry paths of the two handlers' entries.
inline constexpr const char* kInternetCacheKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VolumeCaches\\Internet Cache Files";
inline constexpr const char* kOfflinePagesKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VolumeCaches\\Offline Pages Files";

// Progress sink that a handler calls during GetSpaceUsed and Purge. Its return value tells the
// handler whether to go on.
class IEmptyVolumeCacheCallBack {
 public:
  virtual ~IEmptyVolumeCacheCallBack() = default;
  virtual HRESULT ScanProgress(uint64_t dwlSpaceUsed, uint32_t dwFlags, std::string_view pcwszStatus) = 0;
  virtual HRESULT PurgeProgress(uint64_t dwlSpaceFreed, uint64_t dwlSpaceToFree, uint32_t dwFlags,
                                std::string_view pcwszStatus) = 0;
};

// Cleanup handler. In the interface's usual use, Initialize comes first, then GetSpaceUsed and
// Purge, and Deactivate last.
class IEmptyVolumeCache {
 public:
  virtual ~IEmptyVolumeCache() = default;
  // The handler fills the display name, description and flags through the out-pointers.
  virtual HRESULT Initialize(winreg::HKEY hkRegKey, std::string_view pcwszVolume, std::string* ppwszDisplayName,
                             std::string* ppwszDescription, uint32_t* pdwFlags) = 0;
  virtual HRESULT GetSpaceUsed(uint64_t* pdwlSpaceUsed, IEmptyVolumeCacheCallBack* picb) = 0;
  // Frees up to dwlSpaceToFree bytes and reports through picb.
  virtual HRESULT Purge(uint64_t dwlSpaceToFree, IEmptyVolumeCacheCallBack* picb) = 0;
  virtual HRESULT Deactivate(uint32_t* pdwFlags) = 0;
};

}  // namespace kevor
