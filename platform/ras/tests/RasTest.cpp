// The dial-up state the download control asks about: this machine's answer
// and a service tests install.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ras/Ras.h"

namespace {

using namespace ras;

TEST(Ras, ThisMachineListsNoConnectionAndRefusesBadBuffers) {
  // Null puts back the built-in service, so this test does not depend on what an earlier test
  // installed.
  SetDialUpService(nullptr);
  RASCONNA conns[2];
  conns[0].dwSize = sizeof(RASCONNA);
  // In the cases, a cb of sizeof(RASCONNA) - 1, 411, is one byte short of one record and refused,
  // while 412 is enough.
  struct Case {
    const char* what;
    RASCONNA* buffer;
    DWORD cb;
    DWORD firstSize;
    DWORD want;
  } cases[] = {
      {"room for two", conns, sizeof conns, sizeof(RASCONNA), ERROR_SUCCESS},
      {"room for one", conns, sizeof(RASCONNA), sizeof(RASCONNA), ERROR_SUCCESS},
      {"too small a buffer", conns, sizeof(RASCONNA) - 1, sizeof(RASCONNA), ERROR_INVALID_SIZE},
      {"a record of another size", conns, sizeof conns, 32, ERROR_INVALID_SIZE},
      {"no buffer", nullptr, sizeof conns, sizeof(RASCONNA), ERROR_INVALID_SIZE},
  };
  // Each case resets the first record's dwSize and seeds count with 99, so a success must really
  // write 0.
  for (const Case& c : cases) {
    conns[0].dwSize = c.firstSize;
    DWORD cb = c.cb, count = 99;
    EXPECT_EQ(RasEnumConnectionsA(c.buffer, &cb, &count), c.want) << c.what;
    if (c.want == ERROR_SUCCESS) EXPECT_EQ(count, 0u) << c.what;
  }
  // A valid first record again, so the two calls below fail only on their null lpcb or
  // lpcConnections.
  conns[0].dwSize = sizeof(RASCONNA);
  DWORD cb = sizeof conns, count = 0;
  EXPECT_EQ(RasEnumConnectionsA(conns, nullptr, &count), ERROR_INVALID_SIZE);
  EXPECT_EQ(RasEnumConnectionsA(conns, &cb, nullptr), ERROR_INVALID_SIZE);

  RASCONNSTATUSA status;
  status.dwSize = sizeof status;
  EXPECT_EQ(RasGetConnectStatusA(1, &status), ERROR_INVALID_HANDLE);
  // A dwSize of 12 fails in RasGetConnectStatusA itself, before the service's invalid-handle
  // answer.
  status.dwSize = 12;
  EXPECT_EQ(RasGetConnectStatusA(1, &status), ERROR_INVALID_SIZE);
  EXPECT_EQ(RasGetConnectStatusA(1, nullptr), ERROR_INVALID_SIZE);
}

// One connection, connected.
class OneConnection final : public DialUpService {
 public:
  // Ignores the size fields and writes handle 7 into the first record, the only handle
  // GetConnectStatus accepts.
  DWORD EnumConnections(RASCONNA* conns, DWORD* cb, DWORD* count) override {
    *count = 1;
    conns[0].hrasconn = 7;
    *cb = sizeof(RASCONNA);
    return ERROR_SUCCESS;
  }
  DWORD GetConnectStatus(HRASCONN h, RASCONNSTATUSA* status) override {
    if (h != 7) return ERROR_INVALID_HANDLE;
    status->rasconnstate = RASCS_Connected;
    return ERROR_SUCCESS;
  }
};

TEST(Ras, AnInstalledServiceAnswersUntilTakenBack) {
  SetDialUpService(std::make_shared<OneConnection>());
  RASCONNA conn;
  conn.dwSize = sizeof conn;
  DWORD cb = sizeof conn, count = 0;
  EXPECT_EQ(RasEnumConnectionsA(&conn, &cb, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 1u);
  RASCONNSTATUSA status;
  status.dwSize = sizeof status;
  EXPECT_EQ(RasGetConnectStatusA(conn.hrasconn, &status), ERROR_SUCCESS);
  EXPECT_EQ(status.rasconnstate, RASCS_Connected);

  // Count is seeded with 5, so reading back zero shows the built-in service answers again after
  // null.
  SetDialUpService(nullptr);
  count = 5;
  EXPECT_EQ(RasEnumConnectionsA(&conn, &cb, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 0u);
}

}  // namespace
