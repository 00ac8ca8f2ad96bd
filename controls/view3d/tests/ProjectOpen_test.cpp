// Projects opened and saved through the control: the demo house from disk
// and from a loopback content server, its lists, floors and furnishing,
// placeholders fetched or refused, read errors, and save-then-reopen.
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "ProjectFixture.h"
#include "controls/project/InflateCaps.h"
#include "controls/services/CLS_Registry.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/net/ScriptedReader.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Input.h"
#include "platform/win/Timers.h"

namespace kevor::test {
namespace {

namespace fs = std::filesystem;

class ProjectOpen : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    cookie = control->advise([this](int n, std::vector<Variant>& a) {
      if (n == ids::evOnFileLoad) loaded.push_back(a[0].toString());
    });
  }
  void TearDown() override {
    if (control) control->unadvise(cookie);
    ProjectTest::TearDown();
  }

  std::vector<std::string> loaded;
  int cookie = 0;
};

TEST_F(ProjectOpen, DemoHouseOpensWithFloorsListsAndFurnishing) {
  const std::string file = Write(demo::DemoHouse());
  Yes();  // load the furnishing
  ASSERT_TRUE(Load(file));
  const KEVOR_3DRecord& r = R();
  EXPECT_EQ(r.ProjectFile, file);
  EXPECT_EQ(loaded, std::vector<std::string>{file});
  EXPECT_FALSE(r.Dirty);
  // The last viewpoint stands on the upper floor.
  EXPECT_EQ(r.CurrentFloor, 2);
  ASSERT_EQ(control->M_EtageCount(), 2);
  EXPECT_EQ(control->M_Etage(1)->Caption(), "Erdgeschoss");
  EXPECT_EQ(control->M_Etage(2)->Caption(), "Obergeschoss");
  EXPECT_EQ(r.PlacedObjectCount, 5);
  // Five meshes in the scene (the terrain waits for a landscape), five objects.
  EXPECT_EQ(r.ContentFrame->Visuals().size(), 5u);
  EXPECT_EQ(r.ContentFrame->Children().size(), 5u);
  EXPECT_NEAR(r.ModelSizeX, 128, 1e-3);
  EXPECT_NEAR(r.ModelSizeY, 62, 1e-3);
  EXPECT_NEAR(r.ModelSizeZ, 108, 1e-3);
  // Viewpoints centred by both moves: the entrance at x 60 of 128 (from -4).
  EXPECT_NEAR(r.CameraPositions[1].X, 60 + 4 - 64, 1e-3);
  EXPECT_TRUE(server.Requested().empty());
  // Each group names the size of its catalogue file (what a download costs).
  for (int32_t g = 1; g <= r.FurnishingGroupCount; ++g)
    EXPECT_EQ(r.FurnishingGroups[g].FileSize, winfs::FileLen(ObjectFile(r.FurnishingGroups[g].Path.c_str())))
        << r.FurnishingGroups[g].Path;
}

TEST_F(ProjectOpen, MissingObjectsAreFetchedAfterTheQuestion) {
  const std::string table = ObjectFile(demo::kTableObject), chair = ObjectFile(demo::kChairObject);
  std::string tableBytes = *winfs::ReadFileBytes(table);
  server.Serve("/tom//objects/moebel/tisch.dmo", tableBytes);
  winfs::Kill(table);
  winfs::WriteFileBytes(chair, "placeholder");  // shorter than 100 bytes; the server has none
  std::string report;
  Yes();           // furnishing
  Yes();           // download
  Ok(&report);     // one object still missing
  ASSERT_TRUE(Load(Write(demo::DemoHouse())));
  EXPECT_EQ(R().PlacedObjectCount, 3);  // the two chairs are missing
  EXPECT_EQ(*winfs::ReadFileBytes(table), tableBytes);
  EXPECT_EQ(*winfs::ReadFileBytes(chair), "placeholder");
  EXPECT_NE(report.find("Altogether 1 embedded"), std::string::npos) << report;
  EXPECT_TRUE(report.ends_with("Use the current object selection to furnish your loaded 3D-project instead!"))
      << report;
  ASSERT_TRUE(win::OpenClipboard(0));
  EXPECT_EQ(win::GetClipboardText().value_or(""), server.base() + "//objects/moebel/stuhl.dmo");
  win::CloseClipboard();
  // The group keeps its path for saving.
  EXPECT_EQ(R().FurnishingGroups[2].Path, demo::kChairObject);
}

// Escape stops the fetching of missing objects: what arrived whole is
// placed, nothing more is requested, and no report follows.
TEST_F(ProjectOpen, EscapeStopsTheFetchingAndKeepsWhatArrived) {
  auto reader = std::make_shared<net::ScriptedReader>();
  net::SetReader(reader);
  SetContentServerBase("http://h/tom");
  const std::string table = ObjectFile(demo::kTableObject);
  const std::string tableBytes = *winfs::ReadFileBytes(table);
  winfs::Kill(table);
  winfs::Kill(ObjectFile(demo::kChairObject));
  winfs::Kill(ObjectFile(demo::kBedObject));
  reader->Script("http://h/tom//objects/moebel/tisch.dmo",
                 {net::ScriptStep::complete(10, static_cast<int64_t>(tableBytes.size()), tableBytes)});
  std::vector<net::ScriptStep> drip;
  for (int i = 1; i <= 20; ++i) drip.push_back(net::ScriptStep::progress(i * 1000, 0, std::string(4096, 'c')));
  reader->Script("http://h/tom//objects/moebel/stuhl.dmo", drip);
  // The person presses Escape 5 s into the chair's download.
  std::optional<win::TimePoint> chairStarted;
  const unsigned escape =
      win::SetTimer(0, 0, 100, [&](win32::HWND, win32::UINT, win32::UINT id, win32::DWORD) {
        if (reader->started().size() < 2) return;
        if (!chairStarted) chairStarted = win::Now();
        if (win::Now() - *chairStarted < std::chrono::seconds(5)) return;
        win::KillTimer(0, id);
        win::InjectKey(win::VK_ESCAPE, true);
      });
  Yes();  // furnishing
  Yes();  // download
  ASSERT_TRUE(Load(Write(demo::DemoHouse())));
  win::KillTimer(0, escape);
  ASSERT_TRUE(chairStarted);
  EXPECT_LT(win::Now() - *chairStarted, std::chrono::seconds(6));
  EXPECT_EQ(R().PlacedObjectCount, 2);  // the table and the plant
  EXPECT_EQ(*winfs::ReadFileBytes(table), tableBytes);
  EXPECT_FALSE(winfs::FileExists(ObjectFile(demo::kChairObject)));
  std::vector<std::string> asked;
  for (const auto& rq : reader->started()) asked.push_back(rq.target);
  EXPECT_EQ(asked, (std::vector<std::string>{"http://h/tom//objects/moebel/tisch.dmo",
                                            "http://h/tom//objects/moebel/stuhl.dmo"}));
}

TEST_F(ProjectOpen, RefusedDownloadPlacesWhatIsPresent) {
  winfs::Kill(ObjectFile(demo::kTableObject));
  winfs::Kill(ObjectFile(demo::kChairObject));
  Yes();  // furnishing
  No();   // no download, and no report
  ASSERT_TRUE(Load(Write(demo::DemoHouse())));
  EXPECT_EQ(R().PlacedObjectCount, 2);
  EXPECT_TRUE(server.Requested().empty());
}

TEST_F(ProjectOpen, AFileThatIsNoProjectSaysSo) {
  const fs::path junk = base->path() / "junk.zuv";
  demo::WriteFile(junk, demo::Bytes(300, 'x'));
  std::string text;
  Ok(&text);
  EXPECT_FALSE(Load(winfs::ToWindows(junk)));
  EXPECT_EQ(text, "This file is corrupted or invalid and couldn't be loaded!");
  EXPECT_TRUE(R().ProjectFile.empty());
}

TEST_F(ProjectOpen, ProjectsComeFromTheServerOverHttpAndTheProjectScheme) {
  demo::ProjectSpec spec = demo::DemoHouse();
  spec.groups.clear();
  server.Serve("/tom/p/demohaus.zuv", [&] {
    const fs::path f = base->path() / "served.zuv";
    demo::WriteCompressed(f, demo::ProjectBody(spec));
    return *winfs::ReadFileBytes(winfs::ToWindows(f));
  }());
  const std::string http = server.base() + "/p/demohaus.zuv";
  ASSERT_TRUE(Load(http));
  EXPECT_EQ(loaded.back(), http);  // the address as given; the local copy is read
  EXPECT_TRUE(fs::exists(winfs::Resolve(R().ProjectFile)));
  EXPECT_EQ(R().FloorCount, 2);

  // An address given without its scheme is taken as http.
  loaded.clear();
  ASSERT_TRUE(Call(ids::LoadURL, {Variant(http.substr(7))}).toBool());
  EXPECT_EQ(loaded, std::vector<std::string>{http});

  const std::string zuv = "zUv://" + http.substr(7);
  ASSERT_TRUE(Load(zuv));
  EXPECT_EQ(loaded.back(), zuv);

  // The portal's project links end in ".emo".
  server.Serve("/tom/p/angebot.emo", *winfs::ReadFileBytes(winfs::ToWindows(base->path() / "served.zuv")));
  ASSERT_TRUE(Load(server.base() + "/p/angebot.emo"));
  EXPECT_EQ(R().FloorCount, 2);

  // A failing address leaves the open project as it was.
  const std::string before = R().ProjectFile;
  std::string text;
  Ok(&text);
  EXPECT_FALSE(Load(server.base() + "/p/gone.zuv"));
  EXPECT_EQ(text.rfind("At the specified address no file could be found!", 0), 0u) << text;
  EXPECT_EQ(R().ProjectFile, before);
  EXPECT_EQ(R().FloorCount, 2);
}

// A file that does not open, from disk or from an address, leaves the open
// project as it was: its scene and picture, floor and camera, changed flag
// and files (its downloaded copy too, when the same address now fails), and
// the host hears of nothing.
TEST_F(ProjectOpen, AFailedOpenKeepsTheOpenProject) {
  const std::string address = server.base() + "/p/haus.zuv";
  const fs::path served = base->path() / "served.zuv";
  ASSERT_TRUE(demo::WriteCompressed(served, demo::ProjectBody(demo::DemoHouse())));
  server.Serve("/tom/p/haus.zuv", *winfs::ReadFileBytes(winfs::ToWindows(served)));
  Yes();  // furnishing
  ASSERT_TRUE(Load(address));
  KEVOR_3DRecord& r = R();
  const auto picture = [&] {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) pixels.push_back(Pixel(x, y));
    return pixels;
  };
  const auto files = [&] {
    std::map<std::string, uintmax_t> found;
    for (const auto& e : fs::recursive_directory_iterator(control->WorkDir().LinuxPath()))
      if (e.is_regular_file()) found[e.path().string()] = e.file_size();
    return found;
  };
  const auto camera = [&] {
    rm::D3DVECTOR p{};
    r.CameraPivotFrame->GetPosition(r.SceneFrame, p);
    return std::tuple{p.x, p.y, p.z};
  };
  const std::string project = r.ProjectFile;
  const std::string projectBytes = *winfs::ReadFileBytes(project);
  const auto content = r.ContentFrame;
  const size_t visuals = content->Visuals().size(), children = content->Children().size();
  const int32_t floor = r.CurrentFloor;
  const auto viewer = camera();
  const auto shown = picture();
  const auto kept = files();
  r.Dirty = true;
  int events = 0;
  const int sink = control->advise([&](int, std::vector<Variant>&) { ++events; });

  demo::ProjectSpec noMesh = demo::DemoHouse();
  noMesh.meshes.clear();
  noMesh.groups.clear();
  const fs::path junk = base->path() / "junk.zuv", notes = base->path() / "notes.txt";
  demo::WriteFile(junk, demo::Bytes(300, 'x'));
  demo::WriteFile(notes, demo::Bytes(300, 'n'));
  server.Serve("/tom/p/kaputt.zuv", std::string(300, 'x'));
  server.Serve("/tom/p/haus.zuv", std::string(300, 'x'));
  const std::string invalid = "This file is corrupted or invalid and couldn't be loaded!";
  struct Case {
    std::string name, message;  // no message: refused without a word
  };
  const Case cases[] = {
      {Write(noMesh, "leer.zuv"),
       "This file contains no 3D-informations which can be used or the file got corrupted!"},
      {winfs::ToWindows(junk), invalid},
      {winfs::ToWindows(base->path() / "weg.zuv"), "This file is corrupted or no longer available!"},
      {server.base() + "/p/kaputt.zuv", invalid},
      {address, invalid},
      {winfs::ToWindows(notes), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    No();  // the changes given up for the new file
    std::string text;
    if (!c.message.empty()) Ok(&text);
    EXPECT_FALSE(Load(c.name));
    EXPECT_EQ(text, c.message);
    EXPECT_EQ(r.ProjectFile, project);
    EXPECT_TRUE(winfs::ReadFileBytes(project) == projectBytes) << "its downloaded copy stays";
    EXPECT_TRUE(r.Dirty);
    EXPECT_EQ(r.ContentFrame, content);
    EXPECT_EQ(content->Visuals().size(), visuals);
    EXPECT_EQ(content->Children().size(), children);
    EXPECT_EQ(r.PlacedObjectCount, 5);
    EXPECT_EQ(r.FloorCount, 2);
    EXPECT_EQ(control->M_EtageCount(), 2);
    EXPECT_EQ(r.CurrentFloor, floor);
    EXPECT_EQ(camera(), viewer);
    EXPECT_EQ(files(), kept);
    EXPECT_TRUE(picture() == shown) << "the view still shows the house";
    Call(ids::Render);
    EXPECT_TRUE(picture() == shown) << "and draws it again";
    EXPECT_EQ(events, 0);
  }
  control->unadvise(sink);
}

// A project download accepts no more than a file whose content fits the
// inflation cap: a larger body is cut with the general message and its
// cause. A download that arrives whole but does not read is not kept
// either, and failures name what happened.
TEST_F(ProjectOpen, DownloadsLargerThanAProjectOrUnreadableLeaveNothing) {
  const uint64_t saved = ProjectInflateCap();
  SetProjectInflateCap(4096);
  server.Serve("/tom/p/big.zuv", std::string(LargestCompressedFile(4096) + 1, 'b'));
  server.Serve("/tom/p/junk.zuv", std::string(300, 'x'));
  const fs::path downloads = winfs::Resolve(control->WorkDir().File("PROJECT"));
  struct Case {
    std::string path, message;
  };
  const Case cases[] = {
      {"/p/big.zuv",
       "Either the download couldn't be finished or the file is corrupted!\r\nERROR: The file is larger than accepted"},
      {"/p/junk.zuv", "This file is corrupted or invalid and couldn't be loaded!"},
      {"/redirect-loop/p.zuv",
       "At the specified address no file could be found! Either the URL isn't valid an longer or the access has "
       "been denied\r\nERROR: The address redirects in a loop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text;
    Ok(&text);
    EXPECT_FALSE(Load(server.base() + c.path));
    EXPECT_EQ(text, c.message);
    for (const auto& e : fs::recursive_directory_iterator(downloads))
      EXPECT_TRUE(e.is_directory()) << e.path();
  }
  SetProjectInflateCap(saved);
}

// A failed project download names its cause as the download control does:
// a missing file, a refused connection, a time-out, a transfer that broke off.
TEST_F(ProjectOpen, AFailedDownloadNamesItsCause) {
  auto reader = std::make_shared<net::ScriptedReader>();
  net::SetReader(reader);
  reader->Script("http://h/p/gone.zuv", {net::ScriptStep::fail(100, net::ReadOutcome::HttpError)});
  reader->Script("http://h/p/refused.zuv", {net::ScriptStep::fail(100, net::ReadOutcome::Unreachable)});
  reader->Script("http://h/p/reset.zuv", {net::ScriptStep::progress(100, 5000, std::string(1000, 'r')),
                                          net::ScriptStep::fail(200, net::ReadOutcome::Broken)});
  const std::string notFound =
      "At the specified address no file could be found! Either the URL isn't valid an longer or the access has been "
      "denied";
  const std::string notReached =
      "The specified adress couldn't be reached. Either the server isn't reachable or the address isn't valid!";
  const std::string unfinished = "Either the download couldn't be finished or the file is corrupted!";
  struct Case {
    std::string url, message;
  };
  const Case cases[] = {
      {"http://h/p/gone.zuv", notFound},
      {"http://h/p/refused.zuv", notReached + "\r\nERROR: The address could not be reached"},
      {"http://h/p/silent.zuv", notReached + "\r\nAddress not reachabel, canceled due to timeout"},
      {"http://h/p/reset.zuv", unfinished + "\r\nERROR: The transfer broke off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    std::string text;
    Ok(&text);
    EXPECT_FALSE(Load(c.url));
    EXPECT_EQ(text, c.message);
  }
}

TEST_F(ProjectOpen, AChangedProjectIsReplacedOnlyWhenSavedOrGivenUp) {
  Yes();
  const std::string house = Write(demo::DemoHouse());
  ASSERT_TRUE(Load(house));
  demo::ProjectSpec bare = demo::DemoHouse();
  bare.groups.clear();
  const std::string other = Write(bare, "other.zuv");
  R().Dirty = true;
  const auto kept = [&] {
    EXPECT_EQ(R().ProjectFile, house);
    EXPECT_TRUE(R().Dirty);
    EXPECT_EQ(R().PlacedObjectCount, 5);
  };
  // The question closed unanswered.
  Close();
  EXPECT_FALSE(Load(other));
  kept();
  // Yes, and the save dialog cancelled.
  Yes();
  answer<commdlg::FileDialog>([](commdlg::FileDialog& d) { d.Cancel(); });
  EXPECT_FALSE(Load(other));
  kept();
  Close();
  EXPECT_FALSE(Call(ids::AskForSaving, {}).toBool()) << "the host is told to stay too";
  // No gives the changes up.
  No();
  ASSERT_TRUE(Load(other));
  EXPECT_EQ(R().ProjectFile, other);
  EXPECT_EQ(R().PlacedObjectCount, 0);
}

TEST_F(ProjectOpen, SaveThenReopenKeepsEveryTable) {
  Yes();
  ASSERT_TRUE(Load(Write(demo::DemoHouse())));
  KEVOR_3DRecord& r = R();
  r.PlacedObjects[2].Position = {1, 2, 3};
  r.PlacedObjects[2].Angle = 0.5f;
  r.Dirty = true;
  const std::string saved = winfs::ToWindows(base->path() / "out" / "saved");
  fs::create_directories(base->path() / "out");
  ASSERT_TRUE(Call(ids::SaveAsFile, {Variant(saved)}).toBool());
  EXPECT_EQ(r.ProjectFile, saved + ".ZUV");
  EXPECT_FALSE(r.Dirty);
  EXPECT_EQ(loaded.back(), saved + ".ZUV");
  CLS_Registry reg;
  reg.ClassKey(static_cast<int32_t>(0x80000001u));
  reg.SectionKey("Software\\KEVOR\\3D Zimmerix");
  reg.ValueKey("Lastpath");
  EXPECT_EQ(reg.Value().toString(), winfs::ToWindows(base->path() / "out"));

  const auto floors = r.Floors.Items();
  const auto rooms = r.Rooms.Items();
  const auto views = r.CameraPositions.Items();
  const auto overrides = r.MeshOverrides.Items();
  auto groups = r.FurnishingGroups.Items();
  Yes();
  ASSERT_TRUE(Load(saved + ".ZUV"));
  EXPECT_EQ(r.Floors.Items(), floors);
  EXPECT_EQ(r.Rooms.Items(), rooms);
  EXPECT_EQ(r.CameraPositions.Items(), views);
  EXPECT_EQ(r.MeshOverrides.Items(), overrides);
  EXPECT_EQ(r.FurnishingGroups.Items(), groups);
  // The moved chair stands where it was saved.
  EXPECT_EQ(r.FurnishingGroups[2].Instances[0].Position, (std::array<float, 3>{1, 2, 3}));
  EXPECT_FLOAT_EQ(r.PlacedObjects[2].Angle, 0.5f);
}

TEST_F(ProjectOpen, SavingABrokenBodyKeepsTheOldFile) {
  Yes();
  ASSERT_TRUE(Load(Write(demo::DemoHouse())));
  // The loaded file is replaced behind the control's back by one without meshes.
  demo::ProjectSpec noMesh = demo::DemoHouse();
  noMesh.meshes.clear();
  demo::WriteCompressed(winfs::Resolve(R().ProjectFile), demo::ProjectBody(noMesh));
  const fs::path target = base->path() / "keep.zuv";
  demo::WriteFile(target, demo::Bytes(200, 'k'));
  R().Dirty = true;
  std::string text;
  Ok(&text);
  EXPECT_FALSE(Call(ids::SaveAsFile, {Variant(winfs::ToWindows(target))}).toBool());
  EXPECT_EQ(text, "The project couldn't be saved! The previous file has been kept.");
  EXPECT_EQ(fs::file_size(target), 200u);
  EXPECT_TRUE(R().Dirty);
  for (const auto& e : fs::directory_iterator(base->path()))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace kevor::test
