/*
 * Checks how ParseAddress reads URLs into host, port and user info, and how ResolveAddress
 * resolves redirect targets against the current address. It also runs a CurlReader against two
 * loopback servers, one TLS and one plain. These tests show that a request's AddressRule is
 * applied to the starting address and to every followed redirect, and that the TLS server is
 * accepted only while the test certificate authority is set.
 */
#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "NetFixture.h"
#include "platform/fs/Folders.h"
#include "platform/net/Address.h"
#include "platform/net/CurlReader.h"

namespace nettest {
namespace {

TEST(Address, ReadAsTheTransferConnects) {
  struct Case {
    const char* url;
    const char* host;  // nullptr: refused
    int port;
    bool userInfo;
  } cases[] = {
      {"https://www.kevor.example/KVSETUP", "www.kevor.example", 443, false},
      {"HTTPS://WWW.Kevor.Example:443/a", "www.kevor.example", 443, false},
      {"https://%77ww.kevor.example/", "www.kevor.example", 443, false},  // escapes decoded
      {"https://0x7f.1:8443/x", "127.0.0.1", 8443, false},               // numeric forms normalised
      {"https://[::1]:8443/x", "[::1]", 8443, false},
      {"http://h.example/", "h.example", 80, false},
      {"https://www.kevor.example#@evil.example/", "www.kevor.example", 443, false},
      {"https://www.kevor.example%2F@evil.example/", "evil.example", 443, true},
      {"https://u:p@www.kevor.example/", "www.kevor.example", 443, true},
      {"https://www.kevor.example\\@evil.example/KVSETUP", nullptr, 0, false},  // backslash
      {"https://www.kevor.example/a b", nullptr, 0, false},
      {"https://www.kevor.example:0/", nullptr, 0, false},
      {"https://www.kevor.example:99999/", nullptr, 0, false},
      {"https:www.kevor.example/x", nullptr, 0, false},
      {"www.kevor.example/x", nullptr, 0, false},
      {"", nullptr, 0, false},
  };
  // ASSERT stops the test at the first wrong refusal, so the field checks below never touch an
  // empty result; each message names the URL.
  for (const auto& c : cases) {
    const auto a = net::ParseAddress(c.url);
    ASSERT_EQ(a.has_value(), c.host != nullptr) << c.url;
    if (!a) continue;
    EXPECT_EQ(a->host, c.host) << c.url;
    EXPECT_EQ(a->port, c.port) << c.url;
    EXPECT_EQ(a->userInfo, c.userInfo) << c.url;
  }
  // A percent-escaped zone id after an IPv6 literal is reported through the zone flag.
  EXPECT_TRUE(net::ParseAddress("https://[fe80::1%25eth0]/")->zone);
  EXPECT_EQ(net::ParseAddress("https://%77ww.kevor.example/x")->url, "https://www.kevor.example/x");
}

TEST(Address, RedirectsResolveAgainstTheCurrentAddress) {
  const char* base = "https://www.kevor.example/setup/a.exe";
  // A relative target replaces the last path segment, a scheme-relative one takes a new host, and
  // a target with a backslash before "@" is refused, as it is in ParseAddress.
  EXPECT_EQ(net::ResolveAddress(base, "b.exe")->url, "https://www.kevor.example/setup/b.exe");
  EXPECT_EQ(net::ResolveAddress(base, "//evil.example/x")->host, "evil.example");
  EXPECT_EQ(net::ResolveAddress(base, "http://www.kevor.example/x")->scheme, "http");
  EXPECT_FALSE(net::ResolveAddress(base, "https://x.example\\@evil.example/"));
}

// Reads bound to one https origin against a loopback server whose
// certificate comes from the test authority.
class AddressRuleTest : public NetTest {
 protected:
  // The servers are made once for the whole suite and deleted in TearDownTestSuite; plain_ answers
  // over http for the cases that leave https.
  static void SetUpTestSuite() {
    tls_ = new LoopbackServer(LoopbackServer::Tls{});
    plain_ = new LoopbackServer;
  }
  static void TearDownTestSuite() {
    delete tls_;
    delete plain_;
  }
  void SetUp() override {
    NetTest::SetUp();
    // Every test trusts the loopback authority, and TearDown clears it again, so the next test
    // starts without it.
    net::SetTestCertificateAuthority(LoopbackServer::kTestAuthority);
  }
  void TearDown() override {
    reader_.reset();
    net::SetTestCertificateAuthority({});
    NetTest::TearDown();
  }
  net::ReadState Read(const std::string& target) {
    const std::string origin = tls_->url("");
    net::ReadRequest rq;
    rq.target = target;
    // Only https addresses with exactly the origin's parsed host and port pass. The same server
    // reached as "localhost" therefore fails, because the hosts are compared as parsed and not by
    // where they lead.
    rq.allow = [origin](const std::string& url) {
      const auto a = net::ParseAddress(url);
      const auto o = net::ParseAddress(origin);
      return a && a->scheme == "https" && a->host == o->host && a->port == o->port;
    };
    ReadLog log;
    EXPECT_NE(reader_->Start(rq, log.events()), 0u);
    // A read that never completes returns a default ReadState, whose Running outcome fails any
    // ok() check.
    EXPECT_TRUE(PumpUntil([&] { return log.complete.has_value(); }));
    return log.complete.value_or(net::ReadState{});
  }

  static LoopbackServer *tls_, *plain_;
  winfs::ScopedUserBase base_;
  std::unique_ptr<net::CurlReader> reader_ = std::make_unique<net::CurlReader>();
};
// Set in SetUpTestSuite; they stay null outside the suite.
LoopbackServer* AddressRuleTest::tls_ = nullptr;
LoopbackServer* AddressRuleTest::plain_ = nullptr;

TEST_F(AddressRuleTest, EveryHopAndTheFinalAddressMustPass) {
  const std::string port = std::to_string(tls_->port());
  struct Case {
    std::string target;
    bool done;
  } cases[] = {
      {tls_->url("/file?size=500"), true},
      {tls_->url("/redirect-to?to=/file%3Fsize%3D500"), true},  // same origin
      {tls_->url("/redirect-to?to=https://localhost:" + port + "/file"), false},   // another host
      {tls_->url("/redirect-to?to=http://127.0.0.1:" + std::to_string(plain_->port()) + "/file"), false},
      {plain_->url("/file?size=500"), false},
      // Only a 3xx response is followed: a foreign Location elsewhere is no hop.
      {tls_->url("/located?to=https://localhost:" + port + "/file"), true},
      {tls_->url("/located?status=201&to=http://127.0.0.1:" + std::to_string(plain_->port()) + "/file"), true},
      {"https://localhost:" + port + "/file?size=500", false},
  };
  // Passing reads must hold all 500 bytes. Refused ones must report 0 bytes, since a failed read
  // reports no part of a body. For example, the 201 response with a foreign http Location still
  // completes, because only a 3xx response is followed.
  for (const auto& c : cases) {
    const net::ReadState s = Read(c.target);
    EXPECT_EQ(s.ok(), c.done) << c.target << ": " << s.message;
    EXPECT_EQ(s.bytesRead, c.done ? 500 : 0) << c.target;
  }
}

TEST_F(AddressRuleTest, OnlyTheTestAuthorityMakesTheServerTrusted) {
  // Clearing the authority again within the test makes the same server's certificate untrusted, so
  // the read ends as Failed.
  net::SetTestCertificateAuthority({});
  EXPECT_EQ(Read(tls_->url("/file?size=10")).outcome, net::ReadOutcome::Failed);
}

}  // namespace
}  // namespace nettest
