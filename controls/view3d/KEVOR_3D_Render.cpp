// The render hand-off: a ray-traced photo of the current view. ShowRenderer
// freezes the view in a screen copy, writes the scene text for the ray
// tracer control and runs it; every finished pixel is painted into the copy,
// and once per row the rows finished since are shown with a red line under
// the row (the whole copy once more at the end). A mouse
// press or RenderAbort stops the render at its next pixel.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "controls/render_export/FixedNumbers.h"
#include "controls/render_export/RenderSceneText.h"
#include "controls/render_export/RenderSceneWalk.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/cDIBSection.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/KVStateBar.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/MousePointer.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/fs/ReplacingFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/Direct3DRMLight.h"
#include "platform/text/Numbers.h"
#include "platform/win/Clock.h"
#include "platform/win/InputPump.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "raytracer/RenderEvents.h"

namespace kevor {

using automation::Variant;
using widgets::Try;

namespace {

constexpr const char* kRendererProgId = "KVRENDER.KVRenderCtrl.1";
constexpr const char* kRendererLibrary = "libKVRender.so";
// The renderer's members and events by their dispatch identifiers.
enum : automation::DispId {
  kInFile = 1, kOutFile = 2, kAntiAliasingRecursion = 3, kAntiAliasingThreshold = 4, kRecursionDepth = 6,
  kRenderStart = 8
};
constexpr int kEventFehlerCode = 2, kEventPixelDone = 3;
// The renderer's last stage of a job that ran to its end.
constexpr int32_t kStageComplete = 7;

bool English() { return Mod_Global::LanguageCode == 1; }

int32_t Whole(double v) { return text::CheckedToI4(v).value_or(0); }

// The renderer's library, from beside this library first; its classes
// register themselves when it loads.
void LoadRendererLibrary() {
  auto& registry = automation::ClassRegistry::instance();
  if (registry.has(kRendererProgId)) return;
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&LoadRendererLibrary), &self) && self.dli_fname) {
    std::error_code ec;
    const auto beside = std::filesystem::path(self.dli_fname).parent_path() / kRendererLibrary;
    if (std::filesystem::exists(beside, ec)) dlopen(beside.c_str(), RTLD_NOW | RTLD_GLOBAL);
  }
  if (!registry.has(kRendererProgId)) dlopen(kRendererLibrary, RTLD_NOW | RTLD_GLOBAL);
}

// A 64 x 64 picture, 24 bits per pixel, every pixel white.
std::shared_ptr<pictures::Picture> WhitePicture() {
  constexpr uint32_t side = 64, imageBytes = side * side * 3, fileBytes = 54 + imageBytes;
  std::vector<uint8_t> bmp(fileBytes, 0xFF);
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, 'B' | ('M' << 8), 2);
  put(2, fileBytes, 4);
  put(6, 0, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, side, 4);
  put(22, side, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(30, 0, 4);
  put(34, imageBytes, 4);
  put(38, 2835, 4);
  put(42, 2835, 4);
  put(46, 0, 4);
  put(50, 0, 4);
  return pictures::LoadPictureFromBytes(bmp);
}

rm::D3DVECTOR PositionIn(const std::shared_ptr<rm::Direct3DRMFrame>& frame,
                         const std::shared_ptr<rm::Direct3DRMFrame>& reference) {
  rm::D3DVECTOR p;
  if (frame) frame->GetPosition(reference, p);
  return p;
}

std::string Percent(int32_t p) { return std::to_string(p); }

// Rows of a photo are painted and presented at most once a frame of a
// 60 Hz screen: more often shows no more, and every pass composes and
// uploads the window again on the thread that reports the rows.
constexpr win::Duration kRowPaintInterval = std::chrono::milliseconds(16);
win::TimePoint g_lastRowPaint{};

// The red line under the newest row, one brush for every row of every photo.
win32::HBRUSH RenderLineBrush() {
  static const win32::HBRUSH red = gdi::CreateSolidBrush(0x000000FFu);
  return red;
}

}  // namespace

// The view's PixelDone, as the renderer's typed event and from its dispatch
// handler: the pixel into the canvas, a new row shown as its first pixel
// arrives. A cancelled render (or a control that ended) drops the canvas and
// paints nothing more.
class KEVOR_3D::RenderPixelSink final : public kvrender::RenderEvents {
 public:
  explicit RenderPixelSink(KEVOR_3D& view) : view_(view), alive_(view.weak_from_this()) {}
  void PixelDone(int32_t X, int32_t Y, int32_t Color, int32_t& Cancel) override {
    if (alive_.expired()) return;
    if (Storing(X, Y)) {
      Cancel = 0;
      Store(row_.bits, X, Color);
      return;
    }
    Pixel(X, Y, Color, Cancel);
  }
  // A run of row Y: stored whole while it goes into the row shown; the
  // first pixel alone otherwise (it may show a new row and take input).
  int32_t PixelsDone(int32_t X, int32_t Y, int32_t Count, const uint8_t* Rgb, int32_t& Cancel) override {
    if (alive_.expired()) return Count;
    if (Storing(X, Y)) {
      const int32_t n = std::min(Count, row_.width - X);
      Cancel = 0;
      for (int32_t i = 0; i < n; ++i, Rgb += 3) Store(row_.bits, X + i, Color(Rgb));
      return n;
    }
    Pixel(X, Y, Color(Rgb), Cancel);
    return 1;
  }

 private:
  // Most pixels: the render goes on, the row is the one shown and its
  // address is known, the pixel lies inside it.
  bool Storing(int32_t X, int32_t Y) const {
    const KEVOR_3D& v = view_;
    return v.RMDevice && !v.RenderCancel && Y == v.RenderRow && v.RenderDC != 0 && IsRow(Y) && row_.bits &&
           static_cast<uint32_t>(X) < static_cast<uint32_t>(row_.width);
  }
  // Whether row_ is row Y of the canvas and RenderDC as they are now.
  bool IsRow(int32_t Y) const {
    const cDIBSection* canvas = view_.RenderPicture.get();
    return row_.y == Y && row_.dc == view_.RenderDC && row_.canvas == canvas &&
           (!canvas || canvas->Serial() == row_.serial);
  }
  // Every other pixel: a cancel (or a control that ended) drops the canvas
  // and paints nothing more; a new row is shown as its first pixel arrives.
  [[gnu::noinline]] void Pixel(int32_t X, int32_t Y, int32_t Color, int32_t& Cancel) {
    KEVOR_3D& v = view_;
    if (!v.RMDevice) v.RenderCancel = true;
    Cancel = v.RenderCancel ? -1 : 0;
    if (v.RenderCancel) {
      v.DropRenderCapture();
      return;
    }
    if (v.RenderDC != 0) Put(X, Y, Color);
    if (Y != v.RenderRow) v.ShowRenderRow(Y);
  }
  static int32_t Color(const uint8_t* rgb) { return rgb[0] + 256 * rgb[1] + 65536 * rgb[2]; }
  // Into the canvas's row (bottom row first; blue, green, red) as its DC
  // would draw it.
  static void Store(uint8_t* row, int32_t X, int32_t Color) {
    uint8_t* p = row + static_cast<size_t>(X) * 3;
    p[0] = static_cast<uint8_t>(Color >> 16);
    p[1] = static_cast<uint8_t>(Color >> 8);
    p[2] = static_cast<uint8_t>(Color);
  }
  void Put(int32_t X, int32_t Y, int32_t Color) {
    if (!IsRow(Y)) TakeRow(Y);
    if (row_.bits) {
      if (static_cast<uint32_t>(X) < static_cast<uint32_t>(row_.width)) Store(row_.bits, X, Color);
    } else {
      gdi::SetPixel(static_cast<win32::HDC>(view_.RenderDC), X, Y, static_cast<win32::COLORREF>(Color));
    }
  }
  [[gnu::noinline]] void TakeRow(int32_t Y);

  KEVOR_3D& view_;
  std::weak_ptr<automation::Dispatch> alive_;
  // Where the pixels of row `y` go, taken again when the row, RenderDC or
  // the canvas (its object or its bits) changes.
  struct {
    const cDIBSection* canvas = nullptr;
    uint64_t serial = 0;
    int32_t dc = 0, y = -1, width = 0;
    uint8_t* bits = nullptr;  // null: through the DC's SetPixel
  } row_;
};

// Row Y of the canvas's bits when RenderDC is the canvas's DC (none for a
// row outside it), the DC's SetPixel otherwise.
void KEVOR_3D::RenderPixelSink::TakeRow(int32_t Y) {
  const cDIBSection* canvas = view_.RenderPicture.get();
  row_ = {canvas, canvas ? canvas->Serial() : 0, view_.RenderDC, Y, 0, nullptr};
  uint8_t* bits = canvas && canvas->hdc() == static_cast<win32::HDC>(view_.RenderDC) ? canvas->Bits() : nullptr;
  if (!bits) return;
  row_.bits = bits;  // with width 0: a row outside the canvas takes no pixel
  if (Y < 0 || Y >= canvas->Height()) return;
  row_.width = canvas->Width();
  row_.bits = bits + static_cast<size_t>(canvas->Height() - 1 - Y) * static_cast<size_t>(canvas->BytesPerScanLine());
}

const automation::ObjectRef& KEVOR_3D::PlaceRenderer() {
  if (KVRender) return KVRender;
  Try([&] {
    LoadRendererLibrary();
    KVRender = automation::CreateObject(kRendererProgId);
  });
  if (KVRender) {
    // The renderer calls the sink itself while no other sink listens.
    auto sink = std::make_shared<RenderPixelSink>(*this);
    std::weak_ptr<automation::Dispatch> weak = weak_from_this();
    KVRender->advise(
        [this, weak, sink](int number, std::vector<Variant>& args) {
          if (weak.expired()) return;
          if (number == kEventFehlerCode && !args.empty()) renderStage_ = args[0].toI4();
          if (number != kEventPixelDone || args.size() < 4) return;
          int32_t cancel = 0;
          sink->PixelDone(args[0].toI4(), args[1].toI4(), args[2].toI4(), cancel);
          args[3].setI4(cancel);
        },
        sink);
  }
  return KVRender;
}

void KEVOR_3D::ConnectRenderCancel() {
  // Any press on the view stops a running render at its next pixel.
  MouseDown.connectForSourceLife([this](int16_t&, int16_t&, float&, float&) {
    RenderCancel = true;
    if (renderFailureShown_) {
      renderFailureShown_ = false;
      Try([&] { StateBar->SetVisible(false); });
    }
  });
}

void KEVOR_3D::RenderAbort() {
  RenderCancel = true;
  win::DoEvents();
}

void KEVOR_3D::ShowRenderer() {
  // The message loop of every row lets commands through; a render never
  // starts inside another one.
  if (renderRunning_) return;
  const auto keepAlive = shared_from_this();
  if (renderFailureShown_) {
    renderFailureShown_ = false;
    Try([&] { StateBar->SetVisible(false); });
  }
  DropRenderCapture();
  HideSidePanels();
  // The screen copy is to show the live frame, not an earlier photo.
  if (RMDevice) RenderView();
  const int32_t width = Whole(ScaleWidth()), height = Whole(ScaleHeight());
  RenderCancel = false;
  if (!RMDevice || !ContentFrame || width < 1 || height < 1) return;
  renderRunning_ = true;
  ExportRenderScene(width, height);
  renderRunning_ = false;
}

void KEVOR_3D::ExportRenderScene(int32_t width, int32_t height) {
  if (UsableWorkFolder().empty()) return;  // the scene and the picture would go there
  CaptureRenderCanvas(width, height);
  RenderCaption(English() ? "Initializing internal renderer..." : "Initialisiere internen Renderer...");
  Try([&] {
    StateBar->SetVisible(true);
    StateBar->ZOrder(0);
  });
  Try([] { forms::SetScreenMousePointer(forms::vbHourglass); });
  win::DoEvents();

  const std::string out = work_.Path() + "\\RENDEROUT";
  ClearRenderOutput(out);

  // The scene file: its globals block, the project's meshes, the placed
  // objects, then groups, lights and camera. It is written beside its name
  // and takes the name only whole, never through a link.
  const rm::D3DCOLOR ambient = AmbientLight ? AmbientLight->GetColor() : 0;
  const std::string sceneFile = out + "\\OUT.RL";
  winfs::ReplacingFile file;
  bool writable = file.Open(winfs::Resolve(sceneFile));
  const SceneTextFlush write = [&](std::string_view piece) { return writable = writable && file.Write(piece); };
  std::string scene = GlobalsBlock(width, height);
  RenderSceneWalk walk(
      [&](const std::string& name) {
        const auto length = winfs::FileLen(work_.File(name));
        return length && *length > 0;
      },
      ambient);
  AddContentMeshes(walk);
  AddPlacedObjects(walk);
  RenderSceneInputs in;
  in.width = width;
  in.height = height;
  in.ambient = ambient;
  in.sun = SunLight ? SunLight->GetColor() : 0;
  in.light = PositionIn(LightFrame, WorldFrame);
  in.camera = PositionIn(CameraFrame, WorldFrame);
  in.target = PositionIn(TargetFrame, WorldFrame);
  in.lensField = LensField;
  in.lensFront = LensFront;
  // The ray tracer opens the files by the names of this system.
  in.pictureFolder = work_.LinuxPath().string() + "/";
  const RenderSceneOmissions omitted = AppendSceneBody(scene, walk.Organizers(), in, write);
  lastRenderOmissions_ = {walk.NotFinite(), omitted.lights, omitted.camera};
  write(scene);
  const bool written = writable && file.Commit();

  RenderPercent = -1;
  RenderRow = -1;
  renderStage_ = 0;
  if (written) RunRenderer(sceneFile, out + "\\OUTPUT.TGA");
  ReportRenderEnd();
}

// The canvas: what the screen shows over the view now.
void KEVOR_3D::CaptureRenderCanvas(int32_t width, int32_t height) {
  if (RenderPicture) {
    Try([&] { RenderPicture->ClearUp(); });
    RenderPicture.reset();
  }
  RenderDC = 0;
  Try([&] {
    auto canvas = std::make_shared<cDIBSection>();
    if (!canvas->Create(width, height)) return;
    RenderPicture = canvas;
    RenderDC = static_cast<int32_t>(canvas->hdc());
    const win32::HWND desktop = win::GetDesktopWindow();
    const win32::HDC screen = win::GetDC(desktop);
    win32::RECT r{};
    win::GetWindowRect(hWnd(), &r);
    gdi::BitBlt(canvas->hdc(), 0, 0, width, height, screen, r.left, r.top, gdi::SRCCOPY);
    win::ReleaseDC(desktop, screen);
  });
}

void KEVOR_3D::RenderCaption(const std::string& text) {
  Try([&] { StateBar->put("Caption", Variant(text)); });
}

// The output folder without the pictures and the scene of an earlier job,
// and the white picture the scene names.
void KEVOR_3D::ClearRenderOutput(const std::string& out) {
  Try([&] { Mod_Global::CreateDirTree(out); });
  for (const auto& entry : winfs::ListFolder(out)) {
    const std::string& name = entry.name;
    if (!entry.folder && name.size() >= 4 && winfs::SameName(name.substr(name.size() - 4), ".TGA"))
      winfs::Kill(out + "\\" + name);
  }
  winfs::Kill(out + "\\OUTPUT.TGA");
  winfs::Kill(out + "\\OUT.RL");
  const std::string white = work_.File(kWhitePictureName);
  winfs::Kill(white);
  Try([&] {
    if (!WhitePic->Picture()) WhitePic->SetPicture(WhitePicture());
    if (WhitePic->Picture()) pictures::SavePicture(*WhitePic->Picture(), white);
  });
}

// The project's meshes, with the share done on the status bar.
void KEVOR_3D::AddContentMeshes(RenderSceneWalk& walk) {
  const bool english = English();
  std::shared_ptr<rm::Direct3DRMVisualArray> visuals;
  if (ContentFrame) ContentFrame->GetVisuals(visuals);
  const uint32_t n = visuals ? visuals->GetSize() : 0;
  int32_t shown = -1;
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t p = Whole(100.0 / n * (i + 1));
    if (p != shown) {
      shown = p;
      RenderCaption(english ? "Preparing rendering:\r\nCreateing 3D-Solids - " + Percent(p) + "% done"
                            : "Bereite Rendering vor:\r\nErstelle 3D-K\xC3\xB6rper - " + Percent(p) + "% erledigt");
      win::DoEvents();
    }
    std::shared_ptr<rm::Direct3DRMVisual> visual;
    std::shared_ptr<rm::Direct3DRMMeshBuilder> mesh;
    if (visuals && rm::SUCCEEDED(visuals->GetElement(i, visual)) && visual &&
        rm::SUCCEEDED(visual->QueryMeshBuilder(mesh)) && mesh && mesh->GetFaceCount() >= 1)
      walk.AddMesh(*mesh, 0, rm::D3DVECTOR{});
  }
}

// The placed objects, turned and moved as they stand.
void KEVOR_3D::AddPlacedObjects(RenderSceneWalk& walk) {
  const bool english = English();
  const int32_t placed = std::min<int32_t>(PlacedObjectCount, static_cast<int32_t>(PlacedObjects.Items().size()) - 1);
  for (int32_t l = 1; l <= placed; ++l) {
    const auto& frame = PlacedObjects[l].Frame;
    if (!frame) continue;
    const rm::D3DVECTOR offset = PositionIn(frame, ContentFrame);
    rm::D3DVECTOR dir{0, 1, 0}, up{0, 1, 0};
    frame->GetOrientation(ContentFrame, dir, up);
    const double angle = static_cast<double>(VectorAngle(dir.x, dir.z)) + 1.57079635;
    const int32_t p = Whole(100.0 / placed * l);
    RenderCaption(english ? "Preparing rendering:\r\n3D-Objects " + std::to_string(l) + " of " +
                                std::to_string(placed) + " - " + Percent(p) + "% done"
                          : "Bereite Rendering vor:\r\n3D-Objekt " + std::to_string(l) + " von " +
                                std::to_string(placed) + " - " + Percent(p) + "% erledigt");
    std::shared_ptr<rm::Direct3DRMVisualArray> objectVisuals;
    frame->GetVisuals(objectVisuals);
    for (uint32_t i = 0; objectVisuals && i < objectVisuals->GetSize(); ++i) {
      std::shared_ptr<rm::Direct3DRMVisual> visual;
      std::shared_ptr<rm::Direct3DRMMeshBuilder> mesh;
      if (rm::SUCCEEDED(objectVisuals->GetElement(i, visual)) && visual &&
          rm::SUCCEEDED(visual->QueryMeshBuilder(mesh)) && mesh && mesh->GetFaceCount() >= 1)
        walk.AddMesh(*mesh, angle, offset);
    }
  }
}

// The ray tracer on the scene file, writing its picture; it reports its
// stages and pixels while it runs.
void KEVOR_3D::RunRenderer(const std::string& sceneFile, const std::string& picture) {
  if (!PlaceRenderer()) return;
  Try([&] {
    KVRender->putId(kInFile, Variant(winfs::Resolve(sceneFile).string()));
    KVRender->putId(kRecursionDepth, Variant(int16_t(3)));
    KVRender->putId(kAntiAliasingRecursion, Variant(int16_t(2)));
    KVRender->putId(kAntiAliasingThreshold, Variant(0.3));
    KVRender->putId(kOutFile, Variant(winfs::Resolve(picture).string()));
    KVRender->callId(kRenderStart);
  });
}

// The job's end: the last rows shown, and a job the renderer refused or
// ended early told on the status bar.
void KEVOR_3D::ReportRenderEnd() {
  // The rows are shown as the next one starts: the last one now (and the
  // frozen rows below it, under the red line, when the job ended early).
  if (RenderDC != 0) ShowRenderCopy(std::max(RenderRow, 0));
  Try([] { forms::SetScreenMousePointer(forms::vbDefault); });
  // A job the renderer refused or ended early is told on the status bar,
  // which the next press on the view hides; a view without a single
  // rendered pixel goes back to the live frame.
  const bool failed = renderStage_ < kStageComplete && !RenderCancel;
  if (failed) {
    if (RenderRow < 0) DropRenderCapture();
    const std::string stage = std::to_string(renderStage_);
    RenderCaption(English() ? "The renderer stopped at stage " + stage + "."
                            : "Der Renderer hat bei Schritt " + stage + " abgebrochen.");
    renderFailureShown_ = true;
  } else {
    Try([&] { StateBar->SetVisible(false); });
  }
  // Without a canvas (a cancel drops it) the view shows the live frame at once.
  if (RenderDC == 0 && RMDevice) RenderView();
}

void KEVOR_3D::ShowRenderRow(int32_t Y) {
  const auto dc = static_cast<win32::HDC>(RenderDC);
  // The rows finished since the last copy, and the one under the old red
  // line; the new line covers the row under it whole.
  const int32_t changed = std::max(RenderRow, 0);
  RenderRow = Y;
  const int32_t height = Whole(ScaleHeight());
  RenderPercent = height > 0 ? Whole(100.0 / height * (Y + 1)) : 0;
  const std::string row = std::to_string(Y + 1), of = std::to_string(height);
  const std::string text = English() ? "Rendering View - Row " + row + " of " + of + "\r\n(" +
                                          Percent(RenderPercent) + "% done)"
                                    : "Rendere Ansicht - Zeile " + row + " von " + of + "\r\n(" +
                                          Percent(RenderPercent) + "% erledigt)";
  Try([&] { StateBar->putId(KVStateBar::DispId::Caption, Variant(text)); });
  // The copy and the red line in one go on the view's DC, the line a span
  // filled in place (a one-pixel line of the copy pen, as Line would draw it).
  const win32::HDC view = Surface().hDC();
  if (dc != 0) ShowRenderCopy(changed, Y + 1 - changed, view);
  const int32_t width = Whole(ScaleWidth());
  const win32::RECT line{0, Y + 1, width, Y + 2};
  gdi::FillRect(view, &line, RenderLineBrush());
  Surface().SetDrawWidth(1);
  Surface().SetCurrentX(width);
  Surface().SetCurrentY(Y + 1);
  // Input every row, so that a press stops the render at the next row; the
  // status bar painted and the screen brought up to date once a frame's time
  // has passed (and at the first row): more often the screen shows no more,
  // and each repaint of the bar would hold up the rows.
  const win::TimePoint now = win::GetClock().now();
  if (Y == 0 || now - g_lastRowPaint >= kRowPaintInterval) {
    g_lastRowPaint = now;
    win::DoEvents();
  } else {
    win::PumpInput();
  }
}

}  // namespace kevor
