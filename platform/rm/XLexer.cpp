/*
 * Turns .x bodies into tokens for the parser. The text lexer skips spaces and '#' or '//'
 * comments, then reads punctuation, quoted strings, guids, names and numbers, taking plain
 * decimals through ShortDecimal and the rest through from_chars. Its NextAfterNumbers scans number
 * runs in place and rewinds pos_ at a limit. The binary lexer reads little-endian 16-bit codes and
 * hands out list members one per call through listLeft_; the base NextAfterNumbers, which it uses,
 * holds a number that meets the limit in pending_.
 */
#include "platform/rm/XLexer.h"

#include <charconv>
#include <cstring>

namespace rm {

namespace {
XToken Make(XToken::Kind kind) { return XToken{kind, {}, 0}; }
bool IsNameStart(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// Names may contain digits and '-' after the first character, but may not start with them.
bool IsNameChar(uint8_t c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// A plain decimal ("-12.375": no '+', no exponent) at p whose digits, read
// as one whole number, are at most 2^53, with at most 22 decimals: that
// number and the power of ten are exact doubles, so one division gives the
// correctly rounded value, as from_chars would. Sets `end` behind it; false
// for anything else, or when the number goes on ('.', 'e' or 'E' behind it).
inline bool ShortDecimal(const char* p, const char* limit, double& out, const char*& end) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const bool negative = p < limit && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  const char* start = p;
  // The unsigned cast makes every byte below '0' wrap to a large value, so only '0' to '9' pass.
  for (; p < limit && static_cast<unsigned>(*p - '0') <= 9; ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
  size_t count = static_cast<size_t>(p - start), decimals = 0;
  if (p < limit && *p == '.') {
    const char* first = ++p;
    for (; p < limit && static_cast<unsigned>(*p - '0') <= 9; ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
    decimals = static_cast<size_t>(p - first);
    count += decimals;
  }
  // More than 19 digits could have wrapped around.
  if (count == 0 || count > 19 || digits > (uint64_t{1} << 53) || decimals > 22) return false;
  // For input such as "1.2.3" or "1e5" this returns false and the caller takes the from_chars path
  // instead.
  if (p < limit && (*p == '.' || *p == 'e' || *p == 'E')) return false;
  // For example, "-12.375" gives digits 12375 and 3 decimals, then 12375 / 1e3 = 12.375, which is
  // negated to -12.375.
  const double v = static_cast<double>(digits) / kPow10[decimals];
  out = negative ? -v : v;
  end = p;
  return true;
}
}  // namespace

XToken XLexer::NextAfterNumbers(std::vector<double>& numbers, size_t limit) {
  for (;;) {
    // A number held back at the limit by an earlier call is handed out before anything new is
    // read.
    XToken t = pending_ ? std::move(*pending_) : Next();
    pending_.reset();
    if (t.kind == XToken::Number) {
      // The number goes into pending_, so the Full token consumes nothing.
      if (numbers.size() >= limit) {
        pending_ = std::move(t);
        return Make(XToken::Full);
      }
      numbers.push_back(t.number);
    } else if (t.kind != XToken::Separator) {
      return t;
    }
  }
}

// ---- text ----

// The runs of numbers and separators that make up most of a mesh, without a
// token for each; anything else (comments too) goes through Next.
XToken XTextLexer::NextAfterNumbers(std::vector<double>& numbers, size_t limit) {
  const char* const text = reinterpret_cast<const char*>(d_.data());
  const char* const stop = text + d_.size();
  const char* p = text + pos_;
  for (;;) {
    while (p < stop) {
      const char c = *p;
      // ',' and ';' are skipped along with whitespace and NUL bytes, because separators carry no
      // meaning inside a number run.
      if (c == ' ' || c == '\n' || c == ',' || c == ';' || c == '\r' || c == '\t' || c == '\f' || c == '\v' || c == 0)
        ++p;
      else
        break;
    }
    double v;
    const char* end = nullptr;
    // Only plain decimals take this path. Input such as "+3", "1e5", a lone '.' or a run of more
    // than 19 digits falls through to Next.
    if (p < stop && (static_cast<unsigned>(*p - '0') <= 9 || *p == '-' || *p == '.') &&
        ShortDecimal(p, stop, v, end)) {
      if (numbers.size() >= limit) {
        pos_ = static_cast<size_t>(p - text);
        return Make(XToken::Full);
      }
      numbers.push_back(v);
      p = end;
      continue;
    }
    // at marks where the token starts, so a number refused at the limit can be rewound.
    const size_t at = static_cast<size_t>(p - text);
    pos_ = at;
    XToken t = Next();
    // Next has moved pos_, so p is resynchronised before the loop goes on.
    p = text + pos_;
    if (t.kind == XToken::Number) {
      if (numbers.size() >= limit) {
        pos_ = at;  // read again by the next call
        return Make(XToken::Full);
      }
      numbers.push_back(t.number);
    } else if (t.kind != XToken::Separator) {
      return t;
    }
  }
}

void XTextLexer::SkipSpaceAndComments() {
  while (pos_ < d_.size()) {
    const uint8_t c = d_[pos_];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == 0) {
      ++pos_;
    } else if (c == '#' || (c == '/' && pos_ + 1 < d_.size() && d_[pos_ + 1] == '/')) {
      while (pos_ < d_.size() && d_[pos_] != '\n') ++pos_;
    } else {
      return;
    }
  }
}

XToken XTextLexer::Next() {
  SkipSpaceAndComments();
  // End is reported only once the data is used up after spaces and comments are skipped.
  if (pos_ >= d_.size()) return Make(XToken::End);
  const uint8_t c = d_[pos_];
  const char* text = reinterpret_cast<const char*>(d_.data());
  switch (c) {
    case '{': ++pos_; return Make(XToken::OBrace);
    case '}': ++pos_; return Make(XToken::CBrace);
    case ',': case ';': ++pos_; return Make(XToken::Separator);
    case '[': case ']': case '(': case ')': ++pos_; return Make(XToken::Other);
    case '"': {
      const size_t start = ++pos_;
      while (pos_ < d_.size() && d_[pos_] != '"') ++pos_;
      // A string has no escapes and ends at the next '"'; if no closing quote follows, the result
      // is Error.
      if (pos_ >= d_.size()) return Make(XToken::Error);
      XToken t = Make(XToken::String);
      t.text.assign(text + start, pos_ - start);
      ++pos_;
      return t;
    }
    // The guid's text between '<' and '>' is skipped, not kept.
    case '<': {
      while (pos_ < d_.size() && d_[pos_] != '>') ++pos_;
      if (pos_ >= d_.size()) return Make(XToken::Error);
      ++pos_;
      return Make(XToken::Guid);
    }
    default: break;
  }
  const uint8_t next = pos_ + 1 < d_.size() ? d_[pos_ + 1] : 0;
  // '+' is allowed as a start here, although ShortDecimal refuses it, so "+3" goes on to the
  // general path below.
  const bool numberStart = IsDigit(c) || (c == '.' && IsDigit(next)) ||
                           ((c == '-' || c == '+') && (IsDigit(next) || next == '.'));
  if (numberStart) {
    XToken t = Make(XToken::Number);
    if (const char* end = nullptr; ShortDecimal(text + pos_, text + d_.size(), t.number, end)) {
      pos_ = static_cast<size_t>(end - text);
      return t;
    }
    size_t start = pos_;
    // The '+' is stepped over because from_chars does not accept a leading '+'.
    if (d_[start] == '+') ++start;
    size_t end = start;
    // Exponent signs are taken only right after 'e' or 'E', and '-' only at the start. For
    // example, "-1.5e-3" is scanned whole.
    while (end < d_.size() && (IsDigit(d_[end]) || d_[end] == '.' || d_[end] == 'e' || d_[end] == 'E' ||
                               ((d_[end] == '-' || d_[end] == '+') && end > start &&
                                (d_[end - 1] == 'e' || d_[end - 1] == 'E')) ||
                               (end == start && d_[end] == '-')))
      ++end;
    const auto r = std::from_chars(text + start, text + end, t.number);
    // The whole scanned run must convert. "1e" stops from_chars at the 'e', so it gives Error.
    if (r.ec != std::errc() || r.ptr != text + end) return Make(XToken::Error);
    pos_ = end;
    return t;
  }
  // A '.' with no digit after it is punctuation, not a number.
  if (c == '.') {
    ++pos_;
    return Make(XToken::Other);
  }
  if (IsNameStart(c)) {
    const size_t start = pos_;
    while (pos_ < d_.size() && IsNameChar(d_[pos_])) ++pos_;
    XToken t = Make(XToken::Name);
    t.text.assign(text + start, pos_ - start);
    // The keyword comes back as a Template token with no text.
    if (t.text == "template") return Make(XToken::Template);
    return t;
  }
  return Make(XToken::Error);
}

// ---- binary ----

namespace {
enum : uint32_t {
  kTokName = 1,
  kTokString = 2,
  kTokInteger = 3,
  kTokGuid = 5,
  kTokIntegerList = 6,
  kTokFloatList = 7,
  kTokOBrace = 10,
  kTokCBrace = 11,
  kTokComma = 19,
  kTokSemicolon = 20,
  kTokTemplate = 31,
};
}  // namespace

// There is no bounds check here; callers test Have first. The bytes are read little-endian.
uint32_t XBinaryLexer::U16() {
  const uint32_t v = d_[pos_] | (uint32_t{d_[pos_ + 1]} << 8);
  pos_ += 2;
  return v;
}

uint32_t XBinaryLexer::U32() {
  const uint32_t v = d_[pos_] | (uint32_t{d_[pos_ + 1]} << 8) | (uint32_t{d_[pos_ + 2]} << 16) |
                     (uint32_t{d_[pos_ + 3]} << 24);
  pos_ += 4;
  return v;
}

XToken XBinaryLexer::Next() {
  for (;;) {
    // The members of an open list are handed out before another code is read.
    if (listLeft_ > 0) return NextListMember();
    if (pos_ >= d_.size()) return Make(XToken::End);
    // A single stray trailing byte cannot hold a code, so it gives Error.
    if (!Have(2)) return Make(XToken::Error);
    const uint32_t code = U16();
    switch (code) {
      case kTokName:
      case kTokString: {
        if (!Have(4)) return Make(XToken::Error);
        const uint32_t len = U32();
        // The length is checked against the bytes left before anything is copied, so a huge
        // announced length allocates nothing.
        if (!Have(len)) return Make(XToken::Error);
        XToken t = Make(code == kTokName ? XToken::Name : XToken::String);
        t.text.assign(reinterpret_cast<const char*>(d_.data() + pos_), len);
        pos_ += len;
        return t;
      }
      case kTokInteger: {
        if (!Have(4)) return Make(XToken::Error);
        XToken t = Make(XToken::Number);
        // Unsigned 32-bit integers are exact as doubles.
        t.number = U32();
        return t;
      }
      case kTokGuid:
        if (!Have(16)) return Make(XToken::Error);
        pos_ += 16;
        return Make(XToken::Guid);
      case kTokIntegerList:
      case kTokFloatList: {
        if (!Have(4)) return Make(XToken::Error);
        const uint32_t count = U32();
        listFloats_ = code == kTokFloatList;
        // Float members are 8 bytes when the body holds doubles and 4 otherwise; integer members
        // are always 4 bytes.
        const size_t width = listFloats_ && doubles_ ? 8 : 4;
        // Division avoids overflow in count * width. For example, 100 bytes left at width 8 allow
        // at most 12 members.
        if (count > (d_.size() - pos_) / width) return Make(XToken::Error);
        listLeft_ = count;
        continue;  // an empty list yields nothing
      }
      case kTokOBrace: return Make(XToken::OBrace);
      case kTokCBrace: return Make(XToken::CBrace);
      case kTokComma:
      case kTokSemicolon: return Make(XToken::Separator);
      case kTokTemplate: return Make(XToken::Template);
      default:
        // These code ranges come back as Other, which only template skipping accepts; ParseObject
        // refuses Other.
        if ((code >= 12 && code <= 18) || (code >= 40 && code <= 53)) return Make(XToken::Other);
        return Make(XToken::Error);
    }
  }
}

// The byte count was checked when the list was announced, so each member read stays in bounds
// without further checks.
XToken XBinaryLexer::NextListMember() {
  --listLeft_;
  XToken t = Make(XToken::Number);
  if (!listFloats_) {
    t.number = U32();
  } else if (doubles_) {
    double v;
    // memcpy copies the bytes into the float or double, so no aligned read is needed at this
    // offset.
    std::memcpy(&v, d_.data() + pos_, 8);
    pos_ += 8;
    t.number = v;
  } else {
    float v;
    std::memcpy(&v, d_.data() + pos_, 4);
    pos_ += 4;
    t.number = v;
  }
  return t;
}

}  // namespace rm
