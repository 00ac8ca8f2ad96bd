// A machine without libcurl: nothing is read, nothing crashes, and the
// reason is told.
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "platform/net/Address.h"
#include "platform/net/Curl.h"
#include "platform/net/CurlReader.h"

namespace nettest {
namespace {

class CurlMissing : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // A library name that cannot exist, so every test here runs as if libcurl were absent;
    // TearDown's empty name loads the library again.
    net::ReloadCurlForTests("libkv-no-such-curl.so.4");
  }
  void TearDown() override {
    net::ReloadCurlForTests("");
    NetTest::TearDown();
  }
};

TEST_F(CurlMissing, LoadTellsWhyAndTheFunctionsFail) {
  std::string why;
  EXPECT_EQ(net::LoadCurl(&why), nullptr);
  EXPECT_NE(why.find("libkv-no-such-curl"), std::string::npos) << why;
  // Even without the library the function table is usable: each entry fails with an error value or
  // a null handle instead of crashing.
  const net::CurlApi& curl = net::Curl();
  EXPECT_EQ(curl.easy_init(), nullptr);
  EXPECT_EQ(curl.multi_init(), nullptr);
  EXPECT_EQ(curl.url(), nullptr);
  EXPECT_NE(curl.global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  EXPECT_NE(curl.easy_setopt(nullptr, CURLOPT_URL, "http://127.0.0.1/"), CURLE_OK);
  long code = 0;
  EXPECT_NE(curl.easy_getinfo(nullptr, CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
  EXPECT_NE(curl.multi_add_handle(nullptr, nullptr), CURLM_OK);
  EXPECT_NE(curl.url_set(nullptr, CURLUPART_URL, "http://h/", 0), CURLUE_OK);
  // The error text is not blank even for CURLE_OK, so a message built from it has words in it.
  EXPECT_STRNE(curl.easy_strerror(CURLE_OK), "");
  curl.free(nullptr);
  curl.easy_cleanup(nullptr);
}

TEST_F(CurlMissing, ReadsAndAddressesFailSoftly) {
  net::CurlReader reader;
  net::ReadRequest request;
  request.target = "http://127.0.0.1:9/";
  // Without libcurl the start fails at once: id 0 and nothing left running.
  EXPECT_EQ(reader.Start(request, {}), 0u);
  EXPECT_EQ(reader.Running(), 0u);
  // Address parsing and resolving report failure as well.
  EXPECT_FALSE(net::ParseAddress("http://example.org/a"));
  EXPECT_FALSE(net::ResolveAddress("http://example.org/a/", "b"));
}

TEST_F(CurlMissing, TheLibraryLoadsAgainOnceThere) {
  EXPECT_EQ(net::LoadCurl(), nullptr);
  net::ReloadCurlForTests("");
  EXPECT_NE(net::LoadCurl(), nullptr);
  EXPECT_TRUE(net::ParseAddress("http://example.org/a"));
}

}  // namespace
}  // namespace nettest
