// Placeholders fetched from a loopback content server through the download
// control: a complete file replaces the placeholder; a missing file or a
// body cut short leaves it as it was and nothing beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/project/CatalogueFetch.h"
#include "controls/project/CataloguePaths.h"
#include "controls/project/InflateCaps.h"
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

// The download control writes only on the private drives; the catalogue may
// lie on one of them or anywhere the program chose.
TEST_F(CatalogueFetchTest, OnlyACompleteDownloadReplacesThePlaceholder) {
  const std::string body(5000, 'o');
  server.Serve("/tom//objects/moebel/tisch.dmo", body);
  const fs::path staging = winfs::UsedDriveRoot('C') / "staging";
  fs::create_directories(staging);
  struct Case {
    std::string stored;  // as a project stores it
    bool replaced;
  };
  const Case cases[] = {
      {"\\OBJECTS\\MOEBEL\\TISCH.DMO", true},
      {"\\OBJECTS\\MOEBEL\\GONE.DMO", false},  // 404
      {"\\CUT\\TISCH.DMO", false},             // cut short
  };
  for (const fs::path& root : {winfs::UsedDriveRoot('D') / "KATALOG", base.path() / "db"}) {
    for (const Case& c : cases) {
      const std::string file = *JoinBeneath(winfs::ToWindows(root), c.stored);
      const fs::path local = winfs::Resolve(file);
      fs::create_directories(local.parent_path());
      std::ofstream(local, std::ios::binary) << "placeholder";
      EXPECT_EQ(FetchCatalogueFile(*http, CatalogueFileURL(c.stored), CatalogueBeneath(winfs::ToWindows(root), c.stored),
                                   winfs::ToWindows(staging)),
                c.replaced)
          << file;
      EXPECT_EQ(Read(local), c.replaced ? body : "placeholder") << file;
      EXPECT_EQ(fs::directory_iterator(staging), fs::directory_iterator()) << "nothing left in the staging folder";
      for (const auto& e : fs::directory_iterator(local.parent_path()))
        EXPECT_FALSE(e.path().string().ends_with(".~dl")) << e.path();  // no temporary file beside it
    }
  }
  EXPECT_EQ(server.Requested().front(), "/tom//objects/moebel/tisch.dmo");
}

// The size the caller accepts is applied while the body arrives, announced
// or not; the control's own limits are as before afterwards.
TEST_F(CatalogueFetchTest, ABodyBeyondTheAcceptedSizeIsCutAsItArrives) {
  server.Serve("/tom/big.thn", std::string(100000, 'b'));
  const fs::path staging = winfs::UsedDriveRoot('C') / "staging";
  fs::create_directories(staging);
  const winfs::Beneath file = winfs::ResolveBeneathFolder(base.path() / "db", "big.thn");
  for (const std::string& url : {server.base() + "/big.thn", server.base() + "/chunked/big.thn"}) {
    SCOPED_TRACE(url);
    const CatalogueFetchResult got = FetchCatalogueFile(*http, url, file, winfs::ToWindows(staging), 10, 4096);
    EXPECT_FALSE(got.taken);
    EXPECT_EQ(got.received, 0);
    EXPECT_EQ(http->get("LastBytesReceived").toI4(), 0);
    EXPECT_EQ(fs::directory_iterator(staging), fs::directory_iterator());
    EXPECT_EQ(http->get("MaxBytes").toI4(), 0);
    EXPECT_EQ(http->get("Deadline").toI4(), 0);
  }
  EXPECT_EQ(LargestCatalogueFile("TISCH.dmo"), static_cast<int64_t>(LargestCompressedFile(ObjectInflateCap())));
  EXPECT_EQ(LargestCatalogueFile("HELL.BMP"), 256 << 20);
}

// Links planted in the catalogue lead nowhere: no folder or file is made
// outside, and an outside file behind a link keeps its content.
TEST_F(CatalogueFetchTest, PlantedLinksInTheCatalogueAreNotFollowed) {
  server.Serve("/tom//objects/linkdir/neu/tisch.dmo", std::string(5000, 'a'));  // the link's own name
  server.Serve("/tom//objects/moebel/link.dmo", std::string(5000, 'b'));
  const fs::path staging = winfs::UsedDriveRoot('C') / "staging";
  const fs::path root = winfs::UsedDriveRoot('D') / "KATALOG";
  const fs::path outside = base.path() / "outside";
  fs::create_directories(staging);
  fs::create_directories(root / "OBJECTS" / "MOEBEL");
  fs::create_directories(outside);
  std::ofstream(outside / "victim", std::ios::binary) << "keep";
  fs::create_directory_symlink(outside, root / "OBJECTS" / "linkdir");
  fs::create_symlink(outside / "victim", root / "OBJECTS" / "MOEBEL" / "LINK.DMO");

  const std::string rootName = winfs::ToWindows(root);
  EXPECT_FALSE(FetchCatalogueFile(*http, CatalogueFileURL("\\OBJECTS\\linkdir\\NEU\\TISCH.DMO"),
                                  CatalogueBeneath(rootName, "\\OBJECTS\\linkdir\\NEU\\TISCH.DMO"),
                                  winfs::ToWindows(staging)));
  EXPECT_FALSE(fs::exists(outside / "neu"));
  // The link itself is replaced inside the catalogue; its target stays.
  FetchCatalogueFile(*http, CatalogueFileURL("\\OBJECTS\\MOEBEL\\LINK.DMO"),
                     CatalogueBeneath(rootName, "\\OBJECTS\\MOEBEL\\LINK.DMO"), winfs::ToWindows(staging));
  EXPECT_EQ(Read(outside / "victim"), "keep");
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(outside), {}), std::vector<fs::path>{outside / "victim"});
}

TEST_F(CatalogueFetchTest, AddressesFollowTheStoredPath) {
  SetContentServerBase("http://h/tom");
  EXPECT_EQ(CatalogueFileURL("\\OBJECTS\\M\u00d6BEL\\Gro\u00dfer Tisch.DMO"),
            "http://h/tom//objects/m%f6bel/gro%dfer%20tisch.dmo");
}

}  // namespace
}  // namespace kevor
