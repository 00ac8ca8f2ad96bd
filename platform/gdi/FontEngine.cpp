/*
 * Maps a LOGFONT to a font file, loads it with FreeType, derives Windows-style text metrics from
 * it, and renders and caches glyph coverage. FontFileFor picks a Liberation family and style from
 * the face name or the pitch and family bits, and falls back to fontconfig through
 * MatchedFontFile. Realize hands back the previous instance when the LOGFONT bytes match;
 * otherwise RealizeCached finds or builds an instance keyed by file, clamped height and boldness.
 * An instance uses FreeType when its file loads and otherwise a test font of solid boxes. Glyphs
 * are rendered on demand under the FontMutex lock, and Advance keeps the widths of the first 256
 * code points in atomics.
 */
#include "platform/gdi/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/gdi/Gdi.h"
#include "platform/text/Strings.h"

namespace gdi {

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/liberation/";
// A zero lfHeight becomes this value: by the rule at the em computation, an em of 16 pixels.
constexpr LONG kDefaultHeight = -16;
// Larger requests are drawn at this size: glyph bitmaps stay bounded.
constexpr LONG kMaxPixelHeight = 1024;

std::string Lower(const char* s) { return text::AsciiLower(s); }

enum class Family { Sans, Serif, Mono, Test };

// A face name is matched exactly and without case, with the test face checked first. Unknown names
// fall back to the pitch and family bits.
Family FamilyOf(const LOGFONT& f) {
  const std::string name = Lower(f.lfFaceName);
  if (name == Lower(kTestFontFace)) return Family::Test;
  static const std::map<std::string, Family> kNames = {
      {"arial", Family::Sans},           {"helvetica", Family::Sans},     {"ms sans serif", Family::Sans},
      {"microsoft sans serif", Family::Sans}, {"ms shell dlg", Family::Sans}, {"ms shell dlg 2", Family::Sans},
      {"tahoma", Family::Sans},          {"verdana", Family::Sans},       {"system", Family::Sans},
      {"small fonts", Family::Sans},     {"liberation sans", Family::Sans}, {"times new roman", Family::Serif},
      {"times", Family::Serif},          {"ms serif", Family::Serif},     {"liberation serif", Family::Serif},
      {"courier new", Family::Mono},     {"courier", Family::Mono},       {"fixedsys", Family::Mono},
      {"terminal", Family::Mono},        {"lucida console", Family::Mono}, {"liberation mono", Family::Mono},
  };
  if (auto it = kNames.find(name); it != kNames.end()) return it->second;
  // The low two bits hold the pitch and the high nibble the family. Fixed pitch or FF_MODERN both
  // choose the monospaced family.
  if ((f.lfPitchAndFamily & 0x03) == FIXED_PITCH || (f.lfPitchAndFamily & 0xF0) == FF_MODERN) return Family::Mono;
  if ((f.lfPitchAndFamily & 0xF0) == FF_ROMAN) return Family::Serif;
  return Family::Sans;
}

// The library is created once, and static initialisation makes that thread-safe. It is null if
// FreeType fails to start, and InitFreeType then fails, so the test font is used.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// FreeType faces are not thread-safe; one lock serialises all font work.
std::mutex& FontMutex() {
  static std::mutex m;
  return m;
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

struct FontInstance::FtFace {
  FT_Face face = nullptr;
  ~FtFace() {
    if (face) FT_Done_Face(face);
  }
};

FontInstance::~FontInstance() = default;

// The test family yields an empty path, and RealizeCached then uses the test font. Weights from
// FW_SEMIBOLD upward count as bold.
std::string FontFileFor(const LOGFONT& f) {
  const Family family = FamilyOf(f);
  if (family == Family::Test) return {};
  const bool bold = f.lfWeight >= FW_SEMIBOLD;
  const bool italic = f.lfItalic != 0;
  std::string name = family == Family::Serif ? "LiberationSerif" : family == Family::Mono ? "LiberationMono"
                                                                                          : "LiberationSans";
  // Example: serif, bold and italic give "LiberationSerif-BoldItalic".
  name += bold && italic ? "-BoldItalic" : bold ? "-Bold" : italic ? "-Italic" : "-Regular";
  // Text is measured and drawn many times a frame (a walk's notice): each
  // style's file is looked for on disk once.
  static std::mutex m;
  static std::map<std::string, std::string> resolved;
  {
    std::lock_guard lock(m);
    // The lock is released during the disk check, so two threads may resolve the same style;
    // emplace keeps whichever entry came first.
    if (auto it = resolved.find(name); it != resolved.end()) return it->second;
  }
  std::string file = std::string(kFontDir) + name + ".ttf";
  std::error_code ec;
  // With the error_code overload, a failed check counts as "not found" instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) {
    const char* familyName = family == Family::Serif ? "Liberation Serif"
                             : family == Family::Mono ? "Liberation Mono"
                                                      : "Liberation Sans";
    file = MatchedFontFile(familyName, bold, italic);
  }
  std::lock_guard lock(m);
  resolved.emplace(name, file);
  return file;
}

// Where the Liberation fonts are not in their usual folder: the font the
// system's font configuration chooses for the family (once per style).
// Without any, text is drawn as boxes: that is said once.
std::string MatchedFontFile(const char* family, bool bold, bool italic) {
  static std::mutex m;
  static std::map<std::tuple<std::string, bool, bool>, std::string> found;
  // The whole fontconfig lookup runs under this lock, which also guards `told`.
  std::lock_guard lock(m);
  const auto key = std::make_tuple(std::string(family), bold, italic);
  if (auto it = found.find(key); it != found.end()) return it->second;
  std::string file;
  // A configuration of its own, let go again: the lookup is rare.
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_WEIGHT, FcTypeInteger,
                                        bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR, FC_SLANT, FcTypeInteger,
                                        italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN, nullptr);
    // Substitution fills the pattern's defaults before FcFontMatch, as fontconfig expects.
    if (pattern && FcConfigSubstitute(config, pattern, FcMatchPattern)) {
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* path = nullptr;
        // The path belongs to `match`, so it is copied into `file` before the match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
          file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
      }
    }
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(config);
  }
  static bool told = false;
  if (file.empty() && !told) {
    told = true;
    std::fprintf(stderr, "No font for \"%s\" was found (install the package fonts-liberation): text is drawn as boxes.\n",
                 family);
  }
  // An empty result is stored too, so a missing font is looked up only once per style.
  found.emplace(key, file);
  return file;
}

std::shared_ptr<FontInstance> FontInstance::Realize(const LOGFONT& f) {
  // Text is mostly measured and drawn in one font after another (a label's
  // caption every row of a photo): the last font asked for is at hand
  // without resolving its file.
  static std::mutex lastMutex;
  static LOGFONT lastAsked;
  static std::shared_ptr<FontInstance> last;
  {
    std::lock_guard lock(lastMutex);
    // memcmp compares every byte, including padding and bytes after the face name's terminator. A
    // difference there only misses this shortcut and goes on to RealizeCached.
    if (last && std::memcmp(&lastAsked, &f, sizeof f) == 0) return last;
  }
  // RealizeCached runs outside lastMutex, so this lock never waits on file lookup or FreeType.
  std::shared_ptr<FontInstance> inst = RealizeCached(f);
  std::lock_guard lock(lastMutex);
  lastAsked = f;
  last = inst;
  return inst;
}

std::shared_ptr<FontInstance> FontInstance::RealizeCached(const LOGFONT& f) {
  LONG height = f.lfHeight == 0 ? kDefaultHeight : f.lfHeight;
  // Example: 2000 becomes 1024, and -5000 becomes -1024.
  height = std::clamp(height, -kMaxPixelHeight, kMaxPixelHeight);
  const std::string file = FontFileFor(f);
  const bool bold = f.lfWeight >= FW_SEMIBOLD;
  using Key = std::tuple<std::string, LONG, bool>;
  static std::map<Key, std::shared_ptr<FontInstance>> cache;
  std::lock_guard lock(FontMutex());
  // The key uses the file rather than the face name, so names that resolve to one file share an
  // instance.
  const Key key{file, height, bold};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // Hostile metafiles can ask for endless sizes; start afresh when full.
  if (cache.size() >= 64) cache.clear();
  std::shared_ptr<FontInstance> inst(new FontInstance());
  // A missing or unloadable file falls back to the test font at |height|.
  if (file.empty() || !inst->InitFreeType(file, height)) {
    inst->face_.reset();
    inst->InitTestFont(std::abs(height));
  }
  // The weight reported is reduced to FW_BOLD or FW_NORMAL.
  inst->metrics_.tmWeight = bold ? FW_BOLD : FW_NORMAL;
  cache.emplace(key, inst);
  return inst;
}

// Example: h = 16 gives descent 4, ascent 12, character width 8 and strikeout offset 6.
void FontInstance::InitTestFont(int h) {
  h = std::max(h, 1);
  auto& m = metrics_;
  m.tmHeight = h;
  m.tmDescent = h / 4;
  m.tmAscent = h - m.tmDescent;
  m.tmInternalLeading = 0;
  m.tmExternalLeading = 0;
  m.tmAveCharWidth = m.tmMaxCharWidth = std::max(1, h / 2);
  m.tmPitchAndFamily = FF_MODERN;
  underlineOffset_ = 0;
  underlineThickness_ = 1;
  strikeoutOffset_ = m.tmAscent - m.tmAscent / 2;
}

bool FontInstance::InitFreeType(const std::string& file, LONG height) {
  FT_Library lib = Library();
  if (!lib) return false;
  face_ = std::make_unique<FtFace>();
  if (FT_New_Face(lib, file.c_str(), 0, &face_->face) != 0) {
    face_->face = nullptr;
    return false;
  }
  FT_Face face = face_->face;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // A face without units per em gets 2048.
  const double upem = face->units_per_EM ? face->units_per_EM : 2048;
  // The OS/2 Windows ascent and descent are preferred. FreeType's descender is negative, hence the
  // negation.
  const double winAscent = os2 ? os2->usWinAscent : face->ascender;
  const double winDescent = os2 ? os2->usWinDescent : -face->descender;
  // A positive height is the whole cell, a negative one the em.
  const double em = height < 0 ? -height : height * upem / (winAscent + winDescent);
  // The size is given in 26.6 fixed point at 72 dpi, so one point is one pixel.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0) return false;
  const double scale = em / upem;
  auto& m = metrics_;
  // Rounded up, so that no glyph reaches outside its cell.
  m.tmAscent = static_cast<int>(std::ceil(winAscent * scale - 1e-6));
  m.tmDescent = static_cast<int>(std::ceil(winDescent * scale - 1e-6));
  m.tmHeight = m.tmAscent + m.tmDescent;
  // Example: an em of 16 in a 19-pixel cell gives an internal leading of 3.
  m.tmInternalLeading = std::max(0, m.tmHeight - Round(em));
  // The line gap beyond the cell: the font's line spacing minus its cell.
  m.tmExternalLeading = std::max(0, Round((face->height - (winAscent + winDescent)) * scale));
  m.tmAveCharWidth = os2 ? Round(os2->xAvgCharWidth * scale) : Round(em / 2);
  m.tmMaxCharWidth = Round((face->bbox.xMax - face->bbox.xMin) * scale);
  const bool mono = FT_IS_FIXED_WIDTH(face);
  // Bit 0 set means variable pitch; 0x06 outline and TrueType.
  m.tmPitchAndFamily = static_cast<BYTE>(0x06 | (mono ? 0 : 1) | (mono ? FF_MODERN : FF_SWISS));
  underlineThickness_ = std::max(1, Round(face->underline_thickness * scale));
  // underline_position is negative below the baseline. Negated and reduced by half the thickness,
  // it gives the distance to the underline's top edge.
  underlineOffset_ = std::max(0, Round(-face->underline_position * scale) - (underlineThickness_ + 1) / 2);
  strikeoutOffset_ = os2 ? Round(os2->yStrikeoutPosition * scale) : m.tmAscent / 3;
  return true;
}

// The cache is cleared past 4096 entries. Callers hold glyphs by shared_ptr, so a clear leaves
// them valid.
std::shared_ptr<const Glyph> FontInstance::GlyphOf(char32_t c) {
  std::lock_guard lock(FontMutex());
  if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
  if (glyphs_.size() > 4096) glyphs_.clear();
  auto g = std::make_shared<const Glyph>(face_ ? RenderFtGlyph(c) : RenderTestGlyph(c));
  glyphs_.emplace(c, g);
  return g;
}

int FontInstance::Advance(char32_t c) {
  // Characters from 256 up take the locked glyph path on every call.
  if (c >= 256) return GlyphOf(c)->advance;
  // Stored values are advance + 1, so 0 marks an unknown entry.
  if (const int known = latinAdvance_[c].load(std::memory_order_relaxed)) return known - 1;
  const int advance = GlyphOf(c)->advance;
  latinAdvance_[c].store(advance + 1, std::memory_order_relaxed);
  return advance;
}

Glyph FontInstance::RenderTestGlyph(char32_t c) const {
  Glyph g;
  // The test glyph is a solid box, one pixel narrower than its advance and as tall as the ascent.
  if (c < 0x20) return g;  // control characters take no room
  g.advance = metrics_.tmAveCharWidth;
  if (c == ' ' || c == 0xA0) return g;
  g.width = std::max(0, g.advance - 1);
  g.height = metrics_.tmAscent;
  g.top = metrics_.tmAscent;
  g.coverage.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 255);
  return g;
}

Glyph FontInstance::RenderFtGlyph(char32_t c) {
  Glyph g;
  if (c < 0x20) return g;
  FT_Face face = face_->face;
  const FT_UInt index = FT_Get_Char_Index(face, c);
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return g;
  // The 26.6 advance is rounded to the nearest pixel. Example: 600 gives (600 + 32) >> 6 = 9.
  g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = face->glyph->bitmap;
  // A bitmap that is not grey keeps its advance but has no coverage.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
  g.left = face->glyph->bitmap_left;
  g.top = face->glyph->bitmap_top;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
  for (int y = 0; y < g.height; ++y) {
    // pitch can exceed width, so rows are copied one by one to drop the padding.
    const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    std::copy(src, src + g.width, g.coverage.begin() + static_cast<ptrdiff_t>(y) * g.width);
  }
  return g;
}

}  // namespace gdi
