#include "controls/services/Mod_Global.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/automation/Error.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"

namespace kevor::Mod_Global {

thread_local int32_t LanguageCode = 0;
thread_local automation::ObjectRef ZipControl;
thread_local int32_t UniqueIDCounter = 0;
thread_local std::string AppPath;

namespace {

TodaySource g_today = nullptr;

CivilDate LocalToday() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

// Random digits of the identifiers: one generator per thread, seeded once
// from the system's entropy, so that two runs on one day do not repeat.
std::mt19937_64& Random() {
  thread_local std::mt19937_64 gen = [] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }();
  return gen;
}

// The leading-number rule: blanks, tabs and line feeds are skipped wherever
// they stand; sign, digits, one point, exponent E or D; "&H"/"&O" whole numbers.
class LeadingNumber {
 public:
  explicit LeadingNumber(std::string_view s) : s_(s) {}

  double read() {
    skip();
    if (i_ + 1 < s_.size() && s_[i_] == '&') {
      char kind = s_[i_ + 1];
      if (kind == 'H' || kind == 'h') return whole(16);
      if (kind == 'O' || kind == 'o') return whole(8);
      return 0;
    }
    bool negative = false;
    if (at('+') || at('-')) negative = s_[i_++] == '-';
    std::string intDigits = digits();
    std::string fracDigits;
    if (at('.')) {
      ++i_;
      fracDigits = digits();
    }
    if (intDigits.empty() && fracDigits.empty()) return 0;
    long exp = exponent();
    double v = convert(intDigits, fracDigits, exp);
    return negative ? -v : v;
  }

 private:
  void skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n')) ++i_;
  }
  bool at(char c) {
    skip();
    return i_ < s_.size() && s_[i_] == c;
  }
  bool atDigit() {
    skip();
    return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9';
  }
  std::string digits() {
    std::string d;
    while (atDigit()) d += s_[i_++];
    return d;
  }

  // An exponent counts only with at least one digit; otherwise nothing is taken.
  long exponent() {
    size_t save = i_;
    skip();
    if (i_ >= s_.size() || (s_[i_] != 'E' && s_[i_] != 'e' && s_[i_] != 'D' && s_[i_] != 'd')) {
      i_ = save;
      return 0;
    }
    ++i_;
    bool negative = false;
    if (at('+') || at('-')) negative = s_[i_++] == '-';
    if (!atDigit()) {
      i_ = save;
      return 0;
    }
    long e = 0;
    while (atDigit()) {
      if (e < 100000000) e = e * 10 + (s_[i_] - '0');
      ++i_;
    }
    return negative ? -e : e;
  }

  static double convert(const std::string& intDigits, const std::string& fracDigits, long exp) {
    std::string text = (intDigits.empty() ? "0" : intDigits) + "." + fracDigits + "e" + std::to_string(exp);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc::result_out_of_range) return v;
    // Out of range: too large (an error) or too small (zero)?
    size_t lead = intDigits.find_first_not_of('0');
    long magnitude = lead != std::string::npos
                         ? static_cast<long>(intDigits.size() - lead) + exp
                         : exp - static_cast<long>(fracDigits.find_first_not_of('0'));
    if (magnitude > 0) throw automation::Error(automation::kErrOverflow);
    return 0;
  }

  double whole(int base) {
    i_ += 2;
    double v = 0;
    while (true) {
      skip();
      if (i_ >= s_.size()) break;
      char c = s_[i_];
      int d = (c >= '0' && c <= '9') ? c - '0'
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                       : 99;
      if (d >= base) break;
      v = v * base + d;
      ++i_;
    }
    if (std::isinf(v)) throw automation::Error(automation::kErrOverflow);
    return v;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// "%" and the character's code in the ANSI code page, upper-case hex.
std::string AnsiEscape(char32_t c) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned>(text::AnsiCode(c)));
  return buf;
}

std::string Utf8(char32_t c) {
  std::string s;
  text::AppendUtf8(s, c);
  return s;
}

bool IsSeparator(char32_t c) { return c == U'\\' || c == U'/'; }

}  // namespace

void SetLanguage(int32_t code) { LanguageCode = code; }

std::string LibraryFolder() { return winfs::ModuleFolder(); }

void SetAppPath(std::string_view path) {
  std::string trimmed = text::Trim(path);
  AppPath = trimmed.empty() ? LibraryFolder() : trimmed;
}

void UseLibraryFolderAsAppPath() { AppPath = LibraryFolder(); }

void SetZipControl(automation::ObjectRef zip) { ZipControl = std::move(zip); }

void SetTodaySource(TodaySource source) { g_today = source; }

double StrToDouble(std::string_view in) {
  std::string s(in);
  if (size_t comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  return LeadingNumber(s).read();
}

std::string CreateUniqueID() {
  if (UniqueIDCounter == -1) UniqueIDCounter = 0;
  UniqueIDCounter = static_cast<int32_t>(static_cast<uint32_t>(UniqueIDCounter) + 1u);

  CivilDate d = g_today ? g_today() : LocalToday();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08X%02d%02d%04d", static_cast<uint32_t>(UniqueIDCounter), d.day % 100,
                d.month % 100, d.year % 10000);
  std::string id = buf;
  std::uniform_int_distribution<int> digit(0, 15);
  for (int i = 0; i < 8; ++i) id += "0123456789ABCDEF"[digit(Random())];
  return id;
}

std::string ProperCase(std::string_view in) {
  std::u32string s = text::ToU32(text::LCase(in));
  if (s.empty()) return {};
  s[0] = text::UCaseChar(s[0]);
  const size_t len = s.size();
  for (size_t i = 2; i <= len; ++i) {  // positions from 1
    if (s[i - 1] != U' ') continue;
    if (i + 4 <= len) {
      std::u32string_view five(s.data() + i - 1, 5);
      if (five == U" und " || five == U" mit ") continue;
    }
    if (i < len) s[i] = text::UCaseChar(s[i]);
  }
  return text::FromU32(s);
}

std::string AddBackslash(std::string_view path) {
  if (path.empty() || path.back() == '\\') return std::string(path);
  return std::string(path) + "\\";
}

std::string AddSlash(std::string_view url) {
  if (url.empty() || url.back() == '/') return std::string(url);
  return std::string(url) + "/";
}

std::string PathToURL(std::string_view path) {
  std::string s = text::Replace(path, "\\", "/");
  s = text::Replace(s, " ", "%20");
  for (char32_t c : {U'ä', U'ö', U'ü', U'ß'}) s = text::Replace(s, Utf8(c), AnsiEscape(c));
  return s;
}

std::string URLToPath(std::string_view url) {
  std::string s(url);
  if (text::LCase(text::Left(s, 7)) == "http://") s = "       " + text::Mid(s, 8);
  if (text::LCase(text::Left(s, 6)) == "ftp://") s = "      " + text::Mid(s, 7);
  s = text::Trim(s);
  s = text::Replace(s, "/", "\\");
  s = text::Replace(s, "%20", " ");
  static const char32_t kLetters[] = {U'ä', U'ö', U'ü', U'Ä', U'Ö', U'Ü', U'ß'};
  for (char32_t c : kLetters) s = text::Replace(s, AnsiEscape(c), Utf8(c));
  for (char32_t c : kLetters) s = text::Replace(s, text::LCase(AnsiEscape(c)), Utf8(c));
  return s;
}

void CreateDirTree(std::string_view path) {
  std::u32string s = text::ToU32(path);
  for (size_t i = 3; i + 1 <= s.size(); ++i)  // positions from 1; looks at i + 1
    if (s[i] == U'\\') winfs::MkDir(text::FromU32(s.substr(0, i)));
  winfs::MkDir(path);
}

std::string StripNull(std::string_view in) {
  size_t nul = in.find('\0');
  if (nul == std::string_view::npos || nul == 0) return std::string(in);
  return std::string(in.substr(0, nul));
}

std::string PathFolder(std::string_view path) {
  std::u32string s = text::ToU32(path);
  if (s.size() < 4) return std::string(path);
  for (size_t p = s.size(); p >= 3; --p)
    if (IsSeparator(s[p - 1])) return text::FromU32(s.substr(0, p - 1));
  return text::FromU32(s.substr(0, 1));
}

std::string PathFileName(std::string_view path) {
  size_t sep = path.find_last_of("\\/");
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

}  // namespace kevor::Mod_Global
