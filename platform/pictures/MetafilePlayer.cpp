/*
 * Replays a metafile's records into a device context. `PlayMetafileRecords` builds a `Player`,
 * whose constructor sizes the object table to the metafile's object count and marks every slot
 * free. `play` saves the DC, passes each record up to the end record to `record`, which tries the
 * state, drawing, object and bitmap groups in turn. It then restores the DC to its saved depth and
 * deletes any GDI object still in the table. Records name objects by slot index, and saves and
 * restores made by records are counted so that a record cannot restore past the state `play`
 * saved.
 */
#include "platform/pictures/MetafilePlayer.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/pictures/ByteReader.h"
#include "platform/pictures/Dib.h"
#include "platform/pictures/MaskedDraw.h"
#include "platform/text/Ansi.h"

namespace pictures {
namespace {

using namespace win32;

// The parameters of one record, read as 16-bit words from the front.
class Params {
 public:
  explicit Params(std::span<const uint8_t> p) : r_(p) {}
  // True when at least `words` 16-bit words are present. For example, 5 bytes pass has(2) but fail
  // has(3). Every reader below checks this before reading a word.
  bool has(size_t words) const { return r_.size() >= words * 2; }
  size_t bytes() const { return r_.size(); }
  // Word 0xFFFF reads as -1 here but as 65535 through u().
  int w(size_t i) const { return static_cast<int16_t>(u(i)); }  // signed word i
  uint16_t u(size_t i) const {
    // Each read starts a fresh reader at the front and seeks, so words can be read in any order.
    ByteReader r(r_.data());
    r.seek(i * 2);
    return r.u16();
  }
  // Word i is the low half and word i+1 the high half: words 0x0034 and 0x0012 give 0x00120034.
  uint32_t u32(size_t i) const { return u(i) | uint32_t{u(i + 1)} << 16; }
  std::span<const uint8_t> from(size_t byteOffset) const {
    // An offset equal to the size gives an empty span, as does any offset past the end, so callers
    // never get a span that starts outside the record.
    return byteOffset <= r_.size() ? r_.data().subspan(byteOffset) : std::span<const uint8_t>{};
  }

 private:
  ByteReader r_;
};

class Player {
 public:
  Player(HDC dc, const Metafile& mf, const DecodeLimits& limits)
      : dc_(dc), limits_(limits), objects_(mf.objectCount()) {
    // Indices go in ascending order, so the end hint makes each insert cheap.
    for (uint16_t i = 0; i < mf.objectCount(); ++i) free_.insert(free_.end(), i);
  }

  bool play(const Metafile& mf) {
    // SaveDC returns the new save number, or 0 on failure. That number is the depth everything is
    // restored to below.
    baseDepth_ = gdi::SaveDC(dc_);
    if (baseDepth_ == 0) return false;
    for (const MetaRecord& rec : mf.records()) {
      // Records after the end record are ignored.
      if (rec.function == META_EOF) break;
      record(rec.function, Params(rec.params));
    }
    // Restoring also pops any saves that records left open. It reselects the objects that were
    // selected before playback, so the metafile's objects are no longer selected when they are
    // deleted below.
    gdi::RestoreDC(dc_, baseDepth_);
    for (Slot& s : objects_)
      if (s.used && s.handle) gdi::DeleteObject(s.handle);
    return true;
  }

 private:
  struct Slot {
    // Set even when `handle` is 0, so placeholders keep their indices occupied.
    bool used = false;
    HGDIOBJ handle = 0;  // 0 for objects that are only placeholders (palettes, regions)
  };

  // New objects take the lowest free slot; without one they are dropped.
  void add(HGDIOBJ handle) {
    if (free_.empty()) {
      // When the table is full, a real handle is deleted at once so that nothing leaks; a
      // placeholder has nothing to delete.
      if (handle) gdi::DeleteObject(handle);
      return;
    }
    // The set is ordered, so begin() is the lowest free index: with slots 0 and 2 free, slot 0 is
    // taken.
    objects_[*free_.begin()] = {true, handle};
    free_.erase(free_.begin());
  }
  // Null for an index past the table or for a slot not in use, so selecting or deleting such an
  // index does nothing.
  Slot* slot(uint16_t index) { return index < objects_.size() && objects_[index].used ? &objects_[index] : nullptr; }

  void record(uint16_t fn, const Params& p);
  bool stateRecord(uint16_t fn, const Params& p);
  bool drawRecord(uint16_t fn, const Params& p);
  bool objectRecord(uint16_t fn, const Params& p);
  bool bitmapRecord(uint16_t fn, const Params& p);
  void createPen(const Params& p);
  void createBrush(const Params& p);
  void createPatternBrush(const Params& p);
  void createFont(const Params& p);
  void poly(uint16_t fn, const Params& p);
  void polyPolygon(const Params& p);
  void textOut(const Params& p);
  void extTextOut(const Params& p);
  void restoreDC(int saved);
  // Draws part of a packed DIB; the source rectangle counts rows the way the
  // DIB stores them (from the bottom for bottom-up bits).
  void drawDib(std::span<const uint8_t> dib, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop);

  HDC dc_;
  DecodeLimits limits_;
  // The save number returned by the SaveDC in play; records may never restore to it or below it.
  int baseDepth_ = 0;
  // How many META_SAVEDC saves are still open above baseDepth_.
  int ownSaves_ = 0;
  std::vector<Slot> objects_;
  std::set<uint16_t> free_;  // a table may have 65535 slots: no linear search per record
};

// Records that set what drawing goes by: modes, colours, the mapping, saved
// states and the clip. False for any other record.
bool Player::stateRecord(uint16_t fn, const Params& p) {
  // A known record returns true even when it is too short to apply. It then counts as handled and
  // is not passed to the other groups.
  switch (fn) {
    case META_SETBKMODE:
      if (p.has(1)) gdi::SetBkMode(dc_, p.u(0));
      return true;
    case META_SETMAPMODE:
      if (p.has(1)) gdi::SetMapMode(dc_, p.u(0));
      return true;
    case META_SETROP2:
      if (p.has(1)) gdi::SetROP2(dc_, p.u(0));
      return true;
    case META_SETPOLYFILLMODE:
      if (p.has(1)) gdi::SetPolyFillMode(dc_, p.u(0));
      return true;
    case META_SETSTRETCHBLTMODE:
      if (p.has(1)) gdi::SetStretchBltMode(dc_, p.u(0));
      return true;
    case META_SETTEXTALIGN:
      if (p.has(1)) gdi::SetTextAlign(dc_, p.u(0));
      return true;
    case META_SETBKCOLOR:
      // Only the low 24 bits are kept; the top byte of the stored colour is dropped.
      if (p.has(2)) gdi::SetBkColor(dc_, p.u32(0) & 0x00FFFFFF);
      return true;
    case META_SETTEXTCOLOR:
      if (p.has(2)) gdi::SetTextColor(dc_, p.u32(0) & 0x00FFFFFF);
      return true;
    case META_SETWINDOWORG:
      // Point records store y first: word 0 is y and word 1 is x.
      if (p.has(2)) gdi::SetWindowOrgEx(dc_, p.w(1), p.w(0), nullptr);
      return true;
    case META_SETWINDOWEXT:
      if (p.has(2)) gdi::SetWindowExtEx(dc_, p.w(1), p.w(0), nullptr);
      return true;
    case META_SETVIEWPORTORG:
      if (p.has(2)) gdi::SetViewportOrgEx(dc_, p.w(1), p.w(0), nullptr);
      return true;
    case META_SETVIEWPORTEXT:
      if (p.has(2)) gdi::SetViewportExtEx(dc_, p.w(1), p.w(0), nullptr);
      return true;
    case META_OFFSETWINDOWORG:
      if (p.has(2)) gdi::OffsetWindowOrgEx(dc_, p.w(1), p.w(0), nullptr);
      return true;
    case META_OFFSETVIEWPORTORG:
      if (p.has(2)) gdi::OffsetViewportOrgEx(dc_, p.w(1), p.w(0), nullptr);
      return true;
    case META_SCALEWINDOWEXT:
      // Words 3, 2, 1 and 0 are passed as the x numerator, x denominator, y numerator and y
      // denominator.
      if (p.has(4)) gdi::ScaleWindowExtEx(dc_, p.w(3), p.w(2), p.w(1), p.w(0), nullptr);
      return true;
    case META_SCALEVIEWPORTEXT:
      if (p.has(4)) gdi::ScaleViewportExtEx(dc_, p.w(3), p.w(2), p.w(1), p.w(0), nullptr);
      return true;
    case META_SAVEDC:
      // Only successful saves are counted, so restoreDC's range matches the saves that really
      // exist.
      if (gdi::SaveDC(dc_)) ++ownSaves_;
      return true;
    case META_RESTOREDC:
      if (p.has(1)) restoreDC(p.w(0));
      return true;
    case META_INTERSECTCLIPRECT:
      // Words 3 to 0 are left, top, right and bottom.
      if (p.has(4)) gdi::IntersectClipRect(dc_, p.w(3), p.w(2), p.w(1), p.w(0));
      return true;
    case META_EXCLUDECLIPRECT:
      if (p.has(4)) gdi::ExcludeClipRect(dc_, p.w(3), p.w(2), p.w(1), p.w(0));
      return true;
    case META_OFFSETCLIPRGN:
      if (p.has(2)) gdi::OffsetClipRgn(dc_, p.w(1), p.w(0));
      return true;
    default:
      return false;
  }
}

// Records that draw lines, shapes, pixels and text.
bool Player::drawRecord(uint16_t fn, const Params& p) {
  switch (fn) {
    case META_MOVETO:
      if (p.has(2)) gdi::MoveToEx(dc_, p.w(1), p.w(0), nullptr);
      return true;
    case META_LINETO:
      if (p.has(2)) gdi::LineTo(dc_, p.w(1), p.w(0));
      return true;
    case META_RECTANGLE:
    case META_ROUNDRECT:  // corners drawn square: the drawing layer has no rounded rectangle
      // META_ROUNDRECT carries two extra leading words, the corner size. The offset of 2 skips
      // them and reads the same rectangle as META_RECTANGLE.
      if (fn == META_ROUNDRECT ? p.has(6) : p.has(4)) {
        size_t o = fn == META_ROUNDRECT ? 2 : 0;
        gdi::Rectangle(dc_, p.w(o + 3), p.w(o + 2), p.w(o + 1), p.w(o));
      }
      return true;
    case META_ELLIPSE:
      if (p.has(4)) gdi::Ellipse(dc_, p.w(3), p.w(2), p.w(1), p.w(0));
      return true;
    case META_SETPIXEL:
      // The colour is in words 0–1, y in word 2 and x in word 3.
      if (p.has(4)) gdi::SetPixelV(dc_, p.w(3), p.w(2), p.u32(0) & 0x00FFFFFF);
      return true;
    case META_PATBLT:
      // Words 0–1 hold the raster operation, then height, width, y and x in words 2 to 5.
      if (p.has(6)) gdi::PatBlt(dc_, p.w(5), p.w(4), p.w(3), p.w(2), p.u32(0));
      return true;
    case META_POLYGON:
    case META_POLYLINE:
      poly(fn, p);
      return true;
    case META_POLYPOLYGON:
      polyPolygon(p);
      return true;
    case META_TEXTOUT:
      textOut(p);
      return true;
    case META_EXTTEXTOUT:
      extTextOut(p);
      return true;
    default:
      return false;
  }
}

// Records that make, select and delete the objects of the slot table.
bool Player::objectRecord(uint16_t fn, const Params& p) {
  switch (fn) {
    case META_CREATEPENINDIRECT:
      createPen(p);
      return true;
    case META_CREATEBRUSHINDIRECT:
      createBrush(p);
      return true;
    case META_DIBCREATEPATTERNBRUSH:
      createPatternBrush(p);
      return true;
    case META_CREATEFONTINDIRECT:
      createFont(p);
      return true;
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEREGION:
      // Giving each of these a slot keeps later object indices the same as the metafile counts
      // them.
      add(0);  // not drawn with, but each takes its slot like any object
      return true;
    case META_SELECTOBJECT:
      if (p.has(1))
        if (Slot* s = slot(p.u(0)); s && s->handle) gdi::SelectObject(dc_, s->handle);
      return true;
    case META_DELETEOBJECT:
      if (p.has(1)) {
        if (Slot* s = slot(p.u(0))) {
          if (s->handle) gdi::DeleteObject(s->handle);
          *s = Slot{};
          // The index goes back into the free set, so the next created object reuses the lowest
          // freed slot.
          free_.insert(p.u(0));
        }
      }
      return true;
    default:
      return false;
  }
}

// Records that draw bitmaps, or pattern blits in their place.
bool Player::bitmapRecord(uint16_t fn, const Params& p) {
  switch (fn) {
    case META_DIBBITBLT:
      // An 18-byte record (9 words) holds only parameters: words 0–1 the raster operation, then
      // height, width, y and x in words 5 to 8.
      if (p.bytes() == 18 && p.has(9)) {  // no bitmap: a pattern blit
        gdi::PatBlt(dc_, p.w(8), p.w(7), p.w(6), p.w(5), p.u32(0));
      } else if (p.has(8)) {
        // Without a stretch, the source size is the destination size (words 5 and 4). The DIB
        // starts at byte 16, after eight parameter words.
        drawDib(p.from(16), p.w(7), p.w(6), p.w(5), p.w(4), p.w(3), p.w(2), p.w(5), p.w(4), p.u32(0));
      }
      return true;
    case META_DIBSTRETCHBLT:
      if (p.bytes() == 22) {
        // A 22-byte record holds no bitmap; x, y, width and height sit in words 10 to 7.
        gdi::PatBlt(dc_, p.w(10), p.w(9), p.w(8), p.w(7), p.u32(0));
      } else if (p.has(10)) {
        // Words 3–2 are the source width and height, separate from the destination's words 7–6.
        // The DIB starts at byte 20.
        drawDib(p.from(20), p.w(9), p.w(8), p.w(7), p.w(6), p.w(5), p.w(4), p.w(3), p.w(2), p.u32(0));
      }
      return true;
    case META_STRETCHDIB:
      if (p.has(11))
        drawDib(p.from(22), p.w(10), p.w(9), p.w(8), p.w(7), p.w(6), p.w(5), p.w(4), p.w(3), p.u32(0));
      return true;
    case META_SETDIBTODEV:
      // Only whole bitmaps: a band of scan lines would need the bands around it.
      if (p.has(9) && p.u(2) == 0 && p.u(1) >= p.u(5))
        drawDib(p.from(18), p.w(8), p.w(7), p.w(6), p.w(5), p.w(4), p.w(3), p.w(6), p.w(5), gdi::SRCCOPY);
      return true;
    default:
      return false;
  }
}

void Player::record(uint16_t fn, const Params& p) {
  // Palettes, escapes, regions and the rest change nothing drawn here.
  if (!stateRecord(fn, p) && !drawRecord(fn, p) && !objectRecord(fn, p)) bitmapRecord(fn, p);
}

void Player::restoreDC(int saved) {
  // The metafile may only pop what it pushed itself.
  if (saved < 0 && -saved <= ownSaves_) {
    if (gdi::RestoreDC(dc_, saved)) ownSaves_ += saved;
  } else if (saved > baseDepth_ && saved <= baseDepth_ + ownSaves_) {
    if (gdi::RestoreDC(dc_, saved)) ownSaves_ = saved - baseDepth_ - 1;
  }
}

void Player::createPen(const Params& p) {
  // A short record still takes a slot, so later object indices stay aligned.
  if (!p.has(5)) return add(0);
  gdi::LOGPEN pen;
  pen.lopnStyle = p.u(0);
  // Word 0 is the style, word 1 the width, and words 3–4 the colour. Word 2 is not read.
  pen.lopnWidth = {p.w(1), 0};
  pen.lopnColor = p.u32(3) & 0x00FFFFFF;
  add(gdi::CreatePenIndirect(&pen));
}

void Player::createBrush(const Params& p) {
  if (!p.has(4)) return add(0);
  gdi::LOGBRUSH brush;
  brush.lbStyle = p.u(0);
  brush.lbColor = p.u32(1) & 0x00FFFFFF;
  brush.lbHatch = p.u(3);
  // Pattern styles need a bitmap this record does not carry: solid instead.
  if (brush.lbStyle != gdi::BS_SOLID && brush.lbStyle != gdi::BS_NULL && brush.lbStyle != gdi::BS_HATCHED)
    brush.lbStyle = gdi::BS_SOLID;
  add(gdi::CreateBrushIndirect(&brush));
}

void Player::createPatternBrush(const Params& p) {
  Image img;
  // The DIB follows the first two words and is held to fixed caps of 1024 pixels a side and 65536
  // pixels, not to limits_.
  if (!p.has(2) || DecodePackedDib(p.from(4), img, DecodeLimits{.maxDimension = 1024, .maxPixels = 1 << 16}) != Status::Ok)
    return add(0);
  auto surface = gdi::Surface::Create(img.width(), img.height());
  if (!surface) return add(0);
  for (int32_t y = 0; y < img.height(); ++y) surface->WriteRun(0, y, img.width(), img.row(y));
  HBITMAP bmp = gdi::CreateBitmapForSurface(surface);
  add(bmp ? gdi::CreatePatternBrush(bmp) : 0);
  if (bmp) gdi::DeleteObject(bmp);
}

void Player::createFont(const Params& p) {
  // Nine words (18 bytes) cover the five size words and the eight flag bytes at offsets 10 to 17.
  // So bytes has at least 8 entries and bytes.size() - 8 cannot wrap.
  if (!p.has(9)) return add(0);
  gdi::LOGFONT f;
  f.lfHeight = p.w(0);
  f.lfWidth = p.w(1);
  f.lfEscapement = p.w(2);
  f.lfOrientation = p.w(3);
  f.lfWeight = p.w(4);
  auto bytes = p.from(10);
  f.lfItalic = bytes[0], f.lfUnderline = bytes[1], f.lfStrikeOut = bytes[2], f.lfCharSet = bytes[3];
  f.lfOutPrecision = bytes[4], f.lfClipPrecision = bytes[5], f.lfQuality = bytes[6], f.lfPitchAndFamily = bytes[7];
  // The face name starts at byte 18 and is cut to at most LF_FACESIZE bytes. It ends at the first
  // NUL, if any.
  auto face = bytes.subspan(8, std::min<size_t>(bytes.size() - 8, gdi::LF_FACESIZE));
  std::string ansi(face.begin(), std::find(face.begin(), face.end(), 0));
  std::string utf8 = text::FromAnsi(ansi);
  // Whole characters only, and room for the terminating NUL.
  size_t n = std::min<size_t>(utf8.size(), gdi::LF_FACESIZE - 1);
  while (n > 0 && n < utf8.size() && (static_cast<uint8_t>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(f.lfFaceName, utf8.data(), n);
  add(gdi::CreateFontIndirect(&f));
}

void Player::poly(uint16_t fn, const Params& p) {
  if (!p.has(1)) return;
  int count = p.w(0);
  // Word 0 is the point count, followed by x,y word pairs. For example, 3 points need 1 + 6 = 7
  // words.
  if (count <= 0 || !p.has(1 + size_t(count) * 2)) return;
  std::vector<POINT> pts(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) pts[i] = {p.w(1 + 2 * i), p.w(2 + 2 * i)};
  if (fn == META_POLYGON) gdi::Polygon(dc_, pts.data(), count);
  else gdi::Polyline(dc_, pts.data(), count);
}

void Player::polyPolygon(const Params& p) {
  if (!p.has(1)) return;
  int polys = p.w(0);
  // Word 0 is the polygon count, then one point count per polygon, then all points in one run. For
  // example, 2 polygons of 3 and 4 points give first = 3 and total = 7, so 3 + 14 = 17 words are
  // needed.
  if (polys <= 0 || !p.has(1 + size_t(polys))) return;
  std::vector<int> counts(static_cast<size_t>(polys));
  size_t total = 0;
  for (int i = 0; i < polys; ++i) {
    // Point counts are read unsigned, so none can be negative.
    counts[i] = p.u(1 + i);
    total += static_cast<size_t>(counts[i]);
  }
  size_t first = 1 + size_t(polys);
  if (!p.has(first + total * 2)) return;
  std::vector<POINT> pts(total);
  for (size_t i = 0; i < total; ++i) pts[i] = {p.w(first + 2 * i), p.w(first + 2 * i + 1)};
  gdi::PolyPolygon(dc_, pts.data(), counts.data(), polys);
}

void Player::textOut(const Params& p) {
  if (!p.has(1)) return;
  int len = p.w(0);
  if (len < 0) return;
  // The string is padded to whole words: a length of 5 takes 3 words. With that length, 6 words
  // are needed, y is word 4 and x is word 5.
  size_t padded = (size_t(len) + 1) / 2;
  if (!p.has(1 + padded + 2)) return;
  auto s = p.from(2).first(size_t(len));
  gdi::TextOut(dc_, p.w(2 + padded), p.w(1 + padded), text::FromAnsi({reinterpret_cast<const char*>(s.data()), s.size()}));
}

void Player::extTextOut(const Params& p) {
  if (!p.has(4)) return;
  int y = p.w(0), x = p.w(1), len = p.w(2);
  UINT options = p.u(3);
  if (len < 0) return;
  size_t at = 4;
  RECT rect{};
  // A rectangle of four words (left, top, right, bottom) follows the fixed words only when one of
  // these two options is set.
  bool hasRect = (options & (gdi::ETO_OPAQUE | gdi::ETO_CLIPPED)) != 0;
  if (hasRect) {
    if (!p.has(at + 4)) return;
    rect = {p.w(at), p.w(at + 1), p.w(at + 2), p.w(at + 3)};
    at += 4;
  }
  size_t padded = (size_t(len) + 1) / 2;
  if (!p.has(at + padded)) return;
  auto s = p.from(at * 2).first(size_t(len));
  std::vector<int> dx;
  // Per-character spacing is used only when all `len` words are present; a partial array is
  // ignored. For example, length 3 with no rectangle puts the string in words 4–5 and the spacing
  // in words 6–8.
  if (p.has(at + padded + size_t(len))) {
    for (int i = 0; i < len; ++i) dx.push_back(p.w(at + padded + i));
  }
  gdi::ExtTextOut(dc_, x, y, options, hasRect ? &rect : nullptr,
                  text::FromAnsi({reinterpret_cast<const char*>(s.data()), s.size()}), dx);
}

void Player::drawDib(std::span<const uint8_t> dib, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                     DWORD rop) {
  DibHeader header;
  Image img;
  // The DIB is held to the caller's limits, and the pixel bits start at tableEnd, after the header
  // and colour table.
  if (ParseDibHeader(dib, header, limits_) != Status::Ok) return;
  if (DecodeDibBits(header, dib.subspan(header.tableEnd), img) != Status::Ok) return;
  // The decoded picture is top-down; a bottom-up source counts its rows from below.
  int top = header.topDown ? sy : img.height() - sy - sh;
  DrawImage(dc_, img, x, y, w, h, sx, top, sw, sh, rop);
}

}  // namespace

bool PlayMetafileRecords(HDC dc, const Metafile& metafile, const DecodeLimits& limits) {
  // The Player lives only for this call; play deletes its objects before returning.
  return Player(dc, metafile, limits).play(metafile);
}

}  // namespace pictures
