#include "platform/webengine/Address.h"

#include <string>

#include <glib.h>

#include "platform/net/Scheme.h"
#include "platform/text/Strings.h"

namespace webengine {

namespace {

// Parsed, its parts as written (escapes kept); null for what is no address.
// The parser puts the scheme in lower case and drops a default port.
GUri* Parse(const std::string& url) {
  return g_uri_parse(url.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr);
}

std::string Text(const char* s) { return s ? s : ""; }

bool Hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// A part with its escapes in one form: an escaped unreserved character
// written plainly, every other escape in capitals. Reserved characters stay
// escaped or not as they were ("%26" is not "&").
std::string Normal(const char* part) {
  std::string out;
  if (!part) return out;
  for (const char* p = part; *p; ++p) {
    if (*p == '%' && Hex(p[1]) && Hex(p[2])) {
      const char c = static_cast<char>(HexValue(p[1]) * 16 + HexValue(p[2]));
      const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              c == '-' || c == '.' || c == '_' || c == '~';
      if (unreserved) {
        out += c;
      } else {
        out += '%';
        out += text::AsciiUpper(std::string(p + 1, 2));
      }
      p += 2;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

std::string HostOf(const std::string& url) {
  GUri* u = Parse(url);
  if (!u) return {};
  std::string host = text::AsciiLower(Text(g_uri_get_host(u)));
  g_uri_unref(u);
  return host;
}

bool SameAddress(const std::string& a, const std::string& b) {
  if (a == b) return true;
  GUri* x = Parse(a);
  GUri* y = Parse(b);
  bool same = false;
  if (x && y) {
    const auto path = [](GUri* u) {
      std::string p = Normal(g_uri_get_path(u));
      return p.empty() && g_uri_get_host(u) ? std::string("/") : p;
    };
    // The parser normalised the scheme's case and its default port.
    same = text::AsciiLower(Text(g_uri_get_scheme(x))) == text::AsciiLower(Text(g_uri_get_scheme(y))) &&
           text::AsciiLower(Text(g_uri_get_host(x))) == text::AsciiLower(Text(g_uri_get_host(y))) &&
           g_uri_get_port(x) == g_uri_get_port(y) && Text(g_uri_get_userinfo(x)) == Text(g_uri_get_userinfo(y)) &&
           path(x) == path(y) && Normal(g_uri_get_query(x)) == Normal(g_uri_get_query(y)) &&
           (g_uri_get_query(x) == nullptr) == (g_uri_get_query(y) == nullptr) &&
           Normal(g_uri_get_fragment(x)) == Normal(g_uri_get_fragment(y));
  }
  if (x) g_uri_unref(x);
  if (y) g_uri_unref(y);
  return same;
}

bool Navigable(const std::string& url) {
  const std::string scheme = net::UrlScheme(url);
  return scheme == "http" || scheme == "https";
}

}  // namespace webengine
