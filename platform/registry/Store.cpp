/*
 * Holds the registry as an in-memory tree and converts it to and from a line-based text form. A
 * RegTree owns one RegKey per predefined root. Each RegKey keeps its children in a map keyed by
 * the lower-cased name, and its values in a vector in first-write order, with an index from
 * lower-cased name to position. serialize writes a "KVREG\t1" header, then one K line per key path
 * and one V line per value. parse rebuilds a tree from that text, skips any line it does not
 * understand, and reports whether the file was whole.
 */
#include "platform/registry/Store.h"

#include <algorithm>
#include <charconv>

#include "platform/text/Strings.h"

namespace winreg {
namespace {

struct RootInfo {
  uint32_t hkey;
  const char* name;
};
constexpr RootInfo kRoots[] = {
    {0x80000000u, "HKEY_CLASSES_ROOT"},  {0x80000001u, "HKEY_CURRENT_USER"},
    {0x80000002u, "HKEY_LOCAL_MACHINE"}, {0x80000003u, "HKEY_USERS"},
    {0x80000005u, "HKEY_CURRENT_CONFIG"},
};

const char kHex[] = "0123456789ABCDEF";

// Comparisons of value names made by this thread; the reader reports its share.
thread_local uint64_t nameComparisons = 0;

// Turns each byte below 0x20, DEL, '%' and '\\' into '%' plus two upper-case hex digits. A name
// therefore never holds a tab, line end or path separator; for example "a\b" becomes "a%5Cb".
std::string Escape(std::string_view s) {
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '%' || c == '\\') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses Escape and also accepts lower-case hex. A '%' not followed by two hex digits gives
// nullopt.
std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return std::nullopt;
    int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Two hex digits per byte, so "4142" gives "AB". An odd length or a non-hex digit gives nullopt,
// and empty input gives empty data.
std::optional<std::string> FromHex(std::string_view s) {
  if (s.size() % 2) return std::nullopt;
  std::string out;
  out.reserve(s.size() / 2);
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// Keeps empty parts and always returns at least one, so "a\t\tb" gives "a", "", "b" and "" gives
// one empty part; parse relies on this when it reads parts[0].
std::vector<std::string_view> SplitOn(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != sep) continue;
    parts.push_back(s.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

bool ValidKeyName(std::string_view name) {
  return !name.empty() && name.find('\\') == std::string_view::npos &&
         static_cast<size_t>(text::Len(name)) <= kMaxKeyNameChars;
}

// Writes depth-first: a key's K line, then its values in write order, then each child under the
// path extended by its escaped name. A parse therefore brings back the same value order.
void SerializeKey(const RegKey& key, const std::string& path, std::string& out) {
  out += "K\t" + path + "\n";
  for (const RegValue& v : key.values()) {
    out += "V\t" + Escape(v.name) + "\t" + std::to_string(v.type) + "\t";
    for (char ch : v.data) {
      auto c = static_cast<unsigned char>(ch);
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    out += "\n";
  }
  for (const RegKey* c : key.children()) SerializeKey(*c, path + "\\" + Escape(c->name()), out);
}

}  // namespace

// The lower-cased form is the map key for children and values, which is how lookups ignore case.
std::string FoldName(std::string_view name) { return text::LCase(name); }

RegKey* RegKey::child(std::string_view name) {
  auto it = children_.find(FoldName(name));
  return it == children_.end() ? nullptr : it->second.get();
}

const RegKey* RegKey::child(std::string_view name) const {
  auto it = children_.find(FoldName(name));
  return it == children_.end() ? nullptr : it->second.get();
}

// An existing child is returned as it is and keeps its first spelling; only a new one takes `name`
// as given.
RegKey& RegKey::addChild(std::string_view name) {
  auto& slot = children_[FoldName(name)];
  if (!slot) slot = std::make_unique<RegKey>(std::string(name));
  return *slot;
}

bool RegKey::removeChild(std::string_view name) { return children_.erase(FoldName(name)) > 0; }

std::vector<const RegKey*> RegKey::children() const {
  std::vector<const RegKey*> out;
  out.reserve(children_.size());
  for (const auto& [folded, key] : children_) out.push_back(key.get());
  return out;
}

bool RegKey::CountedLess::operator()(const std::string& a, const std::string& b) const {
  ++nameComparisons;
  return a < b;
}

const RegValue* RegKey::value(std::string_view name) const {
  auto it = valueIndex_.find(FoldName(name));
  return it == valueIndex_.end() ? nullptr : &values_[it->second];
}

// Overwriting keeps the value's first spelling and its place in the order; a new name is appended
// at the end.
void RegKey::setValue(std::string_view name, uint32_t type, std::string data) {
  std::string f = FoldName(name);
  auto [it, added] = valueIndex_.try_emplace(f, values_.size());
  if (!added) {
    RegValue& v = values_[it->second];
    v.type = type;
    v.data = std::move(data);
    return;
  }
  values_.push_back({std::string(name), type, std::move(data), std::move(f)});
}

// Erasing from the vector shifts later values down by one, so every index above `at` is lowered.
// Removing position 1 of 0, 1, 2 moves the value at 2 to 1.
bool RegKey::removeValue(std::string_view name) {
  auto it = valueIndex_.find(FoldName(name));
  if (it == valueIndex_.end()) return false;
  const size_t at = it->second;
  valueIndex_.erase(it);
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(at));
  for (auto& [folded, pos] : valueIndex_)
    if (pos > at) --pos;
  return true;
}

// All five roots always exist, so a K line naming any of them finds its root.
RegTree::RegTree() {
  for (const auto& r : kRoots) roots_[r.hkey] = std::make_unique<RegKey>(r.name);
}

RegKey* RegTree::root(uint32_t hkey) {
  auto it = roots_.find(hkey);
  return it == roots_.end() ? nullptr : it->second.get();
}

const RegKey* RegTree::root(uint32_t hkey) const {
  auto it = roots_.find(hkey);
  return it == roots_.end() ? nullptr : it->second.get();
}

const char* RegTree::rootName(uint32_t hkey) {
  for (const auto& r : kRoots)
    if (r.hkey == hkey) return r.name;
  return nullptr;
}

std::optional<uint32_t> RegTree::rootOfName(std::string_view name) {
  for (const auto& r : kRoots)
    if (name == r.name) return r.hkey;
  return std::nullopt;
}

std::string RegTree::serialize() const {
  std::string out = "KVREG\t1\n";
  for (const auto& [hkey, key] : roots_) SerializeKey(*key, key->name(), out);
  return out;
}

// Never fails outright: the tree holds whatever lines were understood, and the report tells what
// was skipped.
RegTree RegTree::parse(std::string_view text, ParseReport* report) {
  RegTree tree;
  ParseReport r;
  const uint64_t comparisonsBefore = nameComparisons;
  // A file cut anywhere but after a line end is not whole.
  r.whole = !text.empty() && text.back() == '\n';
  // Dropping the final line end keeps the split from yielding an empty last line that would count
  // as skipped.
  if (r.whole) text.remove_suffix(1);
  RegKey* current = nullptr;
  bool first = true;
  for (std::string_view line : SplitOn(text, '\n')) {
    // Tolerates CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> f = SplitOn(line, '\t');
    bool understood = false;
    // Only the first line is checked as the header. A wrong header is skipped and marks the file
    // not whole, but later lines are still read.
    if (first) {
      understood = f.size() == 2 && f[0] == "KVREG" && f[1] == "1";
      first = false;
    } else if (f.size() == 2 && f[0] == "K") {
      // Reset first, so V lines after a rejected K line are skipped instead of landing on the
      // previous key.
      current = nullptr;
      std::vector<std::string_view> parts = SplitOn(f[1], '\\');
      auto root = rootOfName(parts[0]);
      // The depth limit counts the root part too.
      if (root && parts.size() <= kMaxDepth) {
        RegKey* key = tree.root(*root);
        for (size_t i = 1; key && i < parts.size(); ++i) {
          auto name = Unescape(parts[i]);
          key = (name && ValidKeyName(*name)) ? &key->addChild(*name) : nullptr;
        }
        current = key;
        understood = key != nullptr;
      }
    } else if (f.size() == 4 && f[0] == "V" && current) {
      auto name = Unescape(f[1]);
      auto data = FromHex(f[3]);
      uint32_t type = 0;
      auto [end, ec] = std::from_chars(f[2].data(), f[2].data() + f[2].size(), type);
      // The type must be a whole decimal that fits in 32 bits; "4x" fails the end check.
      if (name && data && ec == std::errc() && end == f[2].data() + f[2].size() &&
          static_cast<size_t>(text::Len(*name)) <= kMaxValueNameChars) {
        current->setValue(*name, type, std::move(*data));
        understood = true;
      }
    }
    if (!understood) {
      ++r.skippedLines;
      r.whole = false;
    }
  }
  // Counting the difference limits the report to this call's comparisons on this thread.
  r.nameComparisons = nameComparisons - comparisonsBefore;
  if (report) *report = r;
  return tree;
}

}  // namespace winreg
