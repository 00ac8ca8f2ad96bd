// The dial-up (remote access) functions the download control asks about the
// connection state. This machine has no dial-up service: the enumeration
// succeeds and lists no connection. Tests install a service of their own.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/WinTypes.h"

namespace ras {

using win32::DWORD;
using HRASCONN = uint32_t;

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
inline constexpr DWORD ERROR_INVALID_SIZE = 632;
inline constexpr DWORD RASCS_Connected = 0x2000;
inline constexpr DWORD RASCS_Disconnected = 0x2001;

// The connection records in their 32-bit layout: 412 and 160 bytes.
struct RASCONNA {
  DWORD dwSize = 0;
  HRASCONN hrasconn = 0;
  char szEntryName[257] = {};
  char szDeviceType[17] = {};
  char szDeviceName[129] = {};
};
static_assert(sizeof(RASCONNA) == 412);

struct RASCONNSTATUSA {
  DWORD dwSize = 0;
  DWORD rasconnstate = 0;
  DWORD dwError = 0;
  char szDeviceType[17] = {};
  char szDeviceName[129] = {};
};
static_assert(sizeof(RASCONNSTATUSA) == 160);

// Fills up to *lpcb / sizeof(RASCONNA) records (the first record's dwSize
// must hold that size) and sets *lpcConnections; *lpcb receives the size
// needed.
DWORD RasEnumConnectionsA(RASCONNA* lprasconn, DWORD* lpcb, DWORD* lpcConnections);
// The state of one connection; ERROR_INVALID_HANDLE for an unknown one.
DWORD RasGetConnectStatusA(HRASCONN hrasconn, RASCONNSTATUSA* lprasconnstatus);

// What answers the two calls.
class DialUpService {
 public:
  virtual ~DialUpService();
  virtual DWORD EnumConnections(RASCONNA* lprasconn, DWORD* lpcb, DWORD* lpcConnections) = 0;
  virtual DWORD GetConnectStatus(HRASCONN hrasconn, RASCONNSTATUSA* status) = 0;
};

// Installs a service (tests); null goes back to this machine's, which has none.
void SetDialUpService(std::shared_ptr<DialUpService> service);

}  // namespace ras
