/*
 * Tests the character-counted string helpers, case mapping, the ASCII-only helpers, trimming,
 * replacement, line splitting and pattern formatting. The Format cases run once in an English and
 * once in a German locale, both passed explicitly. One block sets the process-wide locale through
 * ScopedNumberLocale instead.
 */
#include <gtest/gtest.h>

#include "platform/text/Format.h"
#include "platform/text/Strings.h"

using namespace text;

TEST(Strings, CountCharactersNotBytes) {
  const std::string s = "Schöne Möbel";  // 12 characters, 14 bytes
  EXPECT_EQ(Len(s), 12);
  EXPECT_EQ(Mid(s, 4, 3), "öne");
  EXPECT_EQ(Mid(s, 8), "Möbel");
  EXPECT_EQ(Left(s, 4), "Schö");
  EXPECT_EQ(Right(s, 5), "Möbel");
  EXPECT_EQ(InStr(s, "ö"), 4);
  // Starting at 5 skips the ö at 4 and finds the one in Möbel at 9.
  EXPECT_EQ(InStr(s, "ö", 5), 9);
  EXPECT_EQ(InStrRev(s, "ö"), 9);
  // With ignoreCase both texts are lowered, so MÖBEL becomes möbel and is found at 8; without it
  // there is no match.
  EXPECT_EQ(InStr(s, "MÖBEL", 1, true), 8);
  EXPECT_EQ(InStr(s, "MÖBEL"), 0);
}

TEST(Strings, RangesOutsideTheTextAreCut) {
  struct {
    int64_t start, length;
    const char* want;
  } cases[] = {{0, 2, "ab"}, {-5, 1, "a"}, {3, 10, "c"}, {4, 1, ""}, {9, 1, ""}, {2, -1, ""}, {2, 0, ""}};
  for (const auto& c : cases) EXPECT_EQ(Mid("abc", c.start, c.length), c.want) << c.start << "," << c.length;
  EXPECT_EQ(Left("abc", 9), "abc");
  EXPECT_EQ(Left("abc", -1), "");
  EXPECT_EQ(Right("abc", 9), "abc");
  EXPECT_EQ(Right("abc", 0), "");
  EXPECT_EQ(InStr("abc", "", 2), 2);
  EXPECT_EQ(InStr("abc", "", 4), 4);
  // Start 5 is more than one past the three characters, so even the empty text is not found.
  EXPECT_EQ(InStr("abc", "", 5), 0);
  EXPECT_EQ(InStr("abc", "c", 9), 0);
  EXPECT_EQ(InStr("", "a"), 0);
}

TEST(Strings, CaseOfGermanAndWesternLetters) {
  // ß has no entry in UCaseChar and stays, while ÿ maps to Ÿ outside the Latin-1 block.
  EXPECT_EQ(UCase("straße äöü éàç ÿ šœž"), "STRAßE ÄÖÜ ÉÀÇ Ÿ ŠŒŽ");
  EXPECT_EQ(LCase("STRAßE ÄÖÜ ÉÀÇ Ÿ ŠŒŽ"), "straße äöü éàç ÿ šœž");
  // Signs that sit among the letters of the code page are no letters.
  EXPECT_EQ(UCase("×÷"), "×÷");
  EXPECT_EQ(LCase("×÷"), "×÷");
  EXPECT_EQ(UCase("日本"), "日本");
  // The ASCII helpers leave every byte above 0x7F alone, UTF-8 or not.
  EXPECT_EQ(AsciiLower("Content-TYPE: Ä \xC4 İ"), "content-type: Ä \xC4 İ");
  EXPECT_TRUE(EqualsAsciiNoCase("Location", "LOCATION"));
  // The ß bytes are identical on both sides, so only the ASCII letters need folding.
  EXPECT_TRUE(EqualsAsciiNoCase("STRAßE", "straße"));
  EXPECT_FALSE(EqualsAsciiNoCase("Ä", "ä"));
  EXPECT_FALSE(EqualsAsciiNoCase("ab", "abc"));
  EXPECT_EQ(AsciiUpper("plan.emo ä \xE4"), "PLAN.EMO ä \xE4");
  EXPECT_TRUE(StartsWithAsciiNoCase("HTTP://x", "http://"));
  EXPECT_FALSE(StartsWithAsciiNoCase("http:", "http://"));
  EXPECT_TRUE(EndsWithAsciiNoCase("a.Jpeg", "JPEG"));
  EXPECT_FALSE(EndsWithAsciiNoCase("G", ".GIF"));
}

TEST(Strings, InvalidUtf8IsReadAsCodePageCharacters) {
  const std::string s = "a\xFC" "b";  // "ü" in Windows-1252, not UTF-8
  EXPECT_EQ(Len(s), 3);
  EXPECT_EQ(Mid(s, 2, 1), "ü");
  // The invalid byte is decoded as ü, upper-cased and written back as the UTF-8 Ü.
  EXPECT_EQ(UCase(s), "AÜB");
  EXPECT_EQ(Len("\xC3"), 1);  // a sequence cut short
}

TEST(Strings, TrimReplaceAndLines) {
  // Only U+0020 counts as a blank, so the tab survives at the end.
  EXPECT_EQ(Trim("  a b \t "), "a b \t");
  EXPECT_EQ(LTrim("  a "), "a ");
  EXPECT_EQ(RTrim("  a "), "  a");
  EXPECT_EQ(Replace("a%20b%20", "%20", " "), "a b ");
  EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");
  EXPECT_EQ(Replace("abc", "", "x"), "abc");
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n\nb\r\n"), (V{"a", "", "b"}));
  // The lone CR ends one empty line and the CR LF another; the end of the text adds nothing.
  EXPECT_EQ(SplitLines("\r\r\n"), (V{"", ""}));
  EXPECT_EQ(SplitLines(""), V{});
}

TEST(Format, PatternsInBothLocales) {
  const NumberLocale en{'.', ','};
  const NumberLocale de{',', '.'};
  struct {
    double v;
    const char* pattern;
    const char* en;
    const char* de;
  } cases[] = {
      {2.5, "0.000", "2.500", "2,500"},
      {2.5, "0.0", "2.5", "2,5"},
      {0.125, "0.00", "0.13", "0,13"},  // half away from zero
      {2.675, "0.00", "2.68", "2,68"},  // decided on 15 significant digits
      {-2.5, "0", "-3", "-3"},
      {-0.0004, "0.00", "0.00", "0,00"},  // no sign on a zero result
      {7, "00000", "00007", "00007"},
      {123456, "00000", "123456", "123456"},
      {-5, "0000000000000000", "-0000000000000005", "-0000000000000005"},
      {1234567.891, "#,##0.00", "1,234,567.89", "1.234.567,89"},
      {999.996, "#,##0.00", "1,000.00", "1.000,00"},
      {0.5, "#.##", ".5", ",5"},
      {1.5, ".00", "1.50", "1,50"},
      {12, "0.##", "12.", "12,"},
      {3.14159, "0.0 \"cm\"", "3.1 cm", "3,1 cm"},
      {3, "\\#0", "#3", "#3"},
      {1e20, "0", "100000000000000000000", "100000000000000000000"},
      {1e-20, "0.00", "0.00", "0,00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.v, c.pattern, en), c.en) << c.v << " " << c.pattern;
    EXPECT_EQ(Format(c.v, c.pattern, de), c.de) << c.v << " " << c.pattern;
  }
  {
    ScopedNumberLocale german(de);
    // 1024.0 / 1024 is exactly 1 and takes the German decimal comma set by the scope.
    EXPECT_EQ(Format(1024.0 / 1024, "0.00"), "1,00");
  }
  // The scope has ended and restored the saved locale, so the point is back.
  EXPECT_EQ(Format(1.5, "0.0"), "1.5");
}
