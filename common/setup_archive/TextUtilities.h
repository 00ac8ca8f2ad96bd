// Text helpers of the installer.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace pkstub {

// The installer's own version (major + minor / 100).
inline constexpr float kInstallerVersion = 9.05f;

// The line break of the installer's messages.
inline constexpr const char* kCrLf = "\r\n";

// "\" appended unless the text is empty or already ends with one.
std::string AddBackslash(std::string_view path);

// The text before its first NUL; the whole text when it holds none.
std::string TrimAtNull(std::string_view s);

// The blank-trimmed text up to its first CR LF.
std::string FirstLine(std::string_view s);

// Undoes the escapes \" \\ \' and \$ in one pass from the left, so that an
// escaped backslash never pairs with the character after it. The argument
// is changed as well.
std::string UnescapeText(std::string& s);

// Upper-cased folder part of a path: the text before the last "\" or "/"
// at character position 3 or later; the first character when there is
// none; texts of up to 3 characters come back unchanged.
std::string ParentFolderUpper(std::string_view path);

// Automation date (days since 30 Dec 1899) of a time as local wall time.
double LocalAutomationDate(std::time_t t);

// The version as "0.00" with a point whatever the locale ("9.05").
std::string VersionText(float version = kInstallerVersion);

}  // namespace pkstub
