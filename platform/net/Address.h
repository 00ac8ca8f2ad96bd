// A URL read by the transfer library's own parser, so that what is checked
// is what a read connects to: the scheme, the host (percent escapes decoded,
// numeric IPv4 forms normalised) and the port. Rules about where a read may
// go are written against this, never against the text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct Address {
  std::string url;     // as the parser writes it back: what the transfer is given
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 address in brackets
  int port = 0;        // the scheme's default when none is given
  bool userInfo = false;  // a user name or password in the authority
  bool zone = false;      // an IPv6 zone ("%25eth0")
};

// An absolute URL; empty when the parser refuses it, or when it holds a
// backslash, a blank or a control character.
std::optional<Address> ParseAddress(std::string_view url);
// `reference` (a redirect's Location) resolved against `base`, as the
// transfer resolves it when it follows the redirect.
std::optional<Address> ResolveAddress(std::string_view base, std::string_view reference);

// A rule the addresses of a read must pass: the address asked for, the
// target of every redirect before it is followed, and the address the body
// finally came from. Empty: every address passes.
using AddressRule = std::function<bool(const std::string& url)>;

}  // namespace net
