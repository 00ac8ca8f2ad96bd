// Addresses as the engine's host compares them: parsed (GLib's URL parser),
// never by rewriting their text.
#pragma once

#include <string>

namespace webengine {

// The host of an address in lower case ("" for none or a malformed one).
std::string HostOf(const std::string& url);
// Whether two addresses name the same resource: scheme and host without
// regard to case, a default port written or not, an empty path as "/",
// escapes in either case.
bool SameAddress(const std::string& a, const std::string& b);
// Only http and https addresses are navigated.
bool Navigable(const std::string& url);

}  // namespace webengine
