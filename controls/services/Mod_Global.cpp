/*
 * Keeps the library's per-thread state and its helpers for numbers, identifiers, proper case,
 * paths and URLs. Every state variable is thread_local, so each thread that runs library code has
 * its own language, compression object, identifier counter and application path. CreateUniqueID
 * combines the counter, a date from the replaceable today source and digits from a per-thread
 * generator. The path helpers only rewrite text, except CreateDirTree, which creates folders.
 */
#include "controls/services/Mod_Global.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/automation/Error.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"
#include "platform/text/Val.h"

namespace kevor::Mod_Global {

// Starts at 0, which the library treats as German until SetLanguage stores 1.
thread_local int32_t LanguageCode = 0;
thread_local automation::ObjectRef ZipControl;
thread_local int32_t UniqueIDCounter = 0;
thread_local std::string AppPath;

namespace {

// The thread that loads the library (a program's main thread) makes its
// thread-local objects now: the first use of one with a destructor registers
// it under the dynamic loader's lock, which a thread loading other libraries
// may hold for a long time.
[[maybe_unused]] const bool g_threadStateMade = [] {
  return ZipControl == nullptr && AppPath.empty();
}();

// Not thread_local: one source serves every thread, and null means LocalToday.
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
    // Eight draws feed the seed sequence, so the whole 64-bit generator state is spread from more
    // than one 32-bit value.
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }();
  return gen;
}

// "%" and the character's code in the ANSI code page, upper-case hex.
std::string AnsiEscape(char32_t c) {
  char buf[4];
  // Four bytes hold the percent sign, two hex digits and the terminator; a code of 228 gives
  // "%E4".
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
  // Only the first comma becomes a point, so "1,5" reads as 1.5.
  if (size_t comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  auto v = text::Val(s);
  if (!v) throw automation::Error(automation::kErrOverflow);
  return *v;
}

std::string CreateUniqueID() {
  if (UniqueIDCounter == -1) UniqueIDCounter = 0;
  // The sum is taken unsigned, so after 0x7FFFFFFF the counter turns negative and runs on to -1,
  // printed FFFFFFFF; the reset above then makes the next call give 1 again.
  UniqueIDCounter = static_cast<int32_t>(static_cast<uint32_t>(UniqueIDCounter) + 1u);

  CivilDate d = g_today ? g_today() : LocalToday();
  char buf[32];
  // The modulos keep each field at its width, so the text is always 16 characters before the
  // random part; counter 26 prints as 0000001A.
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
  // A blank at position i capitalises the character after it unless the blank opens " und " or "
  // mit ": "haus mit garten" becomes "Haus mit Garten", and a trailing blank changes nothing.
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
  // Only the lower-case umlauts and ß are escaped here, while URLToPath decodes the upper-case
  // ones too.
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
  // Starting at index 3 skips a drive prefix such as "C:\"; for "C:\a\b" the loop creates "C:\a",
  // and the call after it creates the whole path.
  for (size_t i = 3; i + 1 <= s.size(); ++i)  // positions from 1; looks at i + 1
    if (s[i] == U'\\') winfs::MkDir(text::FromU32(s.substr(0, i)));
  winfs::MkDir(path);
}

std::string StripNull(std::string_view in) {
  size_t nul = in.find('\0');
  // A text that starts with NUL comes back whole, NUL included.
  if (nul == std::string_view::npos || nul == 0) return std::string(in);
  return std::string(in.substr(0, nul));
}

std::string PathFolder(std::string_view path) {
  std::u32string s = text::ToU32(path);
  if (s.size() < 4) return std::string(path);
  // Separators at index 0 or 1 are never taken: "C:\x.txt" gives "C:", and a path with no usable
  // separator keeps only its first character.
  for (size_t p = s.size(); p >= 3; --p)
    if (IsSeparator(s[p - 1])) return text::FromU32(s.substr(0, p - 1));
  return text::FromU32(s.substr(0, 1));
}

std::string PathFileName(std::string_view path) {
  size_t sep = path.find_last_of("\\/");
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

}  // namespace kevor::Mod_Global
