/*
 * Forwards both dial-up calls to one process-wide installed service, initially a built-in one that
 * lists no connections; SetDialUpService swaps it, and null restores the built-in one.
 */
#include "platform/ras/Ras.h"

#include <utility>

namespace ras {

DialUpService::~DialUpService() = default;

namespace {

// No dial-up connections exist on this machine.
class NoDialUp final : public DialUpService {
 public:
  DWORD EnumConnections(RASCONNA* lprasconn, DWORD* lpcb, DWORD* lpcConnections) override {
    if (!lpcb || !lpcConnections) return ERROR_INVALID_SIZE;
    // Needs room for at least one record whose dwSize is 412; *lpcb is left as given even on
    // success.
    if (!lprasconn || *lpcb < sizeof(RASCONNA) || lprasconn->dwSize != sizeof(RASCONNA)) return ERROR_INVALID_SIZE;
    *lpcConnections = 0;
    return ERROR_SUCCESS;
  }
  DWORD GetConnectStatus(HRASCONN, RASCONNSTATUSA*) override { return ERROR_INVALID_HANDLE; }
};

std::shared_ptr<DialUpService>& Installed() {
  static std::shared_ptr<DialUpService> service = std::make_shared<NoDialUp>();
  return service;
}

}  // namespace

void SetDialUpService(std::shared_ptr<DialUpService> service) {
  Installed() = service ? std::move(service) : std::make_shared<NoDialUp>();
}

DWORD RasEnumConnectionsA(RASCONNA* lprasconn, DWORD* lpcb, DWORD* lpcConnections) {
  return Installed()->EnumConnections(lprasconn, lpcb, lpcConnections);
}

DWORD RasGetConnectStatusA(HRASCONN hrasconn, RASCONNSTATUSA* lprasconnstatus) {
  // Checked before dispatch, so any installed service only sees a status record whose dwSize is
  // 160.
  if (!lprasconnstatus || lprasconnstatus->dwSize != sizeof(RASCONNSTATUSA)) return ERROR_INVALID_SIZE;
  return Installed()->GetConnectStatus(hrasconn, lprasconnstatus);
}

}  // namespace ras
