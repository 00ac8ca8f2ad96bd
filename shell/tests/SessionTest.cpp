// A person's session on the main program with the real 3D view, headless on
// the virtual clock: the portal, a project link, walking, the floor menu, an
// object from the catalogue moved on the floor map, saving under a new name,
// reopening, a photo cancelled, and closing with the save question. Every
// step goes through injected mouse and keyboard input; pop-up lists and menus
// are answered by the text of their item.
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "PortalFixture.h"
#include "controls/panels/KVTomPanel.h"
#include "controls/panels/TOM.h"
#include "controls/project/ProjectBody.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/frmMsg.h"
#include "controls/view3d/DeviceList.h"
#include "controls/view3d/KEVOR_3D.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/fs/Paths.h"
#include "platform/rm/DeviceCatalog.h"
#include "platform/win/Input.h"
#include "platform/zlib/FileCodec.h"
#include "tools/demo_house/DemoContent.h"

namespace zimtest {
namespace {

namespace fs = std::filesystem;
using kevor::KEVOR_3D;

constexpr const char* kDataRoot = "C:\\KEVOR\\DATABASE";
constexpr int kPixelDone = 3;  // the renderer's event for each pixel (x, y, colour, cancel)

class SessionTest : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    // The real 3D view in place of the recording stand-in, on one software device.
    automation::ClassRegistry::instance().registerClass(zimview::kKEVOR3DProgId, "",
                                                        [] { return std::make_shared<KEVOR_3D>(); });
    kevor::view3d::ResetDeviceEnumeration();
    rm::DeviceCatalog::Inject({Software()});
    if (!rm::DeviceCatalog::OpenSoftware()) GTEST_SKIP() << "no software rasteriser";
    // The demo house behind the portal's project link, its catalogue installed.
    const fs::path house = base.path() / "demo.emo";
    ASSERT_TRUE(kevor::demo::WriteCompressed(house, kevor::demo::ProjectBody(kevor::demo::DemoHouse())));
    portal.Serve("/objekte/DEMOHAUS.emo", *winfs::ReadFileBytes(winfs::ToWindows(house)), "application/octet-stream");
    ASSERT_TRUE(kevor::demo::WriteDemoCatalogue(winfs::ToLinux(kDataRoot)));
    winfs::WriteFileBytes(kevor::Mod_Global::AddBackslash(kevor::Mod_Global::GetSystemDir()) + "kv_tom32.ini",
                          std::string(kDataRoot) + "\r\n");
    winfs::MkDir("C:\\Projekte");
    // A small screen keeps every frame of the view cheap.
    win::SetScreenSize(640, 480);
    // The project download waits on the virtual clock: give the loopback server
    // real time to answer on a loaded machine before the clock moves on.
    win::SetFdGrace(std::chrono::milliseconds(100));
  }
  void TearDown() override {
    PortalTest::TearDown();
    win::SetFdGrace(std::chrono::milliseconds(20));  // the default
    automation::ClassRegistry::instance().registerClass(zimview::kKEVOR3DProgId, "",
                                                        [] { return std::make_shared<KEVOR_3D>(); });
    kevor::view3d::ResetDeviceEnumeration();
    rm::DeviceCatalog::Restore();
  }
  static rm::DeviceCandidate Software() {
    rm::DeviceCandidate d;
    d.guid.Data1 = 1;
    d.name = d.description = "RGB Emulation";
    d.open = [] { return rm::DeviceCatalog::OpenSoftware(); };
    return d;
  }

  KEVOR_3D& View() { return *std::dynamic_pointer_cast<KEVOR_3D>(form->KV3D->Object()); }
  kevor::KEVOR_3DRecord& R() { return View().Record(); }

  // ---- input as a person gives it ----
  static POINT ScreenOf(HWND h, int x, int y) {
    POINT p{x, y};
    win::ClientToScreen(h, &p);
    return p;
  }
  // A click at a client point; time passes so that the next press is no double click.
  static void ClickAt(HWND h, int x, int y, win::MouseButton b = win::MouseButton::Left) {
    const POINT p = ScreenOf(h, x, y);
    win::InjectMouseMove(p);
    win::InjectMouseButton(b, true, p);
    win::InjectMouseButton(b, false, p);
    win::DoEvents();
    win::AdvanceTime(std::chrono::milliseconds(600));
  }
  // A click in the middle of a control (of a windowless one, on its container).
  static void Click(const forms::Control& c, win::MouseButton b = win::MouseButton::Left) {
    if (c.IsWindowless()) {
      const RECT& r = c.PixelRect();
      ClickAt(c.Parent()->ContainerWindow(), (r.left + r.right) / 2, (r.top + r.bottom) / 2, b);
      return;
    }
    RECT r;
    win::GetClientRect(c.hWnd(), &r);
    ClickAt(c.hWnd(), r.right / 2, r.bottom / 2, b);
  }
  static void DoubleClick(const forms::Control& c) {
    RECT r;
    win::GetClientRect(c.hWnd(), &r);
    const POINT p = ScreenOf(c.hWnd(), r.right / 2, r.bottom / 2);
    win::InjectMouseMove(p);
    for (int i = 0; i < 2; ++i) {
      win::InjectMouseButton(win::MouseButton::Left, true, p);
      win::InjectMouseButton(win::MouseButton::Left, false, p);
    }
    win::DoEvents();
    win::AdvanceTime(std::chrono::milliseconds(600));
  }
  // A left-button drag between two client points of a window, in steps.
  static void DragOn(HWND h, POINT from, POINT to) {
    win::InjectMouseMove(ScreenOf(h, from.x, from.y));
    win::InjectMouseButton(win::MouseButton::Left, true, ScreenOf(h, from.x, from.y));
    win::DoEvents();
    for (int i = 1; i <= 4; ++i) {
      win::InjectMouseMove(ScreenOf(h, from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4));
      win::DoEvents();
    }
    win::InjectMouseButton(win::MouseButton::Left, false, ScreenOf(h, to.x, to.y));
    win::DoEvents();
    win::AdvanceTime(std::chrono::milliseconds(600));
  }
  static void Key(int vk, bool ctrl = false) {
    if (ctrl) win::InjectKey(win::VK_CONTROL, true);
    win::InjectKey(vk, true);
    win::InjectKey(vk, false);
    if (ctrl) win::InjectKey(win::VK_CONTROL, false);
    win::DoEvents();
  }
  static void Type(const std::string& text) {
    for (const char c : text) win::InjectChar(static_cast<unsigned char>(c));
    win::DoEvents();
  }
  // Item `item` of the menu bar `bar`: its title clicked, then the item in the list.
  void MenuItem(int bar, int item) {
    kevor::KVPicMenue& b = Bar(bar);
    Click(*b.TitleBox());
    ASSERT_TRUE(b.ListShown()) << "bar " << bar;
    RECT r;
    win::GetClientRect(b.ListBox()->hWnd(), &r);
    ClickAt(b.ListBox()->hWnd(), r.right / 2, (2 * item - 1) * r.bottom / (2 * b.Count()));
  }
  // The file dialog answered by keys: the name box emptied, a path typed, Enter
  // (`enters` times: a second Enter confirms replacing a file). The proposed
  // name is kept in `proposals`.
  void AnswerFileDialog(const std::string& path, int enters = 1) {
    forms::ExpectForm<commdlg::FileDialog>(script, [this, path, enters](commdlg::FileDialog& d) {
      proposals.push_back(d.NameBox()->Text());
      EXPECT_EQ(win::GetFocus(), d.NameBox()->hWnd());
      Key('A', true);
      Type(path);
      for (int i = 0; i < enters; ++i) Key(win::VK_RETURN);
    });
  }
  // The message box answered by a click on Yes; its text kept in `questions`.
  void AnswerYes() {
    forms::ExpectForm<kevor::frmMsg>(script, [this](kevor::frmMsg& m) {
      questions.push_back(m.Label1->Caption());
      Click(*m.Command3);
    });
  }
  rm::D3DVECTOR Viewer() {
    rm::D3DVECTOR p{};
    R().CameraPivotFrame->GetPosition(R().SceneFrame, p);
    return p;
  }

  // Where a project file puts the placed object with this identifier.
  static std::optional<rm::D3DVECTOR> SavedPosition(const std::string& file, const std::string& id) {
    const fs::path body = winfs::Resolve(file).string() + ".body";
    if (zlibocx::InflateFile(winfs::Resolve(file).string(), body.string(), {}) != zlibocx::FileCodecResult::Ok)
      return std::nullopt;
    const auto bytes = winfs::ReadFileBytes(winfs::ToWindows(body));
    fs::remove(body);
    if (!bytes) return std::nullopt;
    const auto contents = kevor::ReadProjectBody({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
    for (const auto& group : contents.FurnishingGroups)
      for (const auto& i : group.Instances)
        if (i.Id == id) return rm::D3DVECTOR{i.Position[0], i.Position[1], i.Position[2]};
    return std::nullopt;
  }

  std::vector<std::string> questions, proposals;
};

TEST_F(SessionTest, PortalLinkWalkFloorsFurnishSaveReopenPhotoAndClose) {
  // The portal's start page; the project link opens the demo house in the view.
  Start();
  ASSERT_TRUE(Shown("/index.php4?modul=200&client=zimmerix"));
  std::optional<POINT> link;
  ASSERT_TRUE(PumpUntil([&] { return (link = LowestLink()).has_value(); }));
  AnswerYes();
  ClickAt(form->Browser->PageWindow(), link->x, link->y);
  ASSERT_TRUE(PumpUntil([&] { return !questions.empty(); }));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("Ausstattung"), std::string::npos) << questions[0];
  ASSERT_TRUE(form->KV3D->Visible());
  ASSERT_EQ(R().PlacedObjectCount, 5);
  ASSERT_EQ(R().FloorCount, 2);
  const HWND view = form->KV3D->hWnd();
  RECT client;
  win::GetClientRect(view, &client);
  const int w = client.right, h = client.bottom;

  // Walking forward for a second: a press above the centre, held.
  const rm::D3DVECTOR start = Viewer();
  win::InjectMouseMove(ScreenOf(view, w / 2, h / 8));
  win::InjectMouseButton(win::MouseButton::Left, true, ScreenOf(view, w / 2, h / 8));
  win::DoEvents();
  win::AdvanceTime(std::chrono::milliseconds(1000));
  win::InjectMouseButton(win::MouseButton::Left, false, ScreenOf(view, w / 2, h / 8));
  win::DoEvents();
  const rm::D3DVECTOR walked = Viewer();
  EXPECT_GT(std::hypot(walked.x - start.x, walked.z - start.z), 1) << "the viewer walked";
  EXPECT_EQ(walked.y, start.y);
  win::AdvanceTime(std::chrono::milliseconds(600));

  // The map for walking chosen in its box, then the other floor from the
  //    view's floor menu (right button).
  script.expectMenuText("2D-Karte f\xC3\xBCr Begehung");
  Click(*form->Combo1);
  EXPECT_EQ(R().UseMap, 1);
  const int32_t floor = R().CurrentFloor;
  ASSERT_GE(floor, 1);
  const int32_t other = floor == 1 ? 2 : 1;
  script.expectMenuText(R().Floors[other].Name);
  ClickAt(view, w / 2, h / 2, win::MouseButton::Right);
  EXPECT_EQ(R().CurrentFloor, other);
  EXPECT_NEAR(Viewer().y, R().Floors[other].FloorBox[1] + 16, 1e-3);

  // The object catalogue from the menu bar; the table from the furniture
  //    folder carried onto the view and dropped beside the viewer's marker.
  Click(*Bar(5).TitleBox());
  EXPECT_EQ(R().UseMap, 2);
  EXPECT_EQ(form->Combo1->ListIndex(), 2) << "the box follows the view's map mode";
  ASSERT_TRUE(View().TomObject->Visible());
  auto& tom = static_cast<kevor::KVTomPanel&>(*View().TomObject->Object()).FL();
  const auto tile = [&](const std::string& name) -> forms::Control* {
    for (int32_t i = 1; i <= tom.ItemCount; ++i)
      if (winfs::SameName(kevor::Mod_Global::PathFileName(tom.ItemPaths[i]), name)) return tom.BN()[i].get();
    return nullptr;
  };
  ASSERT_TRUE(tile("MOEBEL"));
  DoubleClick(*tile("MOEBEL"));
  ASSERT_TRUE(tile("TISCH.THN") || tile("TISCH.DMO"));
  forms::Control* table = tile("TISCH.THN") ? tile("TISCH.THN") : tile("TISCH.DMO");
  std::string carried;
  const int sink = View().TomObject->Object()->advise([&](int n, std::vector<automation::Variant>& a) {
    if (n == kevor::KVTomPanel::evOnStartDrag && !a.empty()) carried = a[0].toString();
  });
  Click(*table, win::MouseButton::Right);
  View().TomObject->Object()->unadvise(sink);
  EXPECT_TRUE(winfs::SameName(carried, "OBJECT|" + std::string(kDataRoot) + kevor::demo::kTableObject)) << carried;
  ASSERT_TRUE(forms::IsDragging()) << "the view drags the panel with the table";
  EXPECT_EQ(forms::DragSource(), View().TomObject.get());
  const POINT marker{R().MapCamera.X, R().MapCamera.Y};
  const float scale = R().MapCamera.Scale;
  ASSERT_GT(scale, 0);
  const rm::D3DVECTOR eye = Viewer();
  // Right of the catalogue panel, which floats over the view's left side.
  RECT panel, frame;
  win::GetWindowRect(View().TomObject->hWnd(), &panel);
  win::GetWindowRect(view, &frame);
  const int dx = std::max<int>(30, panel.right - frame.left + 30 - marker.x);
  ClickAt(view, marker.x + dx, marker.y);
  ASSERT_EQ(R().PlacedObjectCount, 6);
  kevor::PlacedObject& dropped = R().PlacedObjects[6];
  EXPECT_NEAR(dropped.Position.x, eye.x + dx / scale, 0.01);
  EXPECT_NEAR(dropped.Position.z, eye.z, 0.01);
  EXPECT_EQ(dropped.FloorKey1, R().Floors[other].Key1);
  EXPECT_TRUE(R().Dirty);

  // The table moved on the floor map by its footprint.
  R().Dirty = false;
  win::UpdateWindow(view);
  const POINT at{dropped.MapX, dropped.MapY};
  const rm::D3DVECTOR before = dropped.Position;
  DragOn(view, at, POINT{at.x + 20, at.y + 10});
  EXPECT_NEAR(R().PlacedObjects[6].Position.x, before.x + 20 / scale, 0.01);
  EXPECT_NEAR(R().PlacedObjects[6].Position.z, before.z - 10 / scale, 0.01);
  EXPECT_TRUE(R().Dirty);
  const rm::D3DVECTOR moved = R().PlacedObjects[6].Position;

  // Saved under a new name through the file menu and its dialog.
  const std::string saved = "C:\\Projekte\\Mein Haus.zuv";
  AnswerFileDialog(saved);
  MenuItem(1, 5);
  ASSERT_EQ(proposals.size(), 1u);
  EXPECT_EQ(proposals[0], "DEMOHAUS.emo");
  EXPECT_TRUE(winfs::FileExists(saved));
  EXPECT_FALSE(R().Dirty);

  // Reopened through the file menu: the table stands where it was moved.
  AnswerFileDialog(saved);
  AnswerYes();
  MenuItem(1, 2);
  EXPECT_EQ(questions.size(), 2u);
  ASSERT_EQ(R().PlacedObjectCount, 6);
  EXPECT_TRUE(winfs::SameName(R().ProjectFile, saved));
  bool found = false;
  for (int32_t i = 1; i <= 6; ++i) {
    const auto& p = R().PlacedObjects[i].Position;
    if (std::abs(p.x - moved.x) < 0.01 && std::abs(p.z - moved.z) < 0.01) found = true;
  }
  EXPECT_TRUE(found) << "the moved table after reopening";

  // A photo asked for from the view menu, cancelled by a press on the view
  //    while its first rows come in.
  ASSERT_TRUE(View().PlaceRenderer());
  int rows = 0;
  const int pixels = View().KVRender->advise([&](int n, std::vector<automation::Variant>& a) {
    if (n != kPixelDone || a.size() < 2 || a[0].toI4() != 0) return;
    if (++rows == 2) {
      win::InjectMouseMove(ScreenOf(view, 3, 3));
      win::InjectMouseButton(win::MouseButton::Left, true, ScreenOf(view, 3, 3));
      win::InjectMouseButton(win::MouseButton::Left, false, ScreenOf(view, 3, 3));
    }
  });
  MenuItem(2, 4);
  View().KVRender->unadvise(pixels);
  EXPECT_GE(rows, 2);
  EXPECT_LT(rows, 5) << "the press stopped the photo";
  EXPECT_TRUE(R().RenderCancel);
  EXPECT_EQ(R().RenderDC, 0) << "the live view again";

  // A piece of the floor in view moved on the map, then closing: the save
  //    question answered Yes, the file replaced through the dialog.
  win::UpdateWindow(view);
  int32_t piece = 0;
  for (int32_t i = 1; i <= R().PlacedObjectCount && !piece; ++i)
    if (R().PlacedObjects[i].FloorKey1 == R().Floors[R().CurrentFloor].Key1) piece = i;
  ASSERT_GT(piece, 0);
  const POINT again{R().PlacedObjects[piece].MapX, R().PlacedObjects[piece].MapY};
  DragOn(view, again, POINT{again.x - 10, again.y});
  ASSERT_TRUE(R().Dirty);
  const std::string pieceId = R().PlacedObjects[piece].Id;
  const rm::D3DVECTOR pieceAt = R().PlacedObjects[piece].Position;
  AnswerYes();
  AnswerFileDialog(saved, 2);
  Click(*form->Image1[1]);
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_NE(questions[2].find("ge\xC3\xA4ndert"), std::string::npos) << questions[2];
  EXPECT_EQ(proposals.back(), "Mein Haus.zuv");
  EXPECT_FALSE(form->IsLoaded());
  const auto inFile = SavedPosition(saved, pieceId);
  ASSERT_TRUE(inFile) << "the piece in the saved file";
  EXPECT_NEAR(inFile->x, pieceAt.x, 1e-3) << "the change was saved";
  EXPECT_NEAR(inFile->z, pieceAt.z, 1e-3);
}


// A portal project that does not read leaves the house that was open: after
// the message the page is shown again, and the way back to the 3D view shows
// the house as it was.
TEST_F(SessionTest, AFailedPortalProjectLeavesTheOpenHouseToGoBackTo) {
  const std::string file = "C:\\Projekte\\Haus.zuv";
  ASSERT_TRUE(kevor::demo::WriteCompressed(winfs::Resolve(file), kevor::demo::ProjectBody(kevor::demo::DemoHouse())));
  portal.Serve("/objekte/DEMOHAUS.emo", std::string(300, 'x'), "application/octet-stream");
  Start();
  ASSERT_TRUE(Shown("/index.php4?modul=200&client=zimmerix"));
  AnswerYes();  // furnishing
  ASSERT_TRUE(form->LoadFile(file));
  const HWND view = form->KV3D->hWnd();
  const auto picture = [view] {
    win::UpdateWindow(view);
    RECT r;
    win::GetClientRect(view, &r);
    std::vector<COLORREF> pixels;
    const HDC dc = win::GetDC(view);
    for (int y = 0; y < r.bottom; y += 2)
      for (int x = 0; x < r.right; x += 2) pixels.push_back(gdi::GetPixel(dc, x, y));
    win::ReleaseDC(view, dc);
    return pixels;
  };
  const auto house = picture();

  // To the portal from the FILE menu, and the page's project link.
  MenuItem(1, 1);
  ASSERT_TRUE(form->Browser->Visible());
  std::optional<POINT> link;
  ASSERT_TRUE(PumpUntil([&] { return (link = LowestLink()).has_value(); }));
  std::string message;
  forms::ExpectForm<kevor::frmMsg>(script, [&](kevor::frmMsg& m) {
    message = m.Label1->Caption();
    Click(*m.Command1);
  });
  ClickAt(form->Browser->PageWindow(), link->x, link->y);
  ASSERT_TRUE(PumpUntil([&] { return !message.empty(); }));
  EXPECT_EQ(message, "Diese Datei ist besch\xC3\xA4" "digt oder ung\xC3\xBCltig und kann deshalb nicht eingelesen werden!");
  EXPECT_TRUE(form->Browser->Visible());
  EXPECT_FALSE(form->KV3D->Visible());

  // "Zurück zur 3D-Ansicht".
  Click(*form->Navi[5]);
  EXPECT_TRUE(form->KV3D->Visible());
  EXPECT_FALSE(form->Picture4->Visible());
  EXPECT_TRUE(picture() == house) << "the view shows the house as it was";
  View().Render();
  EXPECT_TRUE(picture() == house) << "and draws it again";
  EXPECT_TRUE(winfs::SameName(R().ProjectFile, file));
  EXPECT_EQ(R().PlacedObjectCount, 5);
}

// Every way of ending the program with a changed project, and every reply to
// the save question: the program and the project stay unless the changes
// were saved or given up.
TEST_F(SessionTest, QuittingAChangedProjectKeepsItUnlessSavedOrGivenUp) {
  enum class Reply { Escape, CloseSymbol, No, YesSaved, YesCancelled, YesFailed };
  enum class Quit { CloseBox, FileMenu, WindowClose };
  struct Case {
    const char* name;
    Reply reply;
    Quit quit;
    bool ends;
  };
  const Case cases[] = {
      {"Escape", Reply::Escape, Quit::CloseBox, false},
      {"the question's close symbol", Reply::CloseSymbol, Quit::FileMenu, false},
      {"No", Reply::No, Quit::WindowClose, true},
      {"Yes and saved", Reply::YesSaved, Quit::FileMenu, true},
      {"Yes and the save dialog cancelled", Reply::YesCancelled, Quit::WindowClose, false},
      {"Yes and the save failed", Reply::YesFailed, Quit::CloseBox, false},
  };
  const std::string file = "C:\\Projekte\\Haus.zuv";
  const fs::path onDisk = winfs::Resolve(file);
  const auto quit = [&](Quit q) {
    switch (q) {
      case Quit::CloseBox: Click(*form->Image1[1]); break;
      case Quit::FileMenu: MenuItem(1, 6); break;
      case Quit::WindowClose:
        win::PostMessage(form->hWnd(), win::WM_CLOSE, 0, 0);
        win::DoEvents();
        break;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(kevor::demo::WriteCompressed(onDisk, kevor::demo::ProjectBody(kevor::demo::DemoHouse())));
    ::chmod(onDisk.c_str(), 0600);
    Start();
    AnswerYes();
    form->LoadFile(file);
    ASSERT_EQ(R().PlacedObjectCount, 5);
    const std::string id = R().PlacedObjects[1].Id;
    R().PlacedObjects[1].Position.x += 7;
    const float movedX = R().PlacedObjects[1].Position.x;
    R().Dirty = true;
    if (c.reply == Reply::YesFailed) {  // the loaded file turned unusable: the save keeps it
      kevor::demo::ProjectSpec noMesh = kevor::demo::DemoHouse();
      noMesh.meshes.clear();
      ASSERT_TRUE(kevor::demo::WriteCompressed(onDisk, kevor::demo::ProjectBody(noMesh)));
    }
    const std::string before = *winfs::ReadFileBytes(file);

    forms::ExpectForm<kevor::frmMsg>(script, [&](kevor::frmMsg& m) {
      questions.push_back(m.Label1->Caption());
      switch (c.reply) {
        case Reply::Escape: Key(win::VK_ESCAPE); break;
        case Reply::CloseSymbol: Click(*m.frame.Beenden); break;
        case Reply::No: Click(*m.Command2); break;
        default: Click(*m.Command3); break;
      }
    });
    if (c.reply == Reply::YesSaved || c.reply == Reply::YesFailed) AnswerFileDialog(file, 2);
    if (c.reply == Reply::YesCancelled)
      forms::ExpectForm<commdlg::FileDialog>(script, [](commdlg::FileDialog&) { Key(win::VK_ESCAPE); });
    if (c.reply == Reply::YesFailed)
      forms::ExpectForm<kevor::frmMsg>(script, [](kevor::frmMsg& m) { Click(*m.Command1); });
    quit(c.quit);
    EXPECT_NE(questions.back().find("ge\xC3\xA4ndert"), std::string::npos) << questions.back();
    EXPECT_EQ(form->IsLoaded(), !c.ends);
    if (c.reply == Reply::YesSaved) {
      const auto saved = SavedPosition(file, id);
      ASSERT_TRUE(saved);
      EXPECT_NEAR(saved->x, movedX, 1e-3);
      struct stat st {};
      ASSERT_EQ(::stat(onDisk.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u) << "the saved file keeps its mode";
    } else {
      EXPECT_EQ(*winfs::ReadFileBytes(file), before);
    }
    if (!c.ends) {
      EXPECT_TRUE(R().Dirty);
      EXPECT_TRUE(winfs::SameName(R().ProjectFile, file));
      EXPECT_EQ(R().PlacedObjectCount, 5);
      EXPECT_FLOAT_EQ(R().PlacedObjects[1].Position.x, movedX);
      // The program goes on; the next close, answered No, ends it.
      forms::ExpectForm<kevor::frmMsg>(script, [](kevor::frmMsg& m) { Click(*m.Command2); });
      quit(c.quit);
      EXPECT_FALSE(form->IsLoaded());
    }
    EXPECT_EQ(script.pending(), 0u);
    form.reset();
    zimview::EndInstance();
  }
}

}  // namespace
}  // namespace zimtest
