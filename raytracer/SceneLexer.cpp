#include "raytracer/SceneLexer.h"
#include "platform/text/Strings.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kvrender {

namespace {

constexpr size_t kBufferSize = 1 << 16;

bool IsTokenChar(int c) { return c >= 33 && c <= 126; }
bool IsCommentChar(int c) { return c == '#' || c == '*' || c == ';'; }

// Skips separators and comments before a token; returns its first byte, or -1.
int SkipToToken(SceneFile& f) {
  for (;;) {
    int c = f.get();
    if (c < 0) return -1;
    if (!IsTokenChar(c)) {
      if (c == '\n') f.countLine();
      continue;
    }
    if (IsCommentChar(c)) {
      do {
        c = f.get();
      } while (c >= 0 && c != '\n');
      f.countLine();
      if (c < 0) return -1;
      continue;
    }
    f.markTokenLine();
    return c;
  }
}

// Stores token characters from `first` on. After 99 characters the next
// byte is read and lost. False when the file ends inside the token.
bool StoreToken(SceneFile& f, int first, std::string& out, bool upper) {
  out.clear();
  int c = first;
  for (;;) {
    if (upper) c = static_cast<unsigned char>(text::AsciiUpper(static_cast<char>(c)));
    out.push_back(static_cast<char>(c));
    c = f.get();
    if (c < 0) {
      out.clear();
      return false;
    }
    if (!IsTokenChar(c)) {
      if (c == '\n') f.countLine();
      return true;
    }
    if (out.size() >= kTokenMax) return true;  // this byte is lost
  }
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Value of a run of digits and points: a second point ends the number.
double TermValue(std::string_view run) {
  // Up to 15 digits: the digits as a whole number and the power of ten are
  // both exact, so the one rounding of their quotient gives the nearest
  // double, as the general conversion below does.
  uint64_t whole = 0;
  int digits = 0, decimals = -1;
  for (char c : run) {
    if (c == '.') {
      if (decimals >= 0) break;
      decimals = 0;
      continue;
    }
    if (++digits > 15) break;
    whole = whole * 10 + static_cast<uint64_t>(c - '0');
    if (decimals >= 0) ++decimals;
  }
  if (digits <= 15) {
    double v = static_cast<double>(whole);
    return decimals > 0 ? v / kPowersOfTen[decimals] : v;
  }
  bool point = false;
  for (size_t i = 0; i < run.size(); ++i) {
    if (run[i] != '.') continue;
    if (point) {
      run = run.substr(0, i);
      break;
    }
    point = true;
  }
  if (run.empty() || run == ".") return 0.0;
  double v = 0;
  auto r = std::from_chars(run.data(), run.data() + run.size(), v, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range) return HUGE_VAL;
  if (r.ec != std::errc()) return 0.0;
  return v;
}

bool IsTermChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

const char* const kVocabulary[] = {
    "PLANE:", "SPHERE:", "ELLIPSOID:", "TRIANGLE:", "TRIANGLELIST:", "BOX:", "DISC:", "CYLINDER:",
    "CONE:", "TORUS:", "PEAK:", "DEOFLASKA:", "CSG:", "GLOBALS:", "LIGHT:", "CAMERA:", "DEFTEXTURE:",
    "DEFTRANSFORM:",
    // object options
    "TEXTURE:", "TRANSFORM:", "INVERT", "NOSHADOW", "SHADOW", "BOUNDING", ":END",
    // shape parameters
    "NORMAL", "OFFSET", "CENTRE", "RADIUS", "CENTRE", "RADIUS", "CORNERS", "CORNERS", "CORNERS",
    "NORMAL", "CENTRE", "RADIUS", "HEIGHT", "RADIUS", "START", "END", "HEIGHT", "START", "END", "R1",
    "R2", "RADIUS", "R0", "R1", "RADIUS", "MAJOR", "MINOR", "Dummy", "HEIGHT", "RADIUS", "VARIATION",
    // CSG
    "PLANE:", "SPHERE:", "ELLIPSOID:", "BOX:", "CYLINDER:", "CSG:", "AND", "OR", "MINUS", "PLUS",
    // texture
    "COLOR", "COLORMAP", "PATTERN", "NONE", "CHECKER", "CIRCLES", "RINGS", "SPOTS", "GRADIENT",
    "MARBLE", "SOFTMARBLE", "SQUARES", "BLURB", "MANDEL", "WOOD", "ANGULAR", "TURBULENCE", "REFLECT",
    "FILTER", "IOR", "AMBIENT", "DIFFUSE", "PHONG", "PHONGSIZE", "IMAGE:", "DEFAULT", "TRANSFORM:",
    ":END",
    // image
    "TGA", "IFF", "PPM", "MAPTYPE", "INTERPOLATE", "NOINTERPOLATE", ":END",
    // transform
    "MOVE", "SCALE", "ROTATE", "WHIRL", "TWIST", "NONE", ":END",
    // light
    "LOCATION", "COLOR", "SOFTNESS", "SIZE", "JITTER", ":END",
    // camera
    "LOCATION", "VIEWPOINT", "ASPECT", ":END",
    // globals
    "BACKGROUNDCOLOR", "RECDEPTH", "PICWIDTH", "PICHEIGHT", "ANTIALIASREC", "ANTIALIASTHRESHOLD",
    "ANTIALIASJITTER", "DISPLAY", "FORMAT", "IFF", "TGA", "PPM", "NONE", "QUICKSCAN", "RENDERMETHOD",
    "TRACE", "QUICK", "FOGCOLOR", "FOGDISTANCE", ":END",
    "END"};
static_assert(sizeof(kVocabulary) / sizeof(kVocabulary[0]) == 139);

}  // namespace

SceneFile::~SceneFile() { close(); }

bool SceneFile::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  buffer_.resize(kBufferSize);
  pos_ = end_ = 0;
  eof_ = false;
  line_ = tokenLine_ = 1;
  return true;
}

void SceneFile::openMemory(std::string_view data) {
  close();
  buffer_.assign(data.begin(), data.end());
  pos_ = 0;
  end_ = buffer_.size();
  eof_ = true;
  line_ = tokenLine_ = 1;
}

void SceneFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool SceneFile::fill() {
  if (eof_ || !file_) return false;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  pos_ = 0;
  if (end_ == 0) {
    eof_ = true;
    return false;
  }
  return true;
}

int SceneFile::rawGet() {
  if (pos_ >= end_ && !fill()) return -1;
  return buffer_[pos_++];
}

int SceneFile::rawPeek() {
  if (pos_ >= end_ && !fill()) return -1;
  return buffer_[pos_];
}

int SceneFile::get() {
  int c = rawGet();
  if (c == '\r' && rawPeek() == '\n') c = rawGet();
  return c;
}

bool ReadToken(SceneFile& f, std::string& token) {
  token.clear();
  int c = SkipToToken(f);
  if (c < 0) return false;
  return StoreToken(f, c, token, true);
}

bool ReadFileNameLine(SceneFile& f, std::string& name) {
  name.clear();
  int c = SkipToToken(f);
  while (c >= 0) {
    if (c == '\n') {
      f.countLine();
      return true;
    }
    name.push_back(static_cast<char>(c));
    if (name.size() >= kFileNameMax) {
      f.get();  // the 300th byte is lost; the rest of the line is read as tokens
      return true;
    }
    c = f.get();
  }
  name.clear();
  return false;
}

bool ParseSum(std::string_view text, double& value) {
  value = 0;
  double sum = 0;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    double sign = 1;
    if (c == '+' || c == '-') {
      sign = c == '-' ? -1 : 1;
      ++i;
    } else if (!IsTermChar(c)) {
      return false;
    }
    size_t start = i;
    while (i < text.size() && IsTermChar(text[i])) ++i;
    double term = TermValue(text.substr(start, i - start));
    sum = sign < 0 ? sum - term : sum + term;
  }
  value = sum;
  return true;
}

bool ReadNumberToken(SceneFile& f, double& value) {
  value = 0;
  int c = SkipToToken(f);
  if (c < 0) return false;
  // A short token whose separator is already in the buffer is read in place,
  // as StoreToken would: the separator is taken, a line feed counted (of a
  // carriage return and line feed, the line feed is skipped with the next
  // token's separators).
  std::string_view rest = f.ahead();
  size_t n = 0;
  while (n < rest.size() && IsTokenChar(static_cast<unsigned char>(rest[n]))) ++n;
  if (n + 1 < kTokenMax && n < rest.size()) {
    char text[kTokenMax];
    text[0] = static_cast<char>(c);
    std::memcpy(text + 1, rest.data(), n);
    if (rest[n] == '\n') f.countLine();
    f.skip(n + 1);
    return ParseSum(std::string_view(text, n + 1), value);
  }
  std::string text;
  if (!StoreToken(f, c, text, false)) return false;
  return ParseSum(text, value);
}

namespace {
// Values outside the range are reported, never refused.
double Clamp(double v, double low, double high) {
  if (v < low) {
    ReportError();
    return low;
  }
  if (v > high) {
    ReportError();
    return high;
  }
  return v;
}
}  // namespace

bool ReadDouble(SceneFile& f, double& target, double low, double high) {
  double v;
  if (!ReadNumberToken(f, v)) return false;
  target = Clamp(v, low, high);
  return true;
}

namespace {
// Integers take the floor first, then the clamp, then the target's width.
template <class T>
bool ReadWhole(SceneFile& f, T& target, double low, double high) {
  double v;
  if (!ReadNumberToken(f, v)) return false;
  target = static_cast<T>(Clamp(std::floor(v), low, high));
  return true;
}
}  // namespace

bool ReadInt(SceneFile& f, int32_t& target, double low, double high) { return ReadWhole(f, target, low, high); }

bool ReadShort(SceneFile& f, int16_t& target, double low, double high) { return ReadWhole(f, target, low, high); }

bool ReadVector(SceneFile& f, Vector3D& target, double low, double high) {
  return ReadDouble(f, target.x, low, high) && ReadDouble(f, target.y, low, high) &&
         ReadDouble(f, target.z, low, high);
}

const WordReader* FindWord(std::initializer_list<WordReader> words, std::string_view token) {
  for (const WordReader& w : words)
    if (token == w.word) return &w;
  return nullptr;
}

bool ReadBlockWords(SceneFile& f, std::string& tok, std::initializer_list<WordReader> words) {
  for (;;) {
    if (tok == ":END") return true;
    const WordReader* w = FindWord(words, tok);
    if (!w || !w->read() || !ReadToken(f, tok)) {
      ReportError();
      return false;
    }
  }
}

int LookupKeyword(std::string_view token) {
  for (int i = 0; i < 138; ++i)
    if (token == kVocabulary[i]) return i;
  return -1;
}

bool IsObjectKeyword(std::string_view token) {
  // The words at 18 to 24 of the table; none of them stands earlier in it.
  for (int i = 18; i <= 24; ++i)
    if (token == kVocabulary[i]) return true;
  return false;
}

void ReportError() {}

}  // namespace kvrender
