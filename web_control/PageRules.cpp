/*
 * Holds the string rules behind the installer control. They check an installer URL against a list
 * of allowed https origins, format download estimates and progress, read a size and a program path
 * from text, and turn a page's project reference into one the main program may get. Nothing here
 * touches windows or files; addresses are read by the platform's net helpers.
 */
#include "web_control/PageRules.h"

#include <cmath>
#include <limits>

#include "platform/net/Address.h"
#include "platform/net/Scheme.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/text/Val.h"

namespace kvzmrt {

namespace {

bool DrivePath(std::string_view s) { return s.size() >= 3 && s[1] == ':' && s[2] == '\\'; }

// Rejects empty text and any control character or DEL. It then accepts the listed prefixes in any
// letter case, or text in which SchemeOf finds no scheme.
bool Acceptable(std::string_view ref) {
  if (ref.empty()) return false;
  for (unsigned char c : ref)
    if (c < 0x20 || c == 0x7F) return false;
  for (std::string_view p : {"http://", "https://", "ftp://", "zuv:", "emo:"})
    if (text::StartsWithAsciiNoCase(ref, p)) return true;
  return net::SchemeOf(ref).empty();
}

// An https origin as the transfer reads it; empty for anything else.
std::optional<net::Address> HttpsOrigin(std::string_view url) {
  auto a = net::ParseAddress(text::Trim(url));
  // User information or an IPv6 zone makes an address unusable as an origin, both for the URL and
  // for each listed item.
  if (!a || a->scheme != "https" || a->userInfo || a->zone) return std::nullopt;
  return a;
}

}  // namespace

std::optional<std::string> InstallerAddress(std::string_view url, std::string_view origins) {
  const auto address = HttpsOrigin(url);
  if (!address) return std::nullopt;
  size_t pos = 0;
  const std::string list(origins);
  while (pos < list.size()) {
    const size_t end = list.find_first_of(" \t,;", pos);
    const std::string item = list.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (const auto listed = item.empty() ? std::nullopt : HttpsOrigin(item))
      if (listed->host == address->host && listed->port == address->port) return address->url;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return std::nullopt;
}

std::string DownloadEstimate(int64_t size, int64_t bytesPerSecond) {
  if (size <= 0 || bytesPerSecond <= 0) return "Unbekannt";
  // Whole seconds come from truncating division and are then split up: 3750 s gives h 1, minutes 2
  // and seconds 30, so "ca. 1 Std. 2 Min. 30 Sek.". Anything under one second is "Unbekannt".
  const int64_t s = size / bytesPerSecond;
  const int64_t m = s / 60;
  const int64_t h = m / 60;
  const int64_t minutes = m - 60 * h;
  const int64_t seconds = s - 60 * m;
  const std::string ca = "ca. ";
  if (h >= 1)
    return ca + std::to_string(h) + " Std. " + std::to_string(minutes) + " Min. " + std::to_string(seconds) + " Sek.";
  if (minutes >= 1) return ca + std::to_string(minutes) + " Min. " + std::to_string(seconds) + " Sek.";
  if (seconds >= 1) return ca + std::to_string(seconds) + " Sek.";
  return "Unbekannt";
}

int64_t SizeFromText(std::string_view textIn) {
  const std::string t = text::Trim(textIn);
  const std::optional<double> v = text::ParseNumberText(t);
  if (!v || !std::isfinite(*v) || *v <= 0) return 0;
  // Rounds half to even: "2.5" gives 2 and "3.5" gives 4. A value beyond int64 fails the checked
  // conversion and gives 0.
  const std::optional<int64_t> n = text::CheckedToI8(text::RoundHalfEven(*v));
  return n ? *n : 0;
}

std::string ProgressText(int32_t maxBytes, int32_t received) {
  // 1536 bytes is 1.5 KB, shown as 2; 2560 bytes is 2.5 KB, also shown as 2.
  auto kb = [](int32_t b) { return static_cast<int64_t>(text::RoundHalfEven(b / 1024.0)); };
  return std::to_string(kb(received)) + " KBytes von " + std::to_string(kb(maxBytes)) + " KBytes geladen";
}

std::string PlannerPathFromCommand(std::string_view command) {
  std::string s = text::Trim(command);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') continue;
    // "%1" is dropped wherever it stands, so the command "C:\P\z.exe" "%1" (with its quotes)
    // becomes C:\P\z.exe after the final trim.
    if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '1') {
      ++i;
      continue;
    }
    out += s[i];
  }
  return text::Trim(out);
}

std::string PageFolder(std::string_view url) {
  const size_t cut = url.find_last_of("\\/");
  // Without any separator the folder is empty.
  return cut == std::string_view::npos ? std::string() : std::string(url.substr(0, cut));
}

std::optional<std::string> ResolveProjectReference(std::string_view reference, std::string_view pageUrl) {
  std::string ref(reference);
  const std::string scheme = net::SchemeOf(ref);
  bool absolute = DrivePath(ref);
  // Drive paths and the six listed schemes count as absolute and are kept unjoined; any other
  // scheme is refused at once.
  for (std::string_view s : {"http", "https", "ftp", "zuv", "emo", "file"}) absolute = absolute || scheme == s;
  if (!absolute && !scheme.empty()) return std::nullopt;  // an address of another kind
  if (!absolute) {
    const std::string folder = PageFolder(pageUrl);
    if (text::StartsWithAsciiNoCase(folder, "file:") || DrivePath(folder)) {
      ref = folder + "\\" + ref;
      if (text::StartsWithAsciiNoCase(ref, "file://")) ref.erase(0, 7);
    } else {
      ref = folder + "/" + ref;
    }
  }
  // Joined and kept references pass the same check. An absolute file: reference has a scheme that
  // is not among the accepted prefixes, so it is refused here.
  if (!Acceptable(ref)) return std::nullopt;
  return ref;
}

}  // namespace kvzmrt
