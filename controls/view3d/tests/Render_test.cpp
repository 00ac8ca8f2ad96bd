// Ray-traced photos through the control: the demo house rendered at a small
// size with every pixel painted and shown, the status and the red line per
// row, cancelling by a press and by RenderAbort, the views that cannot be
// rendered (no model, broken meshes, a refused scene), and a photo at the
// usual size that matches the live view.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/pictures/PictureFiles.h"
#include "View3DFixture.h"
#include "controls/services/CLS_Registry.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/frmMsg.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/RmDispatch.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "controls/widgets/KVStateBar.h"
#include "platform/win/Paint.h"
#include "tools/demo_house/DemoContent.h"
#include "controls/services/cDIBSection.h"
#include "platform/gdi/Gdi.h"
#include "raytracer/RenderEvents.h"

namespace kevor::test {
namespace {

namespace fs = std::filesystem;

constexpr int kEventPixelDone = 3;

struct Pixel3 {
  int32_t x, y, colour;
};

class Render : public View3DTest {
 protected:
  void SetUp() override {
    View3DTest::SetUp();
    if (!HaveSoftwareDevice()) GTEST_SKIP() << "no software rasteriser";
    Place(width, height);
    Call(ids::Start);
    ASSERT_TRUE(R().RMViewport);
    EXPECT_FALSE(control->KVRender) << "the ray tracer is placed by the first render, not by the start";
    ASSERT_TRUE(control->PlaceRenderer()) << "the renderer's library is built beside the control library";
    Mod_Global::LanguageCode = 1;
    Listen(true);
  }
  void TearDown() override {
    if (control && control->KVRender) control->KVRender->unadvise(cookie);
    View3DTest::TearDown();
  }
  // Every pixel event as the host sees it, after the control's own handler:
  // through the renderer's typed interface (as the control's own handler
  // gets it while no other sink listens) or, without it, as the dispatch
  // event to both.
  struct HostSink : kvrender::RenderEvents {
    Render& test;
    explicit HostSink(Render& t) : test(t) {}
    void PixelDone(int32_t x, int32_t y, int32_t colour, int32_t&) override {
      ++test.typedEvents;
      test.Seen({x, y, colour});
    }
  };
  void Listen(bool typed) {
    if (cookie) control->KVRender->unadvise(cookie);
    auto handler = [this](int n, std::vector<Variant>& a) {
      if (n == kEventPixelDone) Seen({a[0].toI4(), a[1].toI4(), a[2].toI4()});
    };
    cookie = typed ? control->KVRender->advise(handler, std::make_shared<HostSink>(*this))
                   : control->KVRender->advise(handler);
  }
  void Seen(const Pixel3& p) {
    pixels.push_back(p);
    if (onPixel) onPixel(p);
  }
  void LoadDemoHouse() {
    const fs::path db = base->path() / "DATABASE";
    ASSERT_TRUE(demo::WriteDemoCatalogue(db));
    winfs::WriteFileBytes(Mod_Global::AddBackslash(Mod_Global::GetSystemDir()) + "kv_tom32.ini",
                          winfs::ToWindows(db) + "\r\n");
    const fs::path file = base->path() / "in" / "house.zuv";
    ASSERT_TRUE(demo::WriteCompressed(file, demo::ProjectBody(demo::DemoHouse())));
    answer<frmMsg>([](frmMsg& m) { click(*m.Command3); });  // load the furnishing
    ASSERT_TRUE(Call(ids::LoadFile, {Variant(winfs::ToWindows(file))}).toBool());
    ASSERT_GT(R().PlacedObjectCount, 0);
  }
  std::string StatusText() { return control->StateBar->getId(KVStateBar::DispId::Caption).toString(); }
  bool StatusShown() { return control->StateBar->Visible(); }
  std::string SceneText() {
    return winfs::ReadFileBytes(control->WorkDir().File("RENDEROUT\\OUT.RL")).value_or("");
  }
  // A press on the view as a person makes it, delivered by the message loop.
  void PressOnView(POINT at = {2, 2}) {
    const POINT p = screenOf(control->hWnd(), at);
    win::InjectMouseMove(p);
    win::InjectMouseButton(win::MouseButton::Left, true, p);
    win::InjectMouseButton(win::MouseButton::Left, false, p);
  }
  // The view as SaveAsPicture writes it, read back.
  std::optional<pictures::Image> SavedView(const std::string& name) {
    const std::string file = winfs::ToWindows(base->path() / name);
    if (!Call(ids::SaveAsPicture, {Variant(file)}).toBool()) return std::nullopt;
    const auto picture = pictures::LoadPicture(file);
    return picture ? picture->ToImage() : std::nullopt;
  }
  static uint32_t Rgb(int32_t colour) {  // red + green x 256 + blue x 65536 to 0x00RRGGBB
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  }

  // Tall enough that a press at the top left misses the status bar.
  static constexpr int kWidth = 40, kHeight = 60;
  int width = kWidth, height = kHeight;
  int cookie = 0;
  size_t typedEvents = 0;
  std::vector<Pixel3> pixels;
  std::function<void(const Pixel3&)> onPixel;
};

TEST_F(Render, DemoHouseGrowsRowByRowAndStaysOnTheView) {
  LoadDemoHouse();
  std::vector<std::string> rowTexts;
  std::vector<uint32_t> lineUnderRow;
  onPixel = [&](const Pixel3& p) {
    if (p.x != 0) return;
    rowTexts.push_back(StatusText());
    EXPECT_TRUE(StatusShown());
    if (p.y + 1 < kHeight) lineUnderRow.push_back(Pixel(kWidth / 2, p.y + 1));
    EXPECT_EQ(R().RenderRow, p.y);
  };
  Call(ids::ShowRenderer);

  ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) {
    ASSERT_EQ(pixels[i].x, static_cast<int32_t>(i % kWidth));
    ASSERT_EQ(pixels[i].y, static_cast<int32_t>(i / kWidth));
  }
  ASSERT_EQ(rowTexts.size(), size_t{kHeight});
  EXPECT_EQ(rowTexts[0], "Rendering View - Row 1 of 60\r\n(2% done)");
  EXPECT_EQ(rowTexts[29], "Rendering View - Row 30 of 60\r\n(50% done)");
  EXPECT_EQ(rowTexts[59], "Rendering View - Row 60 of 60\r\n(100% done)");
  for (uint32_t c : lineUnderRow) EXPECT_EQ(c, 0xFF0000u);
  // The view shows every row when the render ends, the last one included.
  for (const auto& p : pixels)
    if (p.y >= kHeight - 2 || p.y % 9 == 0) EXPECT_EQ(Pixel(p.x, p.y), Rgb(p.colour)) << "shown " << p.x << "," << p.y;
  EXPECT_EQ(R().RenderPercent, 100);
  EXPECT_FALSE(StatusShown());
  EXPECT_FALSE(control->RenderRunning());

  // The picture is not one flat colour, and the repaint shows it pixel for pixel.
  size_t differing = 0;
  for (const auto& p : pixels) differing += p.colour != pixels[0].colour;
  EXPECT_GT(differing, pixels.size() / 50);
  ASSERT_NE(R().RenderDC, 0);
  control->Refresh();
  for (const auto& p : pixels)
    if (p.x % 7 == 0 && p.y % 5 == 0 && p.y < kHeight - 16)  // the notice is drawn over the bottom rows
      EXPECT_EQ(Pixel(p.x, p.y), Rgb(p.colour)) << p.x << "," << p.y;

  // Saving the view after the render saves the rendered picture.
  const auto image = SavedView("photo.bmp");
  ASSERT_TRUE(image);
  for (const auto& p : pixels)
    if (p.x % 7 == 0 && p.y % 5 == 0 && p.y < kHeight - 16)
      EXPECT_EQ(image->at(p.x, p.y) & 0xFFFFFF, Rgb(p.colour)) << "saved " << p.x << "," << p.y;

  // The scene came from the house: its groups, the placed objects' meshes,
  // two lights and the camera at the view's size.
  const std::string scene = SceneText();
  EXPECT_EQ(scene.rfind("Globals:\r\n picwidth 40\r\n picheight 60\r\n:end\r\n", 0), 0u);
  EXPECT_NE(scene.find("Trianglelist:"), std::string::npos);
  EXPECT_NE(scene.find(" texcoord "), std::string::npos);
  EXPECT_NE(scene.find("\r\nLight:\r\n"), std::string::npos);
  EXPECT_NE(scene.find("  aspect 4 6.0 2.610\r\n"), std::string::npos) << "a tall view has the lens on its height";
  EXPECT_TRUE(winfs::FileExists(control->WorkDir().File("DUMMY_WHITE.BMP")));

  // A press on the view after the render drops the picture (the live view
  // comes back); a new photo starts afresh.
  PressOnView();
  win::DoEvents();
  EXPECT_EQ(R().RenderDC, 0);
  pixels.clear();
  onPixel = nullptr;
  Call(ids::ShowRenderer);
  EXPECT_EQ(pixels.size(), size_t{kWidth} * kHeight);
}

// Through the typed interface and the dispatch event alike.
TEST_F(Render, PressAndRenderAbortStopTheRenderAndTheViewGoesLive) {
  LoadDemoHouse();
  int presses = 0;
  for (const auto& way : {std::pair{true, true}, {false, true}, {true, false}, {false, false}}) {
    const bool byPress = way.first, typed = way.second;
    // A second press where the first one was would be a double click.
    const POINT at{2 + 8 * presses, 2};
    presses += byPress;
    SCOPED_TRACE(std::string(byPress ? "press" : "RenderAbort") + (typed ? ", typed" : ", dispatch"));
    Listen(typed);
    typedEvents = 0;
    pixels.clear();
    onPixel = [&](const Pixel3& p) {
      if (p.y != 3 || p.x != 0) return;
      if (byPress)
        PressOnView(at);  // reaches the control in the message loop of this row
      else
        Call(ids::RenderAbort);
    };
    Call(ids::ShowRenderer);
    // The press waits in the queue for the message loop of the next row;
    // RenderAbort acts at once. The cancelling pixel event is the last one.
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.back().y, byPress ? 4 : 3);
    EXPECT_EQ(pixels.back().x, 1);
    EXPECT_EQ(R().RenderDC, 0);
    // The live frame is back over the red line of the last row.
    EXPECT_NE(Pixel(kWidth / 2, byPress ? 5 : 4), 0xFF0000u);
    EXPECT_TRUE(R().RenderCancel);
    EXPECT_FALSE(StatusShown());
    EXPECT_FALSE(control->RenderRunning());
    EXPECT_EQ(typedEvents, typed ? pixels.size() : 0);
  }
  // RenderAbort with no render running only sets the flag.
  Call(ids::RenderAbort);
  EXPECT_TRUE(R().RenderCancel);
  pixels.clear();
  onPixel = nullptr;
  Call(ids::ShowRenderer);
  EXPECT_EQ(pixels.size(), size_t{kWidth} * kHeight);
}

// With no other sink the view takes each row from the renderer in runs: the
// canvas and the screen show the picture the job wrote, pixel for pixel. A
// press still stops the render at the next row: the host's sink leaves in
// the middle of row 2 after the press, so the rest comes in runs, and the
// job's picture ends with row 2.
TEST_F(Render, TheViewAloneTakesTheRowsInRunsAndAPressStillStopsAtTheNextRow) {
  LoadDemoHouse();
  const auto jobPicture = [&]() {
    const auto tga = winfs::ReadFileBytes(control->WorkDir().File("RENDEROUT\\OUTPUT.TGA")).value_or("");
    std::vector<uint32_t> rgb;  // 0x00RRGGBB, rows from the top
    for (size_t i = 18; i + 2 < tga.size(); i += 3)
      rgb.push_back(uint32_t(uint8_t(tga[i + 2])) << 16 | uint32_t(uint8_t(tga[i + 1])) << 8 | uint8_t(tga[i]));
    return rgb;
  };
  control->KVRender->unadvise(cookie);
  cookie = 0;
  Call(ids::ShowRenderer);
  const std::vector<uint32_t> picture = jobPicture();
  ASSERT_EQ(picture.size(), size_t{kWidth} * kHeight);
  ASSERT_NE(R().RenderDC, 0);
  size_t differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t want = picture[size_t(y) * kWidth + x];
      differing += want != picture[0];
      const uint32_t c = gdi::GetPixel(static_cast<win32::HDC>(R().RenderDC), x, y);
      ASSERT_EQ(Rgb(static_cast<int32_t>(c)), want) << "canvas " << x << "," << y;
      if (y >= kHeight - 2 || y % 9 == 0) EXPECT_EQ(Pixel(x, y), want) << "shown " << x << "," << y;
    }
  EXPECT_GT(differing, picture.size() / 50);
  EXPECT_EQ(R().RenderPercent, 100);

  PressOnView({30, 2});  // the live view again
  win::DoEvents();
  Listen(true);
  onPixel = [&](const Pixel3& p) {
    if (p.y != 2 || p.x != 0) return;
    PressOnView();
    control->KVRender->unadvise(cookie);
    cookie = 0;
  };
  Call(ids::ShowRenderer);
  EXPECT_EQ(pixels.size(), size_t{2 * kWidth + 1}) << "the host's sink saw nothing after it left";
  EXPECT_EQ(jobPicture().size(), size_t{3 * kWidth}) << "rows 0 to 2 finished, row 3 cancelled";
  EXPECT_EQ(R().RenderDC, 0);
  EXPECT_TRUE(R().RenderCancel);
  EXPECT_FALSE(StatusShown());
  EXPECT_FALSE(control->RenderRunning());
}

// The canvas changed while a photo runs, in the middle of a row: made
// again narrower (the same object with new bits, or a new object, the old
// one freed), or its bits freed with RenderDC left as it was. The pixels
// from then on go into the new bits and the view shows them; none go into
// freed bits.
TEST_F(Render, ACanvasChangedMidRowTakesThePixelsFromThenOn) {
  LoadDemoHouse();
  enum Change { SameObject, NewObject, ClearedUp };
  for (const Change change : {SameObject, NewObject, ClearedUp}) {
    SCOPED_TRACE(change == SameObject ? "the same object" : change == NewObject ? "a new object" : "cleared up");
    std::shared_ptr<cDIBSection> canvas;
    const int narrow = kWidth / 2;
    pixels.clear();
    onPixel = [&](const Pixel3& p) {
      if (p.y != 3 || p.x != 5) return;
      canvas = change == NewObject ? std::make_shared<cDIBSection>() : R().RenderPicture;
      if (change == ClearedUp) {
        canvas->ClearUp();
        return;
      }
      ASSERT_TRUE(canvas->Create(narrow, kHeight));
      R().RenderPicture = canvas;
      R().RenderDC = static_cast<int32_t>(canvas->hdc());
    };
    Call(ids::ShowRenderer);
    ASSERT_TRUE(canvas);
    ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight);
    if (change == ClearedUp) continue;
    int written = 0;
    for (const auto& p : pixels) {
      const bool after = p.y > 3 || (p.y == 3 && p.x > 5);
      if (!after || p.x >= narrow) continue;
      ++written;
      ASSERT_EQ(gdi::GetPixel(canvas->hdc(), p.x, p.y), static_cast<win32::COLORREF>(p.colour)) << p.x << "," << p.y;
      if (p.y % 9 == 0 && p.y < kHeight - 16) EXPECT_EQ(Pixel(p.x, p.y), Rgb(p.colour)) << "shown " << p.x << "," << p.y;
    }
    EXPECT_GT(written, narrow * (kHeight - 5));
  }
  EXPECT_EQ(typedEvents, 3 * pixels.size());
}

TEST_F(Render, ViewWithoutModelTellsTheRefusalAndStaysUsable) {
  Call(ids::ShowRenderer);
  EXPECT_TRUE(pixels.empty());
  EXPECT_EQ(R().RenderDC, 0);  // live view again
  EXPECT_TRUE(StatusShown());
  EXPECT_EQ(StatusText(), "The renderer stopped at stage 1.");
  EXPECT_FALSE(control->RenderRunning());
  PressOnView();
  win::DoEvents();
  EXPECT_FALSE(StatusShown());
  Call(ids::Render);  // still draws
}

// A working folder swapped for a link (or the "work" folder above it) is an
// error the user is told of; the scene and the picture are not written.
TEST_F(Render, AWorkingFolderPlantedAsALinkIsRefused) {
  namespace fs = std::filesystem;
  LoadDemoHouse();
  const fs::path outside = fs::path(winfs::ToLinux("C:\\")) / "outside";
  fs::create_directories(outside);
  const fs::path work = control->WorkDir().LinuxPath();
  for (const fs::path& planted : {work, work.parent_path()}) {
    const fs::path aside = planted.string() + ".aside";
    fs::rename(planted, aside);
    fs::create_directory_symlink(outside, planted);
    std::string told;
    answer<frmMsg>([&told](frmMsg& m) {
      told = m.Label1->Caption();
      click(*m.Command1);
    });
    Call(ids::ShowRenderer);
    EXPECT_TRUE(told.starts_with("The working folder of the 3D view is not a private folder")) << told;
    EXPECT_TRUE(pixels.empty());
    EXPECT_EQ(fs::directory_iterator(outside), fs::directory_iterator()) << planted;
    EXPECT_EQ(control->WorkDir().File("OUT.RL"), "");
    fs::remove(planted);
    fs::rename(aside, planted);
  }
}

TEST_F(Render, BrokenTrianglesAreLeftOutAndTheRestRenders) {
  std::shared_ptr<rm::Direct3DRMFrame> model;
  R().D3DRM->CreateFrame(nullptr, model);
  model->AddVisual(Box(*R().D3DRM, 10, 0xFF4080C0u));
  std::shared_ptr<rm::Direct3DRMMeshBuilder> broken;
  R().D3DRM->CreateMeshBuilder(broken);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float corners[][3][3] = {
      {{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}},         // not finite
      {{0, 0, 0}, {1, inf, 0}, {0, 1, 0}},         // not finite
      {{0, 0, 0}, {0.0001f, 0, 0}, {1, 1, 1}},     // collapses in the text
      {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}};         // a line, but three corner texts: kept
  for (const auto& tri : corners) {
    rm::D3DRMFACECORNER fc[3];
    const int32_t normal = broken->AddNormal(0, 0, -1);
    for (int i = 0; i < 3; ++i)
      fc[i] = {static_cast<uint32_t>(broken->AddVertex(tri[i][0], tri[i][1], tri[i][2])), normal};
    broken->AddFace(fc);
  }
  broken->SetColor(0xFFFFFFFFu);
  model->AddVisual(broken);
  Call(ids::LoadFrame, {rm::ToVariant(model), Variant::boolean(true), Variant::boolean(false)});

  Call(ids::ShowRenderer);
  EXPECT_EQ(pixels.size(), size_t{kWidth} * kHeight);
  // The retained-mode layer refuses corners that are not finite, so none reach the walk.
  EXPECT_EQ(control->LastRenderOmissions().triangles, 0);
  const std::string scene = SceneText();
  EXPECT_EQ(scene.find("nan"), std::string::npos);
  EXPECT_EQ(scene.find("inf"), std::string::npos);
  EXPECT_EQ(scene.find("0.000 0.000 0.000  1.000 1.000 1.000"), std::string::npos);
  EXPECT_NE(scene.find("Triangle:\r\n corners 0.000 0.000 0.000  5.000 0.000 0.000  10.000 0.000 0.000\r\n"),
            std::string::npos)
      << scene;
}

// A known scene at the usual size and in a view taller than wide: the photo
// and the live view show the boxes at the same place and size.
class PhotoOverView : public Render, public testing::WithParamInterface<std::pair<int, int>> {
 protected:
  PhotoOverView() {
    width = GetParam().first;
    height = GetParam().second;
  }
  // The pixels that differ from the picture's top-left (background) colour.
  static std::vector<uint8_t> Silhouette(const std::function<uint32_t(int, int)>& at, int w, int h) {
    const uint32_t back = at(0, 0);
    std::vector<uint8_t> mask(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t c = at(x, y);
        int diff = 0;
        for (int shift : {0, 8, 16}) diff = std::max(diff, std::abs(int((c >> shift) & 0xFF) - int((back >> shift) & 0xFF)));
        mask[size_t(y) * w + x] = diff > 24;
      }
    return mask;
  }
  // Pixels of `a` that have no pixel of `b` within `reach` (rows above
  // `rows` only: the notice sits in the bottom right corner).
  static int Unmatched(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int rows, int reach) {
    int n = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < w; ++x) {
        if (!a[size_t(y) * w + x]) continue;
        bool near = false;
        for (int dy = -reach; dy <= reach && !near; ++dy)
          for (int dx = -reach; dx <= reach && !near; ++dx) {
            const int u = x + dx, v = y + dy;
            near = u >= 0 && v >= 0 && u < w && v < rows && b[size_t(v) * w + u];
          }
        n += !near;
      }
    return n;
  }
  // Pixels on the silhouette's outline.
  static int Edges(const std::vector<uint8_t>& m, int w, int rows) {
    int n = 0;
    for (int y = 1; y + 1 < rows; ++y)
      for (int x = 1; x + 1 < w; ++x) {
        const size_t i = size_t(y) * w + x;
        n += m[i] && !(m[i - 1] && m[i + 1] && m[i - size_t(w)] && m[i + size_t(w)]);
      }
    return n;
  }
};

TEST_P(PhotoOverView, BoxesLieWhereTheLiveViewShowsThem) {
  std::shared_ptr<rm::Direct3DRMFrame> model;
  R().D3DRM->CreateFrame(nullptr, model);
  const struct {
    float x, y, z, half;
    rm::D3DCOLOR colour;
  } boxes[] = {{-7, 0, 0, 2, 0xFFE0C040}, {5, 1.5f, 4, 1.5f, 0xFF40C0E0}, {1, -1, -6, 1, 0xFFE060E0}};
  for (const auto& b : boxes) {
    auto mesh = Box(*R().D3DRM, b.half, b.colour);
    mesh->Translate(b.x, b.y, b.z);
    model->AddVisual(mesh);
  }
  Put(ids::LensField, Variant(0.8f));  // a step of the photo's lens table that matches exactly
  Call(ids::LoadFrame, {rm::ToVariant(model), Variant::boolean(false), Variant::boolean(false)});

  const auto view = SavedView("live.bmp");
  ASSERT_TRUE(view);

  Call(ids::ShowRenderer);
  ASSERT_EQ(pixels.size(), size_t(width) * height);
  std::vector<uint32_t> photo(pixels.size());
  for (const auto& p : pixels) photo[size_t(p.y) * width + p.x] = Rgb(p.colour);

  const auto seen = Silhouette([&](int x, int y) { return view->at(x, y) & 0xFFFFFF; }, width, height);
  const auto shot = Silhouette([&](int x, int y) { return photo[size_t(y) * width + x]; }, width, height);
  const int rows = height - 20;
  const int edgesSeen = Edges(seen, width, rows), edgesShot = Edges(shot, width, rows);
  const int outline = width * 5 / 8;  // the boxes' outline at this width, less a margin
  EXPECT_GT(edgesSeen, outline) << "the boxes show in the live view";
  EXPECT_GT(edgesShot, outline) << "the boxes show in the photo";
  EXPECT_LT(std::abs(edgesSeen - edgesShot), edgesSeen / 10);
  EXPECT_EQ(Unmatched(seen, shot, width, rows, 2), 0) << "live view pixels outside the photo's boxes";
  EXPECT_EQ(Unmatched(shot, seen, width, rows, 2), 0) << "photo pixels outside the live view's boxes";
}
INSTANTIATE_TEST_SUITE_P(Shapes, PhotoOverView, testing::Values(std::pair{640, 480}, std::pair{360, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace kevor::test
