/*
 * Stores named values in a map keyed by the folded name from foldName. Each entry also keeps the
 * key as last written, so lookups, removals and overwrites ignore case while keys() and
 * serialize() still show the caller's spelling. WriteProperty drops an entry equal to a non-empty
 * default, so a later ReadProperty with that same default gives the value back unchanged.
 * serialize and parse convert to and from one text line per entry, passing keys and string bodies
 * through Escape and Unescape, with a type tag before each value.
 */
#include "platform/automation/PropertyBag.h"

#include <cstdio>
#include <cstring>

#include "platform/automation/Dispatch.h"

namespace automation {

Variant PropertyBag::ReadProperty(std::string_view key, const Variant& def) const {
  auto it = values_.find(foldName(key));
  return it == values_.end() ? def : it->second.value;
}

namespace {
// Equal as the host compares a value with its default: numbers by value,
// texts by content, everything else by type and value.
bool SameValue(const Variant& a, const Variant& b) {
  // Numbers compare as doubles, so I2 5, R8 5.0 and Date 5 all match, and Bool True matches -1
  // because toR8 gives -1 for it. Other values must match in both alternative and value.
  if (a.isNumeric() && b.isNumeric()) return a.toR8() == b.toR8();
  return a == b;
}
}  // namespace

void PropertyBag::WriteProperty(std::string_view key, const Variant& value, const Variant& def) {
  auto folded = foldName(key);
  // An empty default turns the check off, so with the default argument every value is stored, even
  // an empty one.
  if (!def.isEmpty() && SameValue(value, def)) {
    values_.erase(folded);
    return;
  }
  // Overwriting also replaces the kept spelling: writing "Width" then "WIDTH" leaves one entry,
  // shown as "WIDTH".
  values_[folded] = Entry{std::string(key), value};
}

bool PropertyBag::contains(std::string_view key) const { return values_.count(foldName(key)) != 0; }

void PropertyBag::remove(std::string_view key) { values_.erase(foldName(key)); }

std::vector<std::string> PropertyBag::keys() const {
  std::vector<std::string> out;
  // The map is ordered by folded key, so "b" comes before "C" whatever order they were written in.
  for (const auto& [k, e] : values_) out.push_back(e.key);
  return out;
}

namespace {

// Backslash, quote, CR and LF are escaped by letter, and any other byte below 0x20 becomes \xHH in
// upper-case hex, so the result holds no line break. Bytes from 0x20 up, including UTF-8
// sequences, pass through unchanged.
std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '"') out += "\\\"";
    else if (c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    } else out += static_cast<char>(c);
  }
  return out;
}

// Reverses Escape, appending to out. It fails on a trailing backslash, an unknown escape letter or
// an \x without two hex digits, and out may then hold part of the text. Both hex cases are
// accepted, so \x0a and \x0A give the same byte.
bool Unescape(std::string_view s, std::string& out) {
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '"': out += '"'; break;
      case 'x': {
        // With i on the x, both s[i + 1] and s[i + 2] must lie inside s.
        if (i + 2 >= s.size()) return false;
        unsigned v = 0;
        for (int k = 1; k <= 2; ++k) {
          char h = s[i + k];
          v <<= 4;
          if (h >= '0' && h <= '9') v |= h - '0';
          else if (h >= 'A' && h <= 'F') v |= h - 'A' + 10;
          else if (h >= 'a' && h <= 'f') v |= h - 'a' + 10;
          else return false;
        }
        out += static_cast<char>(v);
        // Skips the two digits; the loop's ++i then moves past the second one.
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

}  // namespace

// Each line is the escaped key, " = ", a tag, a colon and the value, e.g. i4:42, b:-1,
// r8:0.10000000000000001 or s:"a\"b".
std::string PropertyBag::serialize() const {
  std::string out;
  for (const auto& [k, e] : values_) {
    const Variant& v = e.value;
    std::string typed;
    switch (v.type()) {
      case VarType::I2: typed = "i2:" + v.toString(); break;
      case VarType::I4: typed = "i4:" + v.toString(); break;
      case VarType::UI1: typed = "u1:" + v.toString(); break;
      // True is written as -1, the same number toR8 gives it.
      case VarType::Bool: typed = std::string("b:") + (v.toBool() ? "-1" : "0"); break;
      case VarType::R4: {
        char b[32];
        // Nine significant digits are enough for a float to read back to the same value, and
        // seventeen are enough for a double.
        std::snprintf(b, sizeof b, "r4:%.9g", static_cast<double>(*v.get<float>()));
        typed = b;
        break;
      }
      case VarType::R8: {
        char b[40];
        std::snprintf(b, sizeof b, "r8:%.17g", *v.get<double>());
        typed = b;
        break;
      }
      case VarType::String: typed = "s:\"" + Escape(v.toString()) + "\""; break;
      // Empty, Null, Date, Object, Error and array values are left out, so they do not survive a
      // serialize and parse round trip.
      default: continue;  // objects and others are not stored in text form
    }
    out += Escape(e.key) + " = " + typed + "\n";
  }
  return out;
}

// Adds to out without clearing it, and a later line with the same folded key replaces an earlier
// one. At the first bad line it returns false but keeps the entries from the lines before it.
// Empty lines are skipped, including the one after a final newline.
bool PropertyBag::parse(std::string_view text, PropertyBag& out) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (line.empty()) continue;
    // The key ends at the first " = ". The value is the tag up to its first colon, and the body is
    // everything after that colon.
    size_t eq = line.find(" = ");
    if (eq == std::string_view::npos) return false;
    std::string key;
    if (!Unescape(line.substr(0, eq), key)) return false;
    std::string_view val = line.substr(eq + 3);
    size_t colon = val.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view tag = val.substr(0, colon), body = val.substr(colon + 1);
    std::string bodyStr(body);
    Variant v;
    char* end = nullptr;
    if (tag == "s") {
      // The body must be quoted. The quotes are stripped before unescaping, so s:"" gives an empty
      // string.
      if (body.size() < 2 || body.front() != '"' || body.back() != '"') return false;
      std::string s;
      if (!Unescape(body.substr(1, body.size() - 2), s)) return false;
      v = Variant(std::move(s));
    } else if (tag == "r8" || tag == "r4") {
      double d = std::strtod(bodyStr.c_str(), &end);
      // The whole body must be a number: if strtod stops early, as on "1.5x", the line fails.
      if (end == bodyStr.c_str() || *end) return false;
      // An r4 body is parsed as a double and then narrowed to float.
      v = tag == "r8" ? Variant(d) : Variant(static_cast<float>(d));
    } else if (tag == "i2" || tag == "i4" || tag == "u1" || tag == "b") {
      long long n = std::strtoll(bodyStr.c_str(), &end, 10);
      if (end == bodyStr.c_str() || *end) return false;
      if (tag == "i2") {
        // Each integer tag is checked against its type's range, so i2:40000 fails rather than
        // wrapping.
        if (n < -32768 || n > 32767) return false;
        v = Variant(static_cast<int16_t>(n));
      } else if (tag == "i4") {
        if (n < INT32_MIN || n > INT32_MAX) return false;
        v = Variant(static_cast<int32_t>(n));
      } else if (tag == "u1") {
        if (n < 0 || n > 255) return false;
        v = Variant(static_cast<uint8_t>(n));
      } else {
        // Any nonzero integer reads as True, not only the -1 that serialize writes.
        v = Variant::boolean(n != 0);
      }
    } else {
      return false;
    }
    out.values_[foldName(key)] = Entry{key, v};
  }
  return true;
}

}  // namespace automation
