// Realised fonts: a face at one pixel size, from FreeType and the Liberation
// files or, for the test face, generated boxes. Glyphs are cached per size.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

struct Glyph {
  int advance = 0;
  int left = 0;  // bitmap offset from the pen position
  int top = 0;   // rows of the bitmap above the baseline
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // width * height, 0 .. 255
};

class FontInstance {
 public:
  // The realised font of a LOGFONT whose height is already in device pixels.
  static std::shared_ptr<FontInstance> Realize(const LOGFONT& font);

  ~FontInstance();
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  const TEXTMETRIC& Metrics() const { return metrics_; }
  // Shared so that a glyph stays valid while the cache moves on.
  std::shared_ptr<const Glyph> GlyphOf(char32_t c);
  // A character's advance; those below 256 come from a table filled as
  // they are first asked for (text is measured several times a line).
  int Advance(char32_t c);
  // First row of the underline below the baseline row, and its thickness.
  int UnderlineOffset() const { return underlineOffset_; }
  int UnderlineThickness() const { return underlineThickness_; }
  // Row of the strike-out line above the baseline.
  int StrikeoutOffset() const { return strikeoutOffset_; }
  int StrikeoutThickness() const { return underlineThickness_; }

 private:
  struct FtFace;
  FontInstance() = default;
  static std::shared_ptr<FontInstance> RealizeCached(const LOGFONT& font);
  void InitTestFont(int cellHeight);
  bool InitFreeType(const std::string& file, LONG height);
  Glyph RenderTestGlyph(char32_t c) const;
  Glyph RenderFtGlyph(char32_t c);

  std::unique_ptr<FtFace> face_;
  std::atomic<int> latinAdvance_[256] = {};  // advance + 1, 0 until known
  TEXTMETRIC metrics_;
  int underlineOffset_ = 0;
  int underlineThickness_ = 1;
  int strikeoutOffset_ = 0;
  std::unordered_map<char32_t, std::shared_ptr<const Glyph>> glyphs_;
};

// The font file a face name maps to (empty for the test face).
std::string FontFileFor(const LOGFONT& font);
// The file of the font that the system's font configuration chooses for a
// family and style; empty (said once on stderr) when it has none.
std::string MatchedFontFile(const char* family, bool bold, bool italic);

}  // namespace gdi
