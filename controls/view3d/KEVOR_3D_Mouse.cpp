// The mouse on the 3D view: rotate mode (turning the model, moving the viewer
// towards it), walk mode (the walk cell under the pointer, the walk timer),
// and the walk cursors, drawn here. Presses, moves and releases on the floor
// map go to KEVOR_3D_MapEdit.cpp.
#include <cmath>

#include "controls/view3d/KEVOR_3D.h"
#include "controls/view3d/MOD_DirextX.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/pictures/Image.h"
#include "platform/present/StartupTrace.h"
#include "platform/text/Numbers.h"
#include "platform/win/Clock.h"
#include "platform/win/Display.h"
#include "platform/win/Messages.h"

namespace kevor {

using widgets::Try;
using MOD_DirextX::kPi;

namespace view3d {
double TimerGranularityMs = 15.625;
}  // namespace view3d

namespace {

constexpr int16_t kDefaultPointer = 0, kArrow = 1, kCustom = 99;

std::optional<int32_t> N(double v) { return text::CheckedToI4(v); }

// The walk cursors: cell c (0..8, row by row, 4 the centre) for the right
// button or none, c + 9 for the left button. Left: a solid arrow (walk on the
// floor); right: a hollow arrow with a bar (rise, sink, turn); the centre a
// cross. 32 x 32 pointer pictures with their hot spot in the middle, clear
// where nothing is drawn, the ink edged in white so it shows on any view.
std::shared_ptr<pictures::Picture> WalkCursor(int index) {
  constexpr int kSize = 32;
  constexpr uint32_t kClear = pictures::Argb(0, 0, 0, 0), kEdge = pictures::Argb(255, 255, 255);
  pictures::Image image(kSize, kSize, kClear);
  const int cell = index % 9;
  const bool left = index >= 9;
  const uint32_t ink = left ? pictures::Argb(176, 0, 0) : pictures::Argb(0, 64, 160);
  auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) image.set(x, y, ink);
  };
  const int dx = cell % 3 - 1, dy = cell / 3 - 1;
  if (dx == 0 && dy == 0) {
    for (int i = 4; i < 28; ++i) put(i, 15), put(i, 16), put(15, i), put(16, i);
  } else {
    // Shaft from the centre towards the cell, head at its end.
    const double len = std::hypot(dx, dy), ux = dx / len, uy = dy / len;
    for (double s = -10; s <= 12; s += 0.25) {
      const double x = 15.5 + ux * s, y = 15.5 + uy * s;
      for (int w = -1; w <= 1; ++w) put(static_cast<int>(x - uy * w), static_cast<int>(y + ux * w));
    }
    for (double back = 0; back <= 8; back += 0.25)
      for (double side = -back; side <= back; side += 0.25) {
        if (!left && std::abs(std::abs(side) - back) > 0.6 && back < 7.5) continue;  // hollow head
        put(static_cast<int>(15.5 + ux * (14 - back) - uy * side),
            static_cast<int>(15.5 + uy * (14 - back) + ux * side));
      }
    if (!left)  // the bar across the tail
      for (double side = -5; side <= 5; side += 0.25)
        put(static_cast<int>(15.5 - ux * 11 - uy * side), static_cast<int>(15.5 - uy * 11 + ux * side));
  }
  const pictures::Image inked = image;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (inked.at(x, y) != kClear) continue;
      for (int n = 0; n < 4; ++n) {
        const int nx = x + (n == 0) - (n == 1), ny = y + (n == 2) - (n == 3);
        if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && inked.at(nx, ny) != kClear) {
          image.set(x, y, kEdge);
          break;
        }
      }
    }
  pictures::IconSet set;
  set.cursor = true;
  pictures::IconImage entry;
  entry.image = std::move(image);
  entry.bitCount = 32;
  entry.hotSpot = win32::POINT{kSize / 2, kSize / 2};
  set.images.push_back(std::move(entry));
  return pictures::Picture::FromIcon(std::move(set));
}

}  // namespace

void KEVOR_3D::DrawWalkCursors() {
  for (int i = 0; i <= 17; ++i) {
    if (i == 13) continue;
    auto& image = Image1[i];
    if (!image) image = std::make_shared<forms::Image>();
    image->SetPicture(WalkCursor(i));
  }
  // Rotate mode: a turning hand (left button or none) and a zoom (right button).
  for (int i = 0; i <= 1; ++i) {
    auto& image = MImage1[i];
    if (!image) image = std::make_shared<forms::Image>();
    image->SetPicture(WalkCursor(i == 1 ? 12 : 10));
  }
}

void KEVOR_3D::SetMouseIconFrom(const std::map<int, std::shared_ptr<forms::Image>>& images, int index) {
  const auto it = images.find(index);
  if (it == images.end() || !it->second || !it->second->Picture()) return;
  SetMouseIcon(it->second->Picture());
}

bool KEVOR_3D::MapShown(bool (*mode)(int32_t)) const {
  return PlanLoaded() && MapCamera.Visible && CurrentFloor > 0 && mode(UseMap);
}

// ---------------------------------------------------------------- handlers

void KEVOR_3D::OnMouseDown(int16_t Button, int16_t, float X, float Y) {
  RenderCancel = true;
  if (ProjectFile.empty() || !RMViewport || !RMDevice) return;
  MapDragObject = 0;
  MapDragMode = 0;
  MenuObject = 0;
  if (MoveMode == WALK_TROUGH) {
    if (MapShown([](int32_t m) { return m == 2; })) {
      MapPressFurnishing(Button, X, Y);
      return;
    }
    if (MapShown([](int32_t m) { return m == 1; })) {
      MapPressCamera(Button, X, Y);
      if (Button != 2) return;
    }
    if (PlanLoaded() && MapCamera.Visible && Button == 2 && FloorCount > 0) {
      OpenFloorMenu();
      return;
    }
    DropRenderCapture();
    PrivateCreateMouse(X, Y, Button);
    WalkButton = Button;
    if (MousePointer() == kDefaultPointer) return;
    walking_ = true;
    walkOrigin_ = win::Now();
    walkSlot_ = -1;
    walkDrawn_ = 0;
    if (const win::Display* display = win::GetDisplay()) walkShownBefore_ = display->framesShown();
    WalkTick();
    return;
  }
  DropRenderCapture();
  HideSidePanels();
  if (MoveMode != ROTATE_OBJECT) return;
  if (Button == 1 || Button == 2) {
    SetMouseIconFrom(MImage1, Button == 1 ? 1 : 0);
    SetMousePointer(kCustom);
  }
  LastMouseX = N(X).value_or(LastMouseX);
  LastMouseY = N(Y).value_or(LastMouseY);
}

void KEVOR_3D::OnMouseMove(int16_t Button, int16_t, float X, float Y) {
  if (!RMViewport || !RMDevice) return;
  if (ProjectFile.empty()) {
    SetMousePointer(kArrow);
    return;
  }
  MapDragUpdate(Button, X, Y);
  if (MoveMode == ROTATE_OBJECT) {
    const auto x = N(X), y = N(Y);
    if (Button == 0) {
      SetMouseIconFrom(MImage1, 1);
      SetMousePointer(kCustom);
    } else if (Button == 1 && x && y) {
      const int16_t h = *x - LastMouseX > 0 ? -1 : (*x - LastMouseX < 0 ? 1 : 0);
      const int16_t v = *y - LastMouseY > 0 ? -1 : (*y - LastMouseY < 0 ? 1 : 0);
      RotateModelStep(h, v, 0);
    } else if (Button == 2 && y) {
      RotateModelStep(0, 0, *y - LastMouseY > 0 ? -1 : (*y - LastMouseY < 0 ? 1 : 0));
    }
    LastMouseX = x.value_or(LastMouseX);
    LastMouseY = y.value_or(LastMouseY);
    return;
  }
  if (MoveMode == WALK_TROUGH) {
    if (MapShown([](int32_t m) { return m > 0; })) {
      SetMousePointer(kArrow);
      return;
    }
    PrivateCreateMouse(X, Y, Button);
  }
}

void KEVOR_3D::OnMouseUp(int16_t, int16_t, float X, float Y) {
  EndWalk();
  if (ProjectFile.empty()) return;
  MapDragEnd(X, Y);
  MapDragMode = 0;
  CameraDragMode = 0;
  if (MoveMode == ROTATE_OBJECT) {
    SetMouseIconFrom(MImage1, 1);
    SetMousePointer(kCustom);
  }
}

void KEVOR_3D::EndWalk() {
  if (walking_ && present::StartupTraceOn()) {
    // For a benchmark: the frames the walk drew and those the display showed.
    const win::Display* display = win::GetDisplay();
    const uint64_t shown = display ? display->framesShown() - walkShownBefore_ : 0;
    present::StartupTrace("walk", std::to_string(walkDrawn_) + " " + std::to_string(shown));
  }
  walking_ = false;
  if (Timer1) Timer1->SetEnabled(false);
}

// ---------------------------------------------------------------- rotate mode

void KEVOR_3D::RotateModelStep(int16_t h, int16_t v, int16_t zoom) {
  if (!RMDevice) return;
  RotateStep = ModelBox.max.x - ModelBox.min.x;
  if (ModelBox.max.y - ModelBox.min.y > RotateStep) RotateStep = ModelBox.max.y - ModelBox.min.y;
  if (ModelBox.max.z - ModelBox.min.z > RotateStep) RotateStep = ModelBox.max.z - ModelBox.min.z;
  if (WalkStep == 1) RotateStep /= 30;
  else if (WalkStep == 2) RotateStep /= 10;
  else if (WalkStep == 3) RotateStep /= 2;
  if (h == 0 && v == 0 && zoom == 0) return;
  Try([&] {
    if (zoom != 0 && CameraPivotFrame && CameraFrame)
      CameraPivotFrame->SetPosition(CameraFrame, 0, 0, zoom < 0 ? RotateStep : -RotateStep);
  });
  Try([&] {
    if (h != 0 && WorldFrame) WorldFrame->AddRotation(rm::D3DRMCOMBINE_AFTER, 0, 1, 0, h < 0 ? -0.05f : 0.05f);
  });
  Try([&] {
    if (v != 0 && WorldFrame) WorldFrame->AddRotation(rm::D3DRMCOMBINE_AFTER, 1, 0, 0, v < 0 ? -0.05f : 0.05f);
  });
  RenderView();
}

// ---------------------------------------------------------------- walk mode

void KEVOR_3D::PrivateCreateMouse(float X, float Y, int16_t Button) {
  const auto w = N(ScaleWidth()), h = N(ScaleHeight());
  if (!w || !h) return;
  const float cx = static_cast<float>(*w) / 2, cy = static_cast<float>(*h) / 2;
  const double a = MOD_DirextX::DirectionAngle(cx, cy, X, Y) * 180 / kPi;
  const auto distance = N(MOD_DirextX::PointDistance(cx, cy, X, Y));
  const int32_t halfDiagonal = N(MOD_DirextX::PointDistance(0, 0, cx, cy)).value_or(0);
  const int32_t halfHeight = N(*h / 2.0).value_or(0), halfWidth = N(*w / 2.0).value_or(0);
  int cell;
  int32_t r;
  if (a >= 17 && a < 52) cell = 2, r = halfDiagonal;
  else if (a >= 52 && a < 128) cell = 1, r = halfHeight;
  else if (a >= 128 && a < 159) cell = 0, r = halfDiagonal;
  else if (a >= 159 && a < 198) cell = 3, r = halfWidth;
  else if (a >= 198 && a < 232) cell = 6, r = halfDiagonal;
  else if (a >= 232 && a < 307) cell = 7, r = halfHeight;
  else if (a >= 307 && a < 340) cell = 8, r = halfDiagonal;
  else cell = 5, r = halfWidth;
  if (r != 0 && distance) WalkSpeed = std::clamp(100.0f / static_cast<float>(r) * static_cast<float>(*distance), 0.0f, 100.0f);
  SetMousePointer(kCustom);
  if (Button == 1) cell += 9;
  SetMouseIconFrom(Image1, cell);
  Timer1Tag = std::to_string(cell);
}

void KEVOR_3D::WalkTick() {
  if (WalkSpeed == 0 || WalkStep > 0) {
    WalkClass = N(WalkStep).value_or(WalkClass);
    if (WalkClass == 0) WalkClass = 1;
    static constexpr float kSpeeds[] = {3, 8, 30, 70};
    if (WalkClass >= 1 && WalkClass <= 4) WalkSpeed = kSpeeds[WalkClass - 1];
  }
  if (Timer1) Timer1->SetEnabled(false);
  const int tag = static_cast<int>(text::CheckedToI4(std::atof(Timer1Tag.c_str())).value_or(-1));
  const int cell = tag == -1 ? -1 : (tag > 8 ? tag - 9 : tag);
  if (tag != -1) SetMouseIconFrom(Image1, tag);
  // Ticks run on a grid of the nominal period from the press. Slots that
  // passed while a frame took longer (a slow device) are made up in this
  // step, so the walk keeps its speed per second at any frame rate; a stall
  // makes up at most kMaxTicks.
  constexpr int64_t kMaxTicks = 8;
  const auto now = win::Now();
  const double period = std::max(5.0, view3d::TimerGranularityMs);
  const int64_t slot =
      static_cast<int64_t>(std::floor(std::chrono::duration<double, std::milli>(now - walkOrigin_).count() / period + 1e-6));
  const int64_t ticks = walkSlot_ < 0 ? 1 : std::clamp<int64_t>(slot - walkSlot_, 1, kMaxTicks);
  walkSlot_ = std::max(slot, walkSlot_ + 1);
  const float d = (1000.0f / 100 * WalkSpeed) / 100 * static_cast<float>(ticks);
  const double t = (10.0 / 100 * WalkSpeed) / 180 * kPi * static_cast<double>(ticks);
  Try([&] {
    if (!CameraPivotFrame) return;
    struct Step {
      float x, y, z;
    };
    auto move = [&](Step s) { CameraPivotFrame->SetPosition(CameraPivotFrame, s.x, s.y, s.z); };
    auto turn = [&](double sx) {
      CameraPivotFrame->SetOrientation(CameraPivotFrame, static_cast<float>(sx), 0, static_cast<float>(std::cos(t)), 0,
                                       1, 0);
    };
    if (WalkButton == 1) {
      switch (cell) {
        case 0: move({-d, 0, d}); break;
        case 1: move({0, 0, d}); break;
        case 2: move({d, 0, d}); break;
        case 3: move({-d, 0, 0}); break;
        case 5: move({d, 0, 0}); break;
        case 6: move({-d, 0, -d}); break;
        case 7: move({0, 0, -d}); break;
        case 8: move({d, 0, -d}); break;
        default: break;
      }
    } else if (WalkButton == 2) {
      switch (cell) {
        case 0: move({-d, d, d}); break;
        case 1: move({0, d, 0}); break;
        case 2: move({d, d, d}); break;
        case 3: turn(-std::sin(t)); break;
        case 5: turn(std::sin(t)); break;
        case 6: move({-d, -d, -d}); break;
        case 7: move({0, -d, 0}); break;
        case 8: move({d, -d, -d}); break;
        default: break;
      }
    }
  });
  RenderView();
  ++walkDrawn_;
  // The step's frame reaches the screen before the next tick is laid out,
  // so ticks follow the presents and no drawn frame is drawn over unseen.
  if (win::Display* display = win::GetDisplay()) display->presentNow();
  if (walking_ && Timer1) {
    // The next tick: 5 ms asked for, never sooner than the timer granularity
    // allows: at the start of the slot after this tick's, or at once when a
    // long frame ran past it (waiting for the slot after would show every
    // late frame for two slots).
    const double since = std::chrono::duration<double, std::milli>(win::Now() - walkOrigin_).count();
    const double wait = static_cast<double>(walkSlot_ + 1) * period - since;
    Timer1->SetInterval(std::max(1, static_cast<int>(std::ceil(wait - 1e-6))));
    Timer1->SetEnabled(true);
  }
}

win32::LRESULT KEVOR_3D::HandleMessage(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam) {
  // A walk ends when the view loses the mouse capture or the focus: the
  // release may never arrive.
  if ((msg == win::WM_CAPTURECHANGED || msg == win::WM_KILLFOCUS) && walking_) EndWalk();
  return UserControl::HandleMessage(hwnd, msg, wParam, lParam);
}

}  // namespace kevor
