// Placeholders fetched from a loopback content server through the download
// control: a complete file replaces the placeholder; a missing file or a
// body cut short leaves it as it was and nothing beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/project/CatalogueFetch.h"
#include "controls/project/CataloguePaths.h"
#include "controls/project/tests/CatalogueServer.h"
#include "controls/services/KVHttp.h"
#include "controls/services/forAsyncTransfer.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"
#include "platform/forms/Framework.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/net/CurlReader.h"
#include "platform/net/Reader.h"

namespace kevor {
namespace {

namespace fs = std::filesystem;

class CatalogueFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::ResetFramework();
    net::SetReader(std::make_shared<net::CurlReader>());
    form = std::make_shared<forms::Form>();
    form->Load();
    http = forms::PlaceUserControl(*form, std::make_shared<KVHttp>(), "HTTP", 0, 0, 4665, 660);
    SetContentServerBase(server.base());
  }
  void TearDown() override {
    form->Unload();
    http.reset();
    form.reset();
    forAsyncTransfer::Discard();
    net::SetReader(nullptr);
    forms::ResetFramework();
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  winfs::ScopedUserBase base;
  testing::CatalogueServer server;
  std::shared_ptr<forms::Form> form;
  forms::ExtenderRef http;
};

// Disabled: the fixture's catalogue lies outside the private drives, where the
// download control no longer writes; fixture to move.
TEST_F(CatalogueFetchTest, DISABLED_OnlyACompleteDownloadReplacesThePlaceholder) {
  const std::string body(5000, 'o');
  server.Serve("/tom//objects/moebel/tisch.dmo", body);
  struct Case {
    std::string stored;  // as a project stores it
    bool replaced;
  };
  const Case cases[] = {
      {"\\OBJECTS\\MOEBEL\\TISCH.DMO", true},
      {"\\OBJECTS\\MOEBEL\\GONE.DMO", false},  // 404
      {"\\CUT\\TISCH.DMO", false},             // cut short
  };
  for (const Case& c : cases) {
    const fs::path dir = base.path() / "db";
    const std::string file = *JoinBeneath(winfs::ToWindows(dir), c.stored);
    fs::create_directories(winfs::Resolve(file).parent_path());
    std::ofstream(winfs::Resolve(file), std::ios::binary) << "placeholder";
    EXPECT_EQ(FetchCatalogueFile(*http, CatalogueFileURL(c.stored), file), c.replaced) << c.stored;
    EXPECT_EQ(Read(winfs::Resolve(file)), c.replaced ? body : "placeholder") << c.stored;
    for (const auto& e : fs::directory_iterator(winfs::Resolve(file).parent_path()))
      EXPECT_FALSE(e.path().string().ends_with(".~dl")) << e.path();  // no temporary file left beside it
  }
  EXPECT_EQ(server.Requested().front(), "/tom//objects/moebel/tisch.dmo");
}

TEST_F(CatalogueFetchTest, AddressesFollowTheStoredPath) {
  SetContentServerBase("http://h/tom");
  EXPECT_EQ(CatalogueFileURL("\\OBJECTS\\M\u00d6BEL\\Gro\u00dfer Tisch.DMO"),
            "http://h/tom//objects/m%f6bel/gro%dfer%20tisch.dmo");
}

}  // namespace
}  // namespace kevor
