/*
 * Small text helpers of the installer. They add or trim path backslashes, cut text at a NUL or at
 * the first CR LF, undo escapes and take an upper-cased folder part. They also write the version
 * with a point and turn a local time into an automation date.
 */
#include "common/setup_archive/TextUtilities.h"

#include <chrono>

#include "platform/text/Ansi.h"
#include "platform/text/Format.h"
#include "platform/text/Strings.h"

namespace pkstub {

std::string AddBackslash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

std::string TrimAtNull(std::string_view s) {
  return std::string(s.substr(0, s.find('\0')));
}

std::string FirstLine(std::string_view s) {
  std::string t = text::Trim(s);
  const size_t end = t.find("\r\n");
  if (end != std::string::npos) t.resize(end);
  return t;
}

std::string UnescapeText(std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash that ends the text has nothing after it and is copied as it stands.
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char next = s[i + 1];
      if (next == '"' || next == '\\' || next == '\'' || next == '$') {
        out += next;
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  // The caller's string is overwritten with the result before the result is returned.
  s = out;
  return out;
}

std::string ParentFolderUpper(std::string_view path) {
  const std::u32string chars = text::ToU32(path);
  if (chars.size() <= 3) return std::string(path);
  // Scans from the end down to character index 2. In "C:\a", the backslash at index 2 gives pos 3,
  // so the result is Left(path, 2), upper-cased: "C:".
  for (size_t pos = chars.size(); pos >= 3; --pos) {
    const char32_t c = chars[pos - 1];
    if (c == U'\\' || c == U'/') return text::UCase(text::Left(path, static_cast<int64_t>(pos) - 1));
  }
  return text::UCase(text::Left(path, 1));
}

std::string VersionText(float version) {
  // Format may write a comma under some locales, so commas are replaced with a point.
  return text::Replace(text::Format(version, "0.00"), ",", ".");
}

double LocalAutomationDate(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  using namespace std::chrono;
  const sys_days day = year{tm.tm_year + 1900} / month{static_cast<unsigned>(tm.tm_mon + 1)} /
                       std::chrono::day{static_cast<unsigned>(tm.tm_mday)};
  // Whole days since 30 Dec 1899: 1 Jan 1900 gives 2.
  const double days = (day - sys_days{year{1899} / December / 30}).count();
  // The time of day is added as a fraction of 86400 seconds: 12:00:00 adds 0.5.
  return days + (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}

}  // namespace pkstub
