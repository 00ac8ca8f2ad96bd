// The floor map over the 3D view: the current floor and its plan, the floor
// chosen by the viewer's height, the plan drawn to fit the control with the
// camera marker or the furnishing footprints, and the floor and room caption.
#include <cmath>

#include "controls/services/Mod_Global.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/view3d/MOD_DIB.h"
#include "controls/view3d/MOD_DirextX.h"
#include "controls/view3d/ProjectScene.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/win/WindowSystem.h"

namespace kevor {

using widgets::Try;
using MOD_DirextX::kPi;

namespace {

// Colours are in the surface's byte order, red in the low byte, which is why red is 0xFF and blue
// 0xFF0000.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF, kBlue = 0xFF0000, kGrey = 0x808080,
                   kLightGrey = 0xC0C0C0;
constexpr int16_t kSolid = 0, kDotted = 2;     // line styles
constexpr int16_t kFillSolid = 0, kFillNone = 1;  // fill styles

// Each pixel coordinate goes through this check; an empty result, for a value that does not fit in
// 32 bits, makes the caller skip the drawing step.
std::optional<int32_t> N(double v) { return text::CheckedToI4(v); }

// The first left edge from x at which a text of w x h pixels at y, with its
// shadow one pixel up and left, lies clear of the windows shown over the
// view (its floating panels), so that none of them hides it.
using win32::HWND;
using win32::POINT;
using win32::RECT;

// Only visible children count. Their screen rectangles are mapped into the view's client
// coordinates so they compare with x and y.
double ClearOfPanels(HWND view, double x, double y, double w, double h) {
  std::vector<RECT> panels;
  for (HWND child : win::GetChildWindows(view)) {
    if (!(static_cast<win32::DWORD>(win::GetWindowLong(child, win::GWL_STYLE)) & win::WS_VISIBLE)) continue;
    RECT r{};
    win::GetWindowRect(child, &r);
    POINT corners[2]{{r.left, r.top}, {r.right, r.bottom}};
    win::MapWindowPoints(0, view, corners, 2);
    panels.push_back(RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
  }
  // The passes repeat until none moves x, because a jump past one panel can land on another. For
  // example, text at x = 3, 80 wide, with panels at 0..100 and 90..200, moves to 103 and then to
  // 203. x only grows, and it may end past the view's right edge.
  for (bool moved = true; moved;) {
    moved = false;
    for (const RECT& r : panels)
      if (r.left < x + w && r.right > x - 1 && r.top < y + h && r.bottom > y - 1) {
        x = r.right + 3;  // the shadow two pixels clear
        moved = true;
      }
  }
  return x;
}

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// True only when PicWMF holds a picture whose handle is non-zero.
bool KEVOR_3D::PlanLoaded() const {
  return PicWMF && PicWMF->Picture() && PicWMF->Picture()->Handle() != 0;
}

// ---------------------------------------------------------------- floors

void KEVOR_3D::PrivateChangeEtage(int32_t n) {
  // Asking again for the current floor returns at once when its plan is loaded or is known to
  // fail, so repaints that ask for it cost nothing.
  if (n == CurrentFloor && (PlanLoaded() || failedPlans_.count(n))) return;
  CurrentFloor = n;
  // Clearing an empty image would still repaint the control, and the
  // repaint asks for the floor again.
  if (PicWMF && PicWMF->Picture()) PicWMF->SetPicture(nullptr);
  if (n < 1) failedPlans_.clear();  // a new scene: every plan may be tried again
  // A floor outside 1..FloorCount, or one with no record, leaves the plan cleared.
  if (n < 1 || n > FloorCount || !Floors.Has(n) || !PicWMF) return;
  // The plan is decoded from the project's bytes; a plan that is no metafile
  // (or breaks the picture caps) is remembered, so repaints do not retry it.
  pictures::Status status{};
  const auto picture = pictures::LoadPictureFromBytes(Floors[n].Plan, &status);
  if (!picture || picture->Type() != pictures::PICTYPE_METAFILE || picture->Handle() == 0) {
    failedPlans_.insert(n);
    return;
  }
  PicWMF->SetStretch(false);
  PicWMF->SetPicture(picture);
  MapWidth = picture->PixelWidth();
  MapHeight = picture->PixelHeight();
  // MapScale is the larger of the width and height ratios, so the plan divided by it fits both
  // ways. For example, a 1200×600 plan in an 800×500 control gives 1.5 and 1.2, so it is drawn at
  // 800×400. With no control size, the previous MapScale stays.
  const double cw = ScaleWidth(), ch = ScaleHeight();
  if (cw > 0 && ch > 0) {
    MapScale = static_cast<float>(MapWidth / cw);
    const float byHeight = static_cast<float>(MapHeight / ch);
    if (byHeight > MapScale) MapScale = byHeight;
  }
}

// ---------------------------------------------------------------- overlay

void KEVOR_3D::DrawMapOverlay() {
  // Keep a plan loaded.
  if (!PlanLoaded()) {
    // The floor is clamped before retrying. A negative floor becomes 1, a floor above FloorCount
    // becomes FloorCount, and 0 stays 0, which loads nothing.
    if (CurrentFloor > FloorCount) CurrentFloor = FloorCount;
    if (CurrentFloor < 0) CurrentFloor = 1;
    PrivateChangeEtage(CurrentFloor);
  }
  if (!PlanLoaded() || CurrentFloor <= 0 || UseMap <= 0) return;
  if (!Floors.Has(CurrentFloor) || !SceneFrame || !CameraPivotFrame) return;

  // The caption is turned off when the plan has to be shrunk to show the camera, or when
  // ChooseFloorByHeight falls back to its second search.
  bool caption = true;
  rm::D3DVECTOR eye;
  if (!rm::SUCCEEDED(CameraPivotFrame->GetPosition(SceneFrame, eye))) return;
  const float ex = eye.x, ey = eye.y, ez = eye.z;

  // This may switch floors, which is why the plan and floor record are checked again below.
  ChooseFloorByHeight(ey, caption);
  if (!PlanLoaded() || !Floors.Has(CurrentFloor)) return;
  const FloorRecord& F = Floors[CurrentFloor];
  // FloorBox[0] and [3] are the x bounds and [5] the upper z; ChooseFloorByHeight uses [1] and [4]
  // as the floor's height range.
  const float minX = F.FloorBox[0], maxX = F.FloorBox[3], maxZ = F.FloorBox[5];

  // Layout: the plan fitted into the control; FloorBox min x at its left
  // edge, max z at its top edge (z grows upwards on the map).
  const double cw = ScaleWidth(), ch = ScaleHeight();
  double w = 0, h = 0, left = 0, top = 0, k = 0;
  float cx = 0, cy = 0;
  // The plan is scaled down by divisor and centred in the control. k, in pixels per scene unit, is
  // the plan width over the floor's x span. For example, w = 800 and a 20-unit span give k = 40,
  // so a camera 5 units right of minX sits 200 pixels right of left.
  auto layout = [&](double divisor) {
    const auto nw = N(MapWidth / divisor), nh = N(MapHeight / divisor);
    if (!nw || !nh) return false;
    w = *nw, h = *nh;
    const auto nl = N((cw - w) / 2), nt = N((ch - h) / 2);
    if (!nl || !nt) return false;
    left = *nl, top = *nt;
    k = w / (static_cast<double>(maxX) - minX);
    if (!Finite(k) || k <= 0) return false;
    cx = static_cast<float>(left + (ex - minX) * k);
    cy = static_cast<float>(top + (maxZ - ez) * k);
    return Finite(cx) && Finite(cy);
  };
  auto fits = [&] { return cx >= 0 && cx < cw && cy >= 0 && cy < ch; };

  // If the camera point falls outside the control, the plan is shrunk in 0.1 steps up to a divisor
  // of 10. If even that does not fit, the last layout is drawn anyway, and PrivateDrawCamera then
  // draws only a line towards the centre.
  bool mapped = MapScale > 0 && layout(MapScale);
  if (mapped && !fits()) {
    caption = false;
    for (double s = MapScale + 0.1; s <= 10; s += 0.1) {
      if (!layout(s)) {
        mapped = false;
        break;
      }
      if (fits()) break;
    }
  }
  const auto mx = N(cx), my = N(cy);
  if (mapped && mx && my) {
    MapCamera.Visible = true;
    MapCamera.X = *mx;
    MapCamera.Y = *my;
    MapCamera.Scale = static_cast<float>(k);

    auto& s = Surface();
    // R2_MASKPEN ANDs the plan into what is already on the surface. The mode returns to R2_COPYPEN
    // only after the footprints are drawn.
    if (UseMapTransparent) s.SetDrawMode(gdi::R2_MASKPEN);
    Try([&] {
      MOD_DIB::PlayMetafileAt(s.hDC(), static_cast<float>(left), static_cast<float>(top), static_cast<float>(w),
                              static_cast<float>(h), *PicWMF->Picture());
    });
    if (UseMap == MAP_SHOW_XFILES) {
      // The loop stops at the first missing object. The object being dragged on the map is
      // skipped, and only objects whose two floor keys match this floor get a footprint.
      for (int32_t j = 1; j <= PlacedObjectCount && PlacedObjects.Has(j); ++j) {
        PlacedObject& o = PlacedObjects[j];
        if (j == MapDragObject || o.FloorKey1 != F.Key1 || o.FloorKey2 != F.Key2) continue;
        // Objects are placed relative to the camera point: scene +x goes right and +z goes up the
        // map, hence the minus.
        const auto ox = N(cx + (o.Position.x - ex) * k), oy = N(cy - (o.Position.z - ez) * k);
        if (!ox || !oy) continue;
        o.MapX = *ox;
        o.MapY = *oy;
        o.FootprintScale = static_cast<float>(k);
        Try([&] { DrawObjectFootprint(j, 0); });
      }
    }
    s.SetDrawMode(gdi::R2_COPYPEN);
    // The camera marker is drawn only in the opaque map mode, and not while the camera is being
    // dragged.
    if (UseMap == MAP_SHOW_OPAQUE && CameraDragMode == 0) Try([&] { PrivateDrawCamera(); });
  }

  if (caption) DrawRoomCaption(ex, ez);
}

void KEVOR_3D::ChooseFloorByHeight(float ey, bool& caption) {
  const FloorRecord& F = Floors[CurrentFloor];
  // Half a unit of tolerance around the floor's height range avoids flipping at its edges. Up also
  // needs a floor above the current one, and down a floor below it.
  const bool up = ey - 0.5f > F.FloorBox[4] && CurrentFloor < FloorCount;
  const bool down = !up && ey + 0.5f < F.FloorBox[1] && CurrentFloor > 1;
  if (!up && !down) return;
  const int32_t floors = std::min(FloorCount, Floors.Size());
  // First choice: the first floor whose height range, widened by 0.5, holds the eye.
  for (int32_t i = 1; i <= floors; ++i) {
    if (ey + 0.5f >= Floors[i].FloorBox[1] && ey - 0.5f <= Floors[i].FloorBox[4]) {
      PrivateChangeEtage(i);
      return;
    }
  }
  // No floor holds the height: the highest (lowest) main floor beyond the current one.
  float level = F.FloorBox[1];
  // level starts at the current floor's bottom. Going up keeps the highest bottom found above it;
  // going down keeps the lowest below. Floors with a non-zero Key2 are passed over.
  int32_t found = 0;
  for (int32_t i = 1; i <= floors; ++i) {
    const FloorRecord& f = Floors[i];
    if (f.Key2 != 0) continue;
    if (up ? f.FloorBox[1] > level : f.FloorBox[1] < level) {
      level = f.FloorBox[1];
      found = i;
    }
  }
  if (found) PrivateChangeEtage(found);
  // Reached only after the fallback search, and the caption is turned off even when no floor was
  // found.
  caption = false;
}

void KEVOR_3D::DrawRoomCaption(float ex, float ez) {
  if (CurrentFloor <= 0 || !Floors.Has(CurrentFloor)) return;
  const FloorRecord& F = Floors[CurrentFloor];
  // Panorama projects show the room name alone; other projects show the floor name, then " - " and
  // the room name, or the floor name alone when no room holds the eye.
  std::string text = PanoramaProject ? std::string() : F.Name;
  for (int32_t i = 1; i <= RoomCount && Rooms.Has(i); ++i) {
    RoomRecord& room = Rooms[i];
    if (room.Key1 != F.Key1) continue;
    // Only the first PointCount points are used, never more than the vector holds; a negative
    // count gives an empty polygon.
    const size_t corners = std::min(room.Points.size(), static_cast<size_t>(std::max(room.PointCount, 0)));
    if (!MOD_DirextX::PointInPolygon(ex, ez, std::span<const RoomPoint>(room.Points.data(), corners))) continue;
    // A blank room name is replaced by project::RoomText and stored back in the room record.
    if (text::Trim(room.Name).empty()) room.Name = project::RoomText(room, i);
    text = PanoramaProject ? room.Name : text + " - " + room.Name;
    // The first room that holds the eye wins. If none does, CurrentRoom keeps its previous value.
    CurrentRoom = i;
    break;
  }
  Try([&] {
    // The caption starts at (3, 3) and is moved right past any visible panel, using the text's
    // width and height in the bold 12-point font.
    ShadowText(text, 12, true, [&](double width) {
      return std::pair{ClearOfPanels(hWnd(), 3, 3, width, Surface().TextHeight(text)), 3.0};
    });
  });
}

void KEVOR_3D::ShadowText(const std::string& text, float size, bool bold,
                          const std::function<std::pair<double, double>(double width)>& place) {
  auto& s = Surface();
  // A clone of the current font is changed, not the surface's own font; without a font, Arial at
  // the given size is used.
  const auto font = s.Font() ? s.Font()->Clone() : forms::Font::Create("Arial", size);
  font->SetSize(size);
  font->SetBold(bold);
  const auto previousFont = s.Font();
  const uint32_t previousColour = s.ForeColor();
  s.SetFont(font);
  // place gets the width only after the new font is set, so the position matches the final text
  // size.
  const auto [x, y] = place(s.TextWidth(text));
  s.SetFontTransparent(true);
  s.SetForeColor(kWhite);
  s.SetCurrentX(x);
  s.SetCurrentY(y);
  // White is printed first at (x, y), then black one pixel up and to the left over it. After that
  // the fore colour and font are put back.
  s.Print(text, false);
  s.SetForeColor(kBlack);
  s.SetCurrentX(x - 1);
  s.SetCurrentY(y - 1);
  s.Print(text, false);
  s.SetForeColor(previousColour);
  s.SetFont(previousFont);
}

// ---------------------------------------------------------------- symbols

void KEVOR_3D::DrawTriangle(const int32_t (&points)[6], uint32_t fill) {
  auto& s = Surface();
  const win32::HDC dc = s.hDC();
  // With no device context, nothing is drawn.
  if (!dc) return;
  const win32::POINT p[3] = {{points[0], points[1]}, {points[2], points[3]}, {points[4], points[5]}};
  const auto pen = gdi::CreatePen(gdi::PS_SOLID, 1, forms::TranslateColor(s.ForeColor()));
  const auto brush = gdi::CreateSolidBrush(forms::TranslateColor(fill));
  const auto oldPen = gdi::SelectObject(dc, pen);
  const auto oldBrush = gdi::SelectObject(dc, brush);
  gdi::Polygon(dc, p, 3);
  // The old pen and brush are selected back before the new ones are deleted, because a GDI object
  // still selected into a DC must not be deleted.
  gdi::SelectObject(dc, oldPen);
  gdi::SelectObject(dc, oldBrush);
  gdi::DeleteObject(pen);
  gdi::DeleteObject(brush);
}

void KEVOR_3D::PrivateDrawCamera() {
  auto& s = Surface();
  const double X = MapCamera.X, Y = MapCamera.Y, cw = ScaleWidth(), ch = ScaleHeight();
  auto crossLine = [&](double x1, double y1, double x2, double y2) {
    s.SetDrawStyle(kSolid);
    s.Line(x1, y1, x2, y2, kWhite);
    s.SetDrawStyle(kDotted);
    s.Line(x1, y1, x2, y2, kRed);
    s.SetDrawStyle(kSolid);
  };
  // A marker outside the control gets only a line from it towards the centre, and its direction
  // point is set equal to the marker.
  if (!(X >= 0 && X < cw && Y >= 0 && Y < ch)) {
    crossLine(X, Y, cw / 2, ch / 2);
    MapCamera.DirX = MapCamera.X;
    MapCamera.DirY = MapCamera.Y;
    return;
  }
  // Inside the control, a full-width and full-height crosshair is drawn in white solid lines under
  // red dotted ones.
  s.SetDrawStyle(kSolid);
  s.Line(X, 0, X, ch, kWhite);
  s.Line(0, Y, cw, Y, kWhite);
  s.SetDrawStyle(kDotted);
  s.Line(X, 0, X, ch, kRed);
  s.Line(0, Y, cw, Y, kRed);
  s.SetDrawStyle(kSolid);

  // theta stays at -π when a frame is missing or a position cannot be read. Otherwise it is
  // DirectionAngle of the target and camera x/z, less π.
  double theta = -kPi;
  Try([&] {
    rm::D3DVECTOR c, t;
    if (CameraFrame && TargetFrame && SceneFrame && rm::SUCCEEDED(CameraFrame->GetPosition(SceneFrame, c)) &&
        rm::SUCCEEDED(TargetFrame->GetPosition(SceneFrame, t)))
      theta = MOD_DirextX::DirectionAngle(t.x, t.z, c.x, c.z) - kPi;
  });

  s.Line(X - 2, Y - 2, X + 2, Y + 2, kRed, forms::LineBox::BoxFilled);
  s.Line(X - 3, Y - 3, X + 3, Y + 3, kBlack, forms::LineBox::Box);

  // The heading line is 25 pixels long, turned by -theta around the marker; its end is kept as the
  // direction point in MapCamera.
  float hx = static_cast<float>(X + 25), hy = static_cast<float>(Y);
  MOD_DirextX::RotateAround(hx, hy, static_cast<float>(X), static_cast<float>(Y), static_cast<float>(-theta));
  s.Line(X, Y, hx, hy, kRed);
  const auto dx = N(hx), dy = N(hy);
  if (!dx || !dy) return;
  MapCamera.DirX = *dx;
  MapCamera.DirY = *dy;

  int32_t tri[6] = {*dx, *dy, 0, 0, 0, 0};
  // The arrow head's two back corners lie 10 pixels from the tip, turned 135° (3π/4) either side
  // of the heading.
  for (int side = 0; side < 2; ++side) {
    float px = static_cast<float>(*dx + 10), py = static_cast<float>(*dy);
    MOD_DirextX::RotateAround(px, py, static_cast<float>(*dx), static_cast<float>(*dy),
                              static_cast<float>(-theta + (side ? 3 : -3) * kPi / 4));
    const auto nx = N(px), ny = N(py);
    if (!nx || !ny) return;
    tri[2 + 2 * side] = *nx;
    tri[3 + 2 * side] = *ny;
  }
  s.SetForeColor(kBlack);
  s.SetFillColor(kRed);
  s.SetFillStyle(kFillSolid);
  DrawTriangle(tri, kRed);
  s.SetFillStyle(kFillNone);
}

void KEVOR_3D::DrawObjectFootprint(int32_t Index, int32_t Highlight) {
  if (!PlacedObjects.Has(Index)) return;
  PlacedObject& o = PlacedObjects[Index];
  auto& s = Surface();
  const float cx = static_cast<float>(o.MapX), cy = static_cast<float>(o.MapY), sc = o.FootprintScale;
  // FootprintBox.Max is the footprint drawing's width and depth, and fx and fz rescale it to the
  // object's Size in x and z. A zero width or depth skips only the outline.
  const float W = o.FootprintBox.Max.x, D = o.FootprintBox.Max.y;
  const uint32_t mark = Highlight != 0 ? kRed : kBlue;

  // Outline, centred on the map point, scaled to the object's size and the map.
  if (W != 0 && D != 0) {
    const float fx = (1 / W) * o.Size.x, fz = (1 / D) * o.Size.z;
    for (int32_t i = 1; i <= o.LineCount && o.Lines.Has(i); ++i) {
      const FootprintLine& l = o.Lines[i];
      // Each point is centred by subtracting half the box, scaled to the object, then by sc, then
      // turned by the object's angle. For example, W = 2, Size.x = 4 and sc = 10 put X1 = 2 at 20
      // pixels right of the centre.
      float x1 = (l.X1 - W / 2) * fx * sc + cx, y1 = (l.Y1 - D / 2) * fz * sc + cy;
      float x2 = (l.X2 - W / 2) * fx * sc + cx, y2 = (l.Y2 - D / 2) * fz * sc + cy;
      MOD_DirextX::RotateAround(x1, y1, cx, cy, o.Angle);
      MOD_DirextX::RotateAround(x2, y2, cx, cy, o.Angle);
      if (Finite(x1) && Finite(y1) && Finite(x2) && Finite(y2)) s.Line(x1, y1, x2, y2, kGrey);
    }
  }

  // Turn handle 25 pixels from the centre.
  float hx = cx + 25, hy = cy;
  // The turn handle points along the object's angle less π/2; its end is stored as
  // HandleX/HandleY.
  const float turn = static_cast<float>(o.Angle - kPi / 2);
  MOD_DirextX::RotateAround(hx, hy, cx, cy, turn);
  const auto nhx = N(hx), nhy = N(hy);
  if (nhx && nhy) {
    o.HandleX = *nhx;
    o.HandleY = *nhy;
    s.Line(cx, cy, hx, hy, mark);
    int32_t tri[6] = {*nhx, *nhy, 0, 0, 0, 0};
    bool ok = true;
    for (int side = 0; side < 2; ++side) {
      // The arrow head's back corners are 10 pixels behind the tip and 5 to each side, turned with
      // the handle.
      float px = hx - 10, py = hy + (side ? 5.0f : -5.0f);
      MOD_DirextX::RotateAround(px, py, hx, hy, turn);
      const auto nx = N(px), ny = N(py);
      ok = ok && nx && ny;
      // The triangle is drawn only if both back corners converted.
      if (ok) tri[2 + 2 * side] = *nx, tri[3 + 2 * side] = *ny;
    }
    if (ok) {
      s.SetForeColor(kBlack);
      s.SetFillColor(mark);
      s.SetFillStyle(kFillSolid);
      DrawTriangle(tri, mark);
      s.SetFillStyle(kFillNone);
    }
  }

  // Centre handle as a small raised button.
  s.Line(cx - 4, cy - 4, cx + 4, cy + 4, kBlack, forms::LineBox::Box);
  // Drawn last so it lies on top: a black frame, a face that is red when highlighted, then a grey
  // edge with white top and left edges for a raised look.
  s.Line(cx - 3, cy - 3, cx + 3, cy + 3, Highlight != 0 ? kRed : kLightGrey, forms::LineBox::BoxFilled);
  s.Line(cx - 3, cy - 3, cx + 3, cy + 3, kGrey, forms::LineBox::Box);
  s.Line(cx - 3, cy - 3, cx + 3, cy - 3, kWhite);
  s.Line(cx - 3, cy - 3, cx - 3, cy + 3, kWhite);
}

}  // namespace kevor
