// The dial-up state: the first active remote-access connection decides.
#include <vector>

#include "download_control/PublicHTTP.h"
#include "platform/ras/Ras.h"

namespace kvpublic {

namespace {

// 2 when the enumeration fails, -1 when the first connection is connected,
// 0 otherwise (no connection: the empty first record has no status).
int32_t DialUpState() {
  constexpr ras::DWORD kRecords = 256;
  std::vector<ras::RASCONNA> connections(kRecords);
  connections[0].dwSize = sizeof(ras::RASCONNA);
  ras::DWORD size = kRecords * sizeof(ras::RASCONNA);
  ras::DWORD count = 0;
  if (ras::RasEnumConnectionsA(connections.data(), &size, &count) != ras::ERROR_SUCCESS) return 2;
  ras::RASCONNSTATUSA status;
  status.dwSize = sizeof status;
  if (ras::RasGetConnectStatusA(connections[0].hrasconn, &status) != ras::ERROR_SUCCESS) return 0;
  return status.rasconnstate == ras::RASCS_Connected ? -1 : 0;
}

}  // namespace

bool PublicHTTP::Online() const { return DialUpState() != 0; }

}  // namespace kvpublic
