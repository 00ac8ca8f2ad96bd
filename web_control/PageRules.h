// The rules of the installer control that need no window: the installed
// program from the association's open command, download-time estimates,
// the progress text and the project reference handed to the main program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvzmrt {

// Bytes per second of the three connection lines shown.
inline constexpr int64_t kRateModem = 3600;
inline constexpr int64_t kRateISDN = 8000;
inline constexpr int64_t kRateDSL = 96000;

// "ca. 1 Std. 2 Min. 3 Sek.", shorter forms below an hour or a minute,
// "Unbekannt" below one second.
std::string DownloadEstimate(int64_t size, int64_t bytesPerSecond);

// The size page element: a number rounded to whole bytes; 0 when missing,
// not a number, negative or beyond range.
int64_t SizeFromText(std::string_view text);

// "<received> KBytes von <max> KBytes geladen", kilobytes rounded half to even.
std::string ProgressText(int32_t maxBytes, int32_t received);

// The program path in an open command: blanks trimmed, every double quote and
// every "%1" removed, trimmed again.
std::string PlannerPathFromCommand(std::string_view command);

// The page's folder: its address cut before the last "\" or "/".
std::string PageFolder(std::string_view url);

// The reference the main program gets for a project named on the page at
// `pageUrl`: absolute references as they stand, relative ones joined to the
// page's folder. Empty when the result is not an http(s), ftp, "zuv:" or
// "emo:" address or a plain path, so that nothing else reaches the program.
std::optional<std::string> ResolveProjectReference(std::string_view reference, std::string_view pageUrl);

// The address an installer at `url` is fetched from: the URL as the transfer
// library's parser writes it back, when its scheme is https, it holds no
// user information, backslash or IPv6 zone, and its host and port (the
// parser's, after decoding) are those of one of `origins` (separated by
// blanks, commas or semicolons). Empty otherwise.
std::optional<std::string> InstallerAddress(std::string_view url, std::string_view origins);
inline bool InstallerOriginAllowed(std::string_view url, std::string_view origins) {
  return InstallerAddress(url, origins).has_value();
}

}  // namespace kvzmrt
