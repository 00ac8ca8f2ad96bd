// The catalogue update through the control against a loopback content
// server with listing pages: new folders and thumbnails arrive, existing ones
// stay, hostile names are refused, loops and stalls end, and the report
// counts what happened.
#include <filesystem>
#include <fstream>

#include "View3DFixture.h"
#include "controls/project/CatalogueUpdate.h"
#include "controls/project/CataloguePaths.h"
#include "controls/project/tests/CatalogueServer.h"
#include "controls/services/forAsyncTransfer.h"
#include "controls/services/frmMsg.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/net/CurlReader.h"
#include "platform/net/Reader.h"
#include "platform/net/ScriptedReader.h"
#include "platform/win/MessageLoop.h"

namespace kevor::test {
namespace {

namespace fs = std::filesystem;

// One line of a listing page as a web server writes it.
std::string FolderLine(const std::string& href) {
  return "<img src=\"/icons/folder.gif\" alt=\"[DIR]\"> <a href=\"" + href + "\">" + href + "</a>\n";
}
std::string FileLine(const std::string& href, const std::string& shown) {
  return "<img src=\"/icons/image2.gif\" alt=\"[IMG]\"> <a href=\"" + href + "\">" + shown + "</a>\n";
}
const std::string kParent = "<img alt=\"[DIR]\"> <a href=\"/tom/\">Parent Directory</a>\n";

class CatalogueUpdate : public View3DTest {
 protected:
  void SetUp() override {
    View3DTest::SetUp();
    Place(160, 120);
    Mod_Global::LanguageCode = 1;
    db = winfs::ToLinux("C:\\KVDB\\DATABASE");
    fs::create_directories(db / "TEXTURES");
    fs::create_directories(db / "OBJECTS");
    winfs::WriteFileBytes(Mod_Global::AddBackslash(Mod_Global::GetSystemDir()) + "kv_tom32.ini",
                          "C:\\KVDB\\DATABASE\r\n");
    net::SetReader(std::make_shared<net::CurlReader>());
    SetContentServerBase(server.base());
    saved = GetCatalogueUpdateCaps();
  }
  void TearDown() override {
    SetCatalogueUpdateCaps(saved);
    forAsyncTransfer::Discard();
    net::SetReader(nullptr);
    View3DTest::TearDown();
  }
  // Runs an update of the texture tree; the text of the message it ends with.
  std::string UpdateTextures() {
    std::string text;
    answer<frmMsg>([&text](frmMsg& m) {
      text = m.Label1->Caption();
      click(*m.Command1);
    });
    EXPECT_FALSE(Call(ids::UpdateTextures).toBool());
    return text;
  }
  static std::string Report(int folders, int exist, int added, int updated, int errors) {
    return "The automatich texturematching with the ZQB-Server complete:\r\n\r\n"
           "Overall directories: \t" + std::to_string(folders) + "\r\n" +
           "Already exists:      \t" + std::to_string(exist) + "\r\n" +
           "New added:           \t" + std::to_string(added) + "\r\n" +
           "Updated:             \t" + std::to_string(updated) + "\r\n" +
           "Errors:              \t" + std::to_string(errors) + "\r\n";
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path db;
  testing::CatalogueServer server;
  CatalogueUpdateCaps saved;
};

TEST_F(CatalogueUpdate, NewFoldersAndThumbnailsArriveBreadthFirstAndASecondRunFindsAllThere) {
  const std::string thumb(200, 't');
  server.Serve("/tom/textures", kParent + FolderLine("A/") + FolderLine("B/") + FileLine("top.thn", "top.THN"));
  server.Serve("/tom/textures/A", kParent + FolderLine("A1/") + FolderLine("A2/") + FileLine("a.thn", "a.THN") +
                                      FileLine("short.thn", "short.THN") + FileLine("keep.thn", "keep.THN") +
                                      FileLine("readme.txt", "readme.txt"));
  server.Serve("/tom/textures/B", kParent + FolderLine("B1/"));
  server.Serve("/tom/textures/A/A1", FileLine("Gr%FCn%20hell.thn", "Gr\xFCn hell.THN"));
  server.Serve("/tom/textures/A/A2", "");
  server.Serve("/tom/textures/B/B1", FileLine("gone.thn", "gone.THN"));
  server.Serve("/tom/textures/A/a.thn", thumb);
  server.Serve("/tom/textures/A/short.thn", thumb);
  server.Serve("/tom/textures/A/A1/Gr\xFCn hell.thn", thumb);  // as the server decodes it
  // B exists locally; in A a 9-byte thumbnail is fetched again, a 10-byte one stays.
  fs::create_directories(db / "TEXTURES" / "B");
  fs::create_directories(db / "TEXTURES" / "A");
  std::ofstream(db / "TEXTURES" / "A" / "short.thn") << std::string(9, 's');
  std::ofstream(db / "TEXTURES" / "A" / "keep.thn") << std::string(10, 'k');

  EXPECT_EQ(UpdateTextures(), Report(5, 2, 3, 3, 1));  // gone.thn: 404
  std::vector<std::string> listings;
  for (const std::string& p : server.Requested())
    if (!p.ends_with(".thn")) listings.push_back(p);
  EXPECT_EQ(listings, (std::vector<std::string>{"/tom/textures", "/tom/textures/A", "/tom/textures/B",
                                                "/tom/textures/A/A1", "/tom/textures/A/A2", "/tom/textures/B/B1"}));
  EXPECT_TRUE(fs::is_directory(db / "TEXTURES" / "A" / "A2"));
  EXPECT_TRUE(fs::is_directory(db / "TEXTURES" / "B" / "B1"));
  EXPECT_EQ(Read(db / "TEXTURES" / "A" / "a.thn"), thumb);
  EXPECT_EQ(Read(db / "TEXTURES" / "A" / "short.thn"), thumb);
  EXPECT_EQ(Read(db / "TEXTURES" / "A" / "keep.thn"), std::string(10, 'k'));
  EXPECT_EQ(Read(db / "TEXTURES" / "A" / "A1" / "Gr\xC3\xBCn hell.thn"), thumb);
  EXPECT_FALSE(fs::exists(db / "TEXTURES" / "top.thn"));  // thumbnails of the root listing are not taken
  EXPECT_FALSE(fs::exists(db / "TEXTURES" / "A" / "readme.txt"));
  EXPECT_FALSE(fs::exists(db / "TEXTURES" / "B" / "B1" / "gone.thn"));

  // Nothing is left of the listing pages or of temporary downloads.
  for (const auto& e : fs::recursive_directory_iterator(db))
    EXPECT_FALSE(e.path().string().ends_with(".~dl")) << e.path();
  EXPECT_FALSE(winfs::FileExists(control->WorkDir().File("cache.ht$")));

  EXPECT_EQ(UpdateTextures(), Report(5, 5, 0, 0, 1));  // gone.thn is tried again
}

TEST_F(CatalogueUpdate, HostileNamesCannotLeaveTheCatalogueAndLoopsEnd) {
  SetCatalogueUpdateCaps({.folders = 12, .files = 100, .bytes = 1 << 20, .fileBytes = 4096});
  server.Serve("/tom/textures",
               FolderLine("../../escape/") + FolderLine("..") + FolderLine("C:/x/") + FolderLine("a/b/") +
                   FolderLine("%2e%2e/") + FolderLine("ok/") + FolderLine("ok/") + FolderLine("OK/"));
  server.Serve("/tom/textures/ok",
               FileLine("../../../up.thn", "up.THN") + FileLine("..\\up.thn", "up.THN") +
                   FileLine("c:up.thn", "c.THN") + FileLine("evil.exe", "disguised.THN") +
                   FileLine("huge.thn", "huge.THN") + FileLine("fine.thn", "fine.THN"));
  server.Serve("/tom/textures/ok/huge.thn", std::string(64 * 1024, 'h'));
  server.Serve("/tom/textures/ok/fine.thn", std::string(100, 'f'));
  fs::create_directories(db / "TEXTURES" / "ok");
  std::ofstream(db / "TEXTURES" / "ok" / "huge.thn") << "x";  // a short one: the refused download leaves it

  // Only "ok" (once) and "%2e%2e" (a plain name, no climb) are folders.
  EXPECT_EQ(UpdateTextures(), Report(2, 1, 1, 1, 1));
  EXPECT_EQ(Read(db / "TEXTURES" / "ok" / "fine.thn"), std::string(100, 'f'));
  EXPECT_EQ(Read(db / "TEXTURES" / "ok" / "huge.thn"), "x");
  EXPECT_FALSE(fs::exists(db / "TEXTURES" / "ok" / "evil.exe"));
  std::vector<std::string> inTree;
  for (const auto& e : fs::recursive_directory_iterator(db.parent_path()))
    inTree.push_back(fs::relative(e.path(), db.parent_path()).generic_string());
  std::sort(inTree.begin(), inTree.end());
  EXPECT_EQ(inTree, (std::vector<std::string>{"DATABASE", "DATABASE/OBJECTS", "DATABASE/TEXTURES",
                                              "DATABASE/TEXTURES/%2e%2e", "DATABASE/TEXTURES/ok",
                                              "DATABASE/TEXTURES/ok/fine.thn", "DATABASE/TEXTURES/ok/huge.thn"}));

  // A server whose every folder lists a folder below it: the walk ends at
  // the depth cap or the folder cap, whichever comes first, and the chain of
  // empty folders it made is removed again.
  SetContentServerBase(server.base() + "/loop");
  for (auto [depth, listings] : {std::pair{6, 1 + 6}, {100, 1 + 12}}) {
    SCOPED_TRACE(depth);
    SetCatalogueUpdateCaps({.folders = 12, .files = 100, .bytes = 1 << 20, .fileBytes = 4096, .depth = depth});
    const size_t before = server.Requested().size();
    EXPECT_EQ(UpdateTextures(), Report(0, 0, 0, 0, 0));
    const auto requested = server.Requested();
    EXPECT_EQ(std::count_if(requested.begin() + static_cast<std::ptrdiff_t>(before), requested.end(),
                            [](const std::string& p) { return p.starts_with("/tom/loop/"); }),
              listings);  // the root and each folder once
    EXPECT_FALSE(fs::exists(db / "TEXTURES" / "L"));
  }
}

TEST_F(CatalogueUpdate, AStalledServerTimesOutAndAnUnreachableTreeSaysNotOnline) {
  // A scripted network on the virtual clock: targets without a script never answer.
  auto reader = std::make_shared<net::ScriptedReader>();
  net::SetReader(reader);
  SetContentServerBase("http://h/tom");
  auto page = [](const std::string& body) {
    return std::vector<net::ScriptStep>{net::ScriptStep::complete(5, static_cast<int64_t>(body.size()), body)};
  };
  reader->Script("http://h/tom/textures", page(FolderLine("stall/") + FolderLine("next/")));
  reader->Script("http://h/tom/textures/next", page(FileLine("n.thn", "n.THN") + FileLine("stall.thn", "stall.THN")));
  reader->Script("http://h/tom/textures/next/n.thn", page(std::string(50, 'n')));
  const auto start = win::Now();
  EXPECT_EQ(UpdateTextures(), Report(2, 0, 2, 1, 1));
  EXPECT_GE(win::Now() - start, std::chrono::seconds(40));  // two time-outs of 20 s
  EXPECT_EQ(Read(db / "TEXTURES" / "next" / "n.thn"), std::string(50, 'n'));
  EXPECT_FALSE(fs::exists(db / "TEXTURES" / "next" / "stall.thn"));
  EXPECT_EQ(control->HTTP->get("TimeOut").toI4(), 20);

  SetContentServerBase("http://h/nothing");
  reader->Script("http://h/nothing/textures", {net::ScriptStep::fail(5, net::ReadOutcome::HttpError)});
  EXPECT_EQ(UpdateTextures(), "Either you are not online, or the wanted database isn't available at this time.");
  SetContentServerBase("http://h/empty");
  reader->Script("http://h/empty/textures", page(kParent + FileLine("x.thn", "x.THN")));
  EXPECT_EQ(UpdateTextures(),
            "On the ZQB-Server actually no texture database is available! Please contact the ZQB-Hotline.");
}

// Links planted in the local tree lead nowhere: a listing cannot make a
// folder or file outside, nor overwrite one there.
TEST_F(CatalogueUpdate, PlantedLinksInTheTreeAreNotFollowed) {
  const fs::path outside = db.parent_path() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "victim.thn") << "keep";
  fs::create_directory_symlink(outside, db / "TEXTURES" / "linkdir");
  fs::create_directories(db / "TEXTURES" / "ok");
  fs::create_symlink(outside / "victim.thn", db / "TEXTURES" / "ok" / "link.thn");
  server.Serve("/tom/textures", FolderLine("linkdir/") + FolderLine("ok/"));
  server.Serve("/tom/textures/linkdir", FolderLine("neu/") + FileLine("x.thn", "x.THN"));
  server.Serve("/tom/textures/linkdir/x.thn", std::string(100, 'x'));
  server.Serve("/tom/textures/ok", FileLine("link.thn", "link.THN"));
  server.Serve("/tom/textures/ok/link.thn", std::string(100, 'l'));
  UpdateTextures();
  std::vector<fs::path> left(fs::directory_iterator(outside), {});
  EXPECT_EQ(left, std::vector<fs::path>{outside / "victim.thn"});
  EXPECT_EQ(Read(outside / "victim.thn"), "keep");
}

}  // namespace
}  // namespace kevor::test
