// The catalogue update through the control against a loopback content
// server with listing pages: new folders and thumbnails arrive, existing ones
// stay, hostile names are refused, loops and stalls end, and the report
// counts what happened.
#include <filesystem>
#include <fstream>
#include <tuple>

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
#include "platform/pictures/BmpCodec.h"
#include "platform/win/Input.h"
#include "platform/win/Timers.h"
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

// A thumbnail: a small picture file, its colour telling one from another.
std::string Thumb(uint8_t shade) {
  const auto bytes = pictures::EncodeBmp24(pictures::Image(4, 4, pictures::Argb(shade, 0, 0)));
  return std::string(bytes.begin(), bytes.end());
}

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

  // A scripted network on the virtual clock as the content server "http://h/tom".
  std::shared_ptr<net::ScriptedReader> UseScriptedServer() {
    auto reader = std::make_shared<net::ScriptedReader>();
    net::SetReader(reader);
    SetContentServerBase("http://h/tom");
    return reader;
  }
  // A body that arrives whole at once; one that drips a byte every 5 s.
  static std::vector<net::ScriptStep> page(const std::string& body) {
    return {net::ScriptStep::complete(5, static_cast<int64_t>(body.size()), body)};
  }
  static std::vector<net::ScriptStep> Drip() {
    std::vector<net::ScriptStep> drip;
    for (int i = 1; i <= 100; ++i) drip.push_back(net::ScriptStep::progress(i * 5000, 0, "x"));
    return drip;
  }

  fs::path db;
  testing::CatalogueServer server;
  CatalogueUpdateCaps saved;
};

TEST_F(CatalogueUpdate, NewFoldersAndThumbnailsArriveBreadthFirstAndASecondRunFindsAllThere) {
  const std::string thumb = Thumb(1);
  server.Serve("/tom/textures", kParent + FolderLine("A/") + FolderLine("B/") + FileLine("top.thn", "top.THN"));
  server.Serve("/tom/textures/A", kParent + FolderLine("A1/") + FolderLine("A2/") + FileLine("a.thn", "a.THN") +
                                      FileLine("short.thn", "short.THN") + FileLine("keep.thn", "keep.THN") +
                                      FileLine("readme.txt", "readme.txt"));
  server.Serve("/tom/textures/B", kParent + FolderLine("B1/"));
  server.Serve("/tom/textures/A/A1", FileLine("Gr%FCn%20hell.thn", "Gr\xFCn hell.THN"));
  server.Serve("/tom/textures/A/A2", kParent);  // an empty folder
  server.Serve("/tom/textures/B/B1", FileLine("gone.thn", "gone.THN"));
  server.Serve("/tom/textures/A/a.thn", thumb);
  server.Serve("/tom/textures/A/short.thn", thumb);
  server.Serve("/tom/textures/A/A1/Gr\xFCn hell.thn", thumb);  // as the server decodes it
  // B exists locally; in A a 9-byte thumbnail is fetched again, a 10-byte one stays.
  fs::create_directories(db / "TEXTURES" / "B");
  fs::create_directories(db / "TEXTURES" / "A");
  std::ofstream(db / "TEXTURES" / "A" / "short.thn") << std::string(9, 's');
  std::ofstream(db / "TEXTURES" / "A" / "keep.thn") << std::string(10, 'k');

  // gone.thn: 404, and B1, made for it alone, goes again.
  EXPECT_EQ(UpdateTextures(), Report(4, 2, 2, 3, 1));
  std::vector<std::string> listings;
  for (const std::string& p : server.Requested())
    if (!p.ends_with(".thn")) listings.push_back(p);
  EXPECT_EQ(listings, (std::vector<std::string>{"/tom/textures", "/tom/textures/A", "/tom/textures/B",
                                                "/tom/textures/A/A1", "/tom/textures/A/A2", "/tom/textures/B/B1"}));
  EXPECT_TRUE(fs::is_directory(db / "TEXTURES" / "A" / "A2"));
  EXPECT_FALSE(fs::exists(db / "TEXTURES" / "B" / "B1"));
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

  EXPECT_EQ(UpdateTextures(), Report(4, 4, 0, 0, 1));  // gone.thn is tried again
}

TEST_F(CatalogueUpdate, HostileNamesCannotLeaveTheCatalogueAndLoopsEnd) {
  SetCatalogueUpdateCaps({.folders = 12, .files = 100, .bytes = 1 << 20, .fileBytes = 4096});
  // Names that would climb, hide, name a device, hold characters no file
  // name of this system has, or grow too long are not taken.
  std::string root;
  for (const char* junk : {"../../escape/", "..", "C:/x/", "a/b/", "%2e%2e/", ".hidden/", "a|b/", "CON/", "lpt1.txt/",
                           "~/", "end./", "%zz/", "#h", "?C=N;O=D", "/etc/", "x#y/"})
    root += FolderLine(junk);
  root += FolderLine(std::string(101, 'n') + "/") + FolderLine("ok/") + FolderLine("ok/") + FolderLine("OK/");
  server.Serve("/tom/textures", root);
  // Thumbnails only when they are small pictures.
  std::string giant = Thumb(2);
  giant[18] = giant[22] = '\xDC';  // announces 65500 x 65500
  giant[19] = giant[23] = '\xFF';
  server.Serve("/tom/textures/ok",
               FileLine("../../../up.thn", "up.THN") + FileLine("..\\up.thn", "up.THN") +
                   FileLine("c:up.thn", "c.THN") + FileLine("evil.exe", "disguised.THN") +
                   FileLine("huge.thn", "huge.THN") + FileLine("broken.thn", "broken.THN") +
                   FileLine("giant.thn", "giant.THN") + FileLine("fine.thn", "fine.THN"));
  server.Serve("/tom/textures/ok/huge.thn", std::string(64 * 1024, 'h'));
  server.Serve("/tom/textures/ok/broken.thn", "BM" + std::string(200, 'b'));
  server.Serve("/tom/textures/ok/giant.thn", giant);
  server.Serve("/tom/textures/ok/fine.thn", Thumb(3));
  fs::create_directories(db / "TEXTURES" / "ok");
  std::ofstream(db / "TEXTURES" / "ok" / "huge.thn") << "x";  // a short one: the refused download leaves it

  // Only "ok" (once) is a folder; three thumbnails fail.
  EXPECT_EQ(UpdateTextures(), Report(1, 1, 0, 1, 3));
  EXPECT_EQ(Read(db / "TEXTURES" / "ok" / "fine.thn"), Thumb(3));
  EXPECT_EQ(Read(db / "TEXTURES" / "ok" / "huge.thn"), "x");
  std::vector<std::string> inTree;
  for (const auto& e : fs::recursive_directory_iterator(db.parent_path()))
    inTree.push_back(fs::relative(e.path(), db.parent_path()).generic_string());
  std::sort(inTree.begin(), inTree.end());
  EXPECT_EQ(inTree, (std::vector<std::string>{"DATABASE", "DATABASE/OBJECTS", "DATABASE/TEXTURES",
                                              "DATABASE/TEXTURES/ok", "DATABASE/TEXTURES/ok/fine.thn",
                                              "DATABASE/TEXTURES/ok/huge.thn"}));

  // A server whose every folder lists a new folder below it: the walk ends
  // at the depth cap or the folder cap, whichever comes first, and the chain
  // of empty folders it made is removed again. One whose every folder lists
  // the same again (a folder shown inside itself) is not entered at all.
  for (const auto& [name, depth, listings] :
       {std::tuple{"/deep", 6, 1 + 6}, {"/deep", 100, 1 + 12}, {"/loop", 6, 1 + 1}, {"/loop", 100, 1 + 1}}) {
    const std::string tree = name;
    SCOPED_TRACE(tree + " " + std::to_string(depth));
    SetContentServerBase(server.base() + tree);
    SetCatalogueUpdateCaps({.folders = 12, .files = 100, .bytes = 1 << 20, .fileBytes = 4096, .depth = depth});
    const size_t before = server.Requested().size();
    EXPECT_EQ(UpdateTextures(), Report(0, 0, 0, 0, 0));
    const auto requested = server.Requested();
    EXPECT_EQ(std::count_if(requested.begin() + static_cast<std::ptrdiff_t>(before), requested.end(),
                            [&](const std::string& p) { return p.starts_with("/tom" + tree + "/"); }),
              listings);  // the root and each folder once
    std::vector<fs::path> left(fs::directory_iterator(db / "TEXTURES"), {});
    EXPECT_EQ(left, std::vector<fs::path>{db / "TEXTURES" / "ok"});
  }
}

// A folder the update made whose thumbnails were all refused or failed is
// removed again and not reported as added; a folder that kept one stays.
TEST_F(CatalogueUpdate, AFolderLeftEmptyByRefusedThumbnailsGoesAgain) {
  server.Serve("/tom/textures", FolderLine("leer/") + FolderLine("halb/"));
  server.Serve("/tom/textures/leer", FileLine("broken.thn", "broken.THN") + FileLine("gone.thn", "gone.THN"));
  server.Serve("/tom/textures/leer/broken.thn", "BM" + std::string(200, 'b'));
  server.Serve("/tom/textures/halb", FileLine("broken.thn", "broken.THN") + FileLine("fine.thn", "fine.THN"));
  server.Serve("/tom/textures/halb/broken.thn", "BM" + std::string(200, 'b'));
  server.Serve("/tom/textures/halb/fine.thn", Thumb(7));
  EXPECT_EQ(UpdateTextures(), Report(1, 0, 1, 1, 3));
  std::vector<fs::path> left(fs::recursive_directory_iterator(db / "TEXTURES"), {});
  EXPECT_EQ(left, (std::vector<fs::path>{db / "TEXTURES" / "halb", db / "TEXTURES" / "halb" / "fine.thn"}));
}

TEST_F(CatalogueUpdate, AStalledServerTimesOutAndAnUnreachableTreeSaysNotOnline) {
  // Targets without a script never answer.
  const auto reader = UseScriptedServer();
  reader->Script("http://h/tom/textures", page(FolderLine("stall/") + FolderLine("next/")));
  reader->Script("http://h/tom/textures/next", page(FileLine("n.thn", "n.THN") + FileLine("stall.thn", "stall.THN")));
  reader->Script("http://h/tom/textures/next/n.thn", page(Thumb(4)));
  const auto start = win::Now();
  // The folder whose listing never came is removed again.
  EXPECT_EQ(UpdateTextures(), Report(1, 0, 1, 1, 1));
  EXPECT_GE(win::Now() - start, std::chrono::seconds(40));  // two time-outs of 20 s
  EXPECT_FALSE(fs::exists(db / "TEXTURES" / "stall"));
  EXPECT_EQ(Read(db / "TEXTURES" / "next" / "n.thn"), Thumb(4));
  EXPECT_FALSE(fs::exists(db / "TEXTURES" / "next" / "stall.thn"));
  EXPECT_EQ(control->HTTP->get("TimeOut").toI4(), 20);

  SetContentServerBase("http://h/nothing");
  reader->Script("http://h/nothing/textures", {net::ScriptStep::fail(5, net::ReadOutcome::HttpError)});
  EXPECT_EQ(UpdateTextures(), "Either you are not online, or the wanted database isn't available at this time.");
  // A listing that was there but too large, or came too slowly, says so.
  reader->Script("http://h/nothing/textures", {net::ScriptStep::progress(5, 8 << 20, "x")});
  EXPECT_EQ(UpdateTextures(), "ERROR: The file is larger than accepted");
  reader->Script("http://h/nothing/textures", Drip());
  EXPECT_EQ(UpdateTextures(), "ERROR: The download stalled");
  reader->Script("http://h/nothing/textures", {net::ScriptStep::answer(5)});
  EXPECT_EQ(UpdateTextures(), "The server answered but sent nothing in time, canceled due to timeout");
  SetContentServerBase("http://h/empty");
  reader->Script("http://h/empty/textures", page(kParent + FileLine("x.thn", "x.THN")));
  EXPECT_EQ(UpdateTextures(),
            "On the ZQB-Server actually no texture database is available! Please contact the ZQB-Hotline.");
}

// Escape stops the update: nothing more is requested, what is complete
// stays, the folders it made for nothing go, and the report says it was
// stopped and counts what was added.
TEST_F(CatalogueUpdate, EscapeStopsTheUpdateAndLeavesWhatCompleted) {
  const auto reader = UseScriptedServer();
  std::string root = FolderLine("a/");
  for (int i = 0; i < 50; ++i) {
    root += FolderLine("d" + std::to_string(i) + "/");
    reader->Script("http://h/tom/textures/d" + std::to_string(i), Drip());
  }
  reader->Script("http://h/tom/textures", page(root));
  reader->Script("http://h/tom/textures/a", page(FileLine("t.thn", "t.THN")));
  reader->Script("http://h/tom/textures/a/t.thn", page(Thumb(5)));
  // The person presses Escape 90 s into the walk: the first dripping
  // listing has stalled (60 s), the second is running.
  const unsigned escape = win::SetTimer(0, 0, 90000, [](win32::HWND, win32::UINT, win32::UINT id, win32::DWORD) {
    win::KillTimer(0, id);
    win::InjectKey(win::VK_ESCAPE, true);
  });
  const auto start = win::Now();
  std::string report = Report(1, 0, 1, 1, 0);
  report.replace(0, report.find("\r\n"), "You stopped the update. What was complete is kept:");
  EXPECT_EQ(UpdateTextures(), report);
  win::KillTimer(0, escape);
  EXPECT_LT(win::Now() - start, std::chrono::seconds(95));
  EXPECT_EQ(reader->started().size(), 5u);  // root, a, t.thn, d0, d1
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(db / "TEXTURES"))
    left.push_back(fs::relative(e.path(), db / "TEXTURES").generic_string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a", "a/t.thn"}));
}

// Once the byte budget is spent, no listing is requested any more; the
// folders that were not listed go again and are not reported as added.
TEST_F(CatalogueUpdate, AnUpdateStopsRequestingWhenItsBudgetIsSpent) {
  std::string root;
  for (char c = 'A'; c <= 'T'; ++c) {
    root += FolderLine(std::string(1, c) + "/");
    server.Serve(std::string("/tom/textures/") + c, FileLine("t.thn", "t.THN") + std::string(1500, ' '));
    server.Serve(std::string("/tom/textures/") + c + "/t.thn", Thumb(6));
  }
  server.Serve("/tom/textures", root);
  SetCatalogueUpdateCaps({.folders = 100, .files = 100, .bytes = 2000 + static_cast<int64_t>(root.size()),
                          .fileBytes = 4096});
  EXPECT_EQ(UpdateTextures(), Report(1, 0, 1, 1, 0));
  EXPECT_EQ(server.Requested(), (std::vector<std::string>{"/tom/textures", "/tom/textures/A", "/tom/textures/A/t.thn",
                                                          "/tom/textures/B"}));
  std::vector<fs::path> left(fs::directory_iterator(db / "TEXTURES"), {});
  EXPECT_EQ(left, std::vector<fs::path>{db / "TEXTURES" / "A"});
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
