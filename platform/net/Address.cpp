/*
 * Parses and resolves URLs with the transfer library's URL-handle interface, loaded by LoadCurl
 * and reached through Curl(). Each entry point first refuses text containing blanks, control
 * characters, DEL or backslashes. It then sets the text on a handle owned by a unique_ptr that
 * releases it through url_cleanup. Read copies the needed parts into an Address and fails as a
 * whole if any part is missing or out of range.
 */
#include "platform/net/Address.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "platform/net/Curl.h"
#include "platform/text/Strings.h"

namespace net {

namespace {

struct UrlFree {
  void operator()(CURLU* h) const { Curl().url_cleanup(h); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

bool PlainText(std::string_view s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7F || c == '\\') return false;
  return !s.empty();
}

std::optional<std::string> Part(CURLU* h, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  // The library allocates each part string, so the text is copied and then released with the
  // library's own free.
  if (Curl().url_get(h, part, &value, flags) != CURLUE_OK || !value) return std::nullopt;
  std::string out(value);
  Curl().free(value);
  return out;
}

std::optional<Address> Read(CURLU* h) {
  Address a;
  const auto url = Part(h, CURLUPART_URL);
  const auto scheme = Part(h, CURLUPART_SCHEME);
  const auto host = Part(h, CURLUPART_HOST);
  // CURLU_DEFAULT_PORT supplies the scheme's default port when the URL names none.
  const auto port = Part(h, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!url || !scheme || !host || !port || host->empty()) return std::nullopt;
  a.url = *url;
  a.scheme = text::AsciiLower(*scheme);
  a.host = text::AsciiLower(*host);
  char* end = nullptr;
  const long p = std::strtol(port->c_str(), &end, 10);
  // The whole port text must be digits giving a value from 1 to 65535: "8080" passes, while "0"
  // and "80x" fail.
  if (*end != '\0' || p <= 0 || p > 65535) return std::nullopt;
  a.port = static_cast<int>(p);
  // A user name, a password or login options each count as user information.
  a.userInfo = Part(h, CURLUPART_USER).has_value() || Part(h, CURLUPART_PASSWORD).has_value() ||
               Part(h, CURLUPART_OPTIONS).has_value();
  a.zone = Part(h, CURLUPART_ZONEID).has_value();
  return a;
}

}  // namespace

std::optional<Address> ParseAddress(std::string_view url) {
  if (!PlainText(url) || !LoadCurl()) return std::nullopt;
  UrlHandle h(Curl().url());
  // CURLU_NON_SUPPORT_SCHEME lets a URL parse even when the library cannot transfer its scheme.
  if (!h || Curl().url_set(h.get(), CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;
  return Read(h.get());
}

std::optional<Address> ResolveAddress(std::string_view base, std::string_view reference) {
  if (!PlainText(base) || !PlainText(reference) || !LoadCurl()) return std::nullopt;
  UrlHandle h(Curl().url());
  if (!h || Curl().url_set(h.get(), CURLUPART_URL, std::string(base).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;
  // The flags the transfer follows a redirect with.
  if (Curl().url_set(h.get(), CURLUPART_URL, std::string(reference).c_str(),
                   CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;
  // The second url_set resolved reference against the base already on the handle, so Read sees the
  // resolved URL.
  return Read(h.get());
}

}  // namespace net
