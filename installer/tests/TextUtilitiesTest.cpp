/*
 * Checks pkstub's sorting and text helpers against fixed input and output pairs. SortEntries is
 * tested on small hand-made lists and against std::stable_sort on a large random list. Entries
 * numbers its keys by position, and Indices reads those numbers back, so each expected order is a
 * list of original positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "common/setup_archive/SortEntries.h"
#include "common/setup_archive/TextUtilities.h"
#include "platform/text/Numbers.h"

namespace {

using namespace pkstub;

// Indices start at 1, so Entries({"B", "A", "B"}) gives (B,1), (A,2), (B,3), and a stable sort
// yields 2, 1, 3.
std::vector<SortEntry> Entries(std::initializer_list<const char*> keys) {
  std::vector<SortEntry> v;
  int32_t i = 1;
  for (const char* k : keys) v.push_back({k, i++});
  return v;
}

std::vector<int32_t> Indices(const std::vector<SortEntry>& v) {
  std::vector<int32_t> out;
  for (const auto& e : v) out.push_back(e.index);
  return out;
}

TEST(SortEntries, SortsByBytesAndKeepsTheOrderOfEqualKeys) {
  struct Case {
    const char* what;
    std::vector<SortEntry> list;
    int64_t first, last;
    std::vector<int32_t> order;
  };
  // Bounds are inclusive and keys compare as bytes: 'A' and 'B' (65, 66) come before 'a' and 'b',
  // and the UTF-8 lead byte 0xC3 sorts after 'Z'; bounds outside the list are clamped, and one
  // entry or reversed bounds leave the list unchanged.
  const Case cases[] = {
      {"equal keys keep their order", Entries({"B", "A", "B"}), 0, 2, {2, 1, 3}},
      {"upper case before lower case", Entries({"b", "B", "a", "A"}), 0, 3, {4, 2, 3, 1}},
      {"umlauts after Z", Entries({"\xC3\x84", "Z", "A"}), 0, 2, {3, 2, 1}},
      {"a prefix first", Entries({"AB", "A", "ABC"}), 0, 2, {2, 1, 3}},
      {"only inside the bounds", Entries({"D", "C", "B", "A"}), 1, 2, {1, 3, 2, 4}},
      {"bounds beyond the list", Entries({"B", "A"}), -5, 10, {2, 1}},
      {"one entry", Entries({"B", "A"}), 1, 1, {1, 2}},
      {"reversed bounds", Entries({"B", "A"}), 1, 0, {1, 2}},
  };
  // Each case is taken by copy, so SortEntries sorts the copy's list.
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    SortEntries(c.list, c.first, c.last);
    EXPECT_EQ(Indices(c.list), c.order);
  }
}

TEST(SortEntries, MatchesAStableSortOnManyDuplicates) {
  // The fixed seed makes the list the same on every run; 20 letters spread over 2000 entries give
  // about 100 of each key, so stability is well tested.
  std::mt19937 rng(7);
  std::vector<SortEntry> list;
  for (int32_t i = 0; i < 2000; ++i) list.push_back({std::string(1, static_cast<char>('A' + rng() % 20)), i});
  auto expected = list;
  std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.key < b.key; });
  SortEntries(list, 0, static_cast<int64_t>(list.size()) - 1);
  EXPECT_EQ(Indices(list), Indices(expected));
}

TEST(TextUtilities, UnescapeUndoesEachEscapeOnce) {
  const std::pair<std::string, std::string> cases[] = {
      {R"(say \"hi\")", R"(say "hi")"},
      {R"(C:\\Temp)", R"(C:\Temp)"},
      {R"(it\'s)", "it's"},
      {R"(\$AppPath)", "$AppPath"},
      {R"(\\$)", R"(\$)"},    // an escaped backslash, then a plain dollar
      {R"(\\')", R"(\')"},
      {R"(\\\\)", R"(\\)"},
      {R"(a\nb)", R"(a\nb)"},  // other escapes stay
      {R"(end\)", R"(end\)"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    std::string arg = in;
    EXPECT_EQ(UnescapeText(arg), out);
    EXPECT_EQ(arg, out);  // the argument changes too
  }
}

TEST(TextUtilities, ParentFolderUpper) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Programme\\Kevor\\zimview.exe", "C:\\PROGRAMME\\KEVOR"},
      {"c:\\zimview.exe", "C:"},
      {"c:/a/b.txt", "C:/A"},
      {"\\\\server\\share\\x", "\\\\SERVER\\SHARE"},
      {"\\abc", "\\"},                   // the only separator stands at position 1
      {"zimview.exe", "Z"},              // no separator
      {"c:\\", "c:\\"},                  // up to 3 characters unchanged
      {"ab", "ab"},
      {"",  ""},
      {"c:\\m\xC3\xB6" "bel\\x", "C:\\M\xC3\x96" "BEL"},  // character positions, not bytes
      {"\xC3\xA4\xC3\xB6\\x", "\xC3\x84\xC3\x96"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(ParentFolderUpper(in), out);
  }
}

TEST(TextUtilities, LinesNullsAndBackslashes) {
  // Only CRLF ends a line; leading spaces are trimmed, and trailing spaces are removed only when
  // there is no line break.
  EXPECT_EQ(FirstLine("  Installer  \r\nmore"), "Installer  ");
  EXPECT_EQ(FirstLine("\r\nsecond"), "");
  EXPECT_EQ(FirstLine("   \r\nsecond"), "");
  EXPECT_EQ(FirstLine(" one line "), "one line");
  EXPECT_EQ(FirstLine("lone\nLF"), "lone\nLF");

  using namespace std::string_literals;
  // The s suffix keeps the embedded null in the string; a plain literal would already end at that
  // null.
  EXPECT_EQ(TrimAtNull("abc\0def"s), "abc");
  EXPECT_EQ(TrimAtNull("\0abc"s), "");
  EXPECT_EQ(TrimAtNull("abc"), "abc");
  EXPECT_EQ(TrimAtNull(""), "");

  EXPECT_EQ(AddBackslash("C:\\A"), "C:\\A\\");
  EXPECT_EQ(AddBackslash("C:\\A\\"), "C:\\A\\");
  EXPECT_EQ(AddBackslash(""), "");
}

TEST(TextUtilities, VersionTextHasAPointInEveryLocale) {
  EXPECT_EQ(VersionText(), "9.05");
  // The scoped locale uses a comma as the decimal separator, yet VersionText still prints a point.
  text::ScopedNumberLocale german({',', '.'});
  EXPECT_EQ(VersionText(), "9.05");
  // Two decimals are always printed, so 12.5 becomes "12.50".
  EXPECT_EQ(VersionText(12.5f), "12.50");
}

}  // namespace
