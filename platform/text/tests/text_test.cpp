/*
 * Checks conversion between UTF-8 and a single-byte code page, and number handling: rounding half
 * to even with range checks, number text that follows the locale, and parsing of number text. Each
 * table loop streams its input on failure, so the failing case is named.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/text/Ansi.h"
#include "platform/text/Numbers.h"

using namespace text;

TEST(Ansi, RoundTripsTheCodePage) {
  EXPECT_EQ(ToAnsi("Straße äöü ÄÖÜ €"), "Stra\xDF" "e \xE4\xF6\xFC \xC4\xD6\xDC \x80");
  EXPECT_EQ(FromAnsi("Sch\xF6n \x80\x9F"), "Schön €Ÿ");
  // Each of the 256 byte values must come back unchanged through UTF-8, so every byte maps to a
  // character of its own.
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(ToAnsi(FromAnsi(one)), one) << b;
  }
  // Each character outside the code page becomes one '?'.
  EXPECT_EQ(ToAnsi("日本"), "??");
  // Invalid UTF-8 is taken byte by byte, nothing is lost.
  EXPECT_EQ(ToAnsi("a\xFC" "b"), "a\xFC" "b");
  // A lead byte cut short counts as one code point of its own.
  EXPECT_EQ(ToU32("a\xC3").size(), 2u);
}

TEST(Numbers, RoundHalfEvenAndCheckedConversions) {
  // Nullopt marks a result out of the type's range: 32767.5 rounds to 32768, which fits int32 but
  // not int16, while 2.5 and -2.5 round to the even 2 and -2.
  struct {
    double in;
    std::optional<int32_t> i4;
    std::optional<int16_t> i2;
  } cases[] = {
      {0.5, 0, 0},      {1.5, 2, 2},          {2.5, 2, 2},        {-2.5, -2, -2},
      {32767.4, 32767, 32767}, {32767.5, 32768, std::nullopt}, {-32768.5, -32768, -32768},
      {2147483647.0, 2147483647, std::nullopt}, {2147483648.0, std::nullopt, std::nullopt},
      {std::nan(""), std::nullopt, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt},
  };
  for (auto& c : cases) {
    EXPECT_EQ(CheckedToI4(c.in), c.i4) << c.in;
    EXPECT_EQ(CheckedToI2(c.in), c.i2) << c.in;
  }
  EXPECT_EQ(CheckedToUI1(255.5), std::nullopt);
  // -0.4 rounds to 0, so a negative input can still fit an unsigned byte.
  EXPECT_EQ(CheckedToUI1(-0.4), std::optional<uint8_t>(0));
  EXPECT_EQ(CheckedToI8(9223372036854775808.0), std::nullopt);
}

TEST(Numbers, NumberTextFollowsLocale) {
  // 1e15 is written with an exponent while the 15-digit 123456789012345 is not; 1/3 shows 15
  // significant digits.
  struct {
    double v;
    bool single;
    const char* en;
    const char* de;
  } cases[] = {
      {0, false, "0", "0"},           {1.5, false, "1.5", "1,5"},   {-0.25, false, "-0.25", "-0,25"},
      {100, false, "100", "100"},     {1e15, false, "1E+15", "1E+15"}, {123456789012345, false, "123456789012345", "123456789012345"},
      {0.1, true, "0.1", "0,1"},      {1.0 / 3, false, "0.333333333333333", "0,333333333333333"},
      {1e-5, false, "0.00001", "0,00001"}, {2.5e-20, false, "2.5E-20", "2,5E-20"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(NumberText(c.v, c.single), c.en);
    // Made inside the loop, the comma-decimal locale ends with each iteration, so the next English
    // check runs under the default locale again.
    ScopedNumberLocale de({',', '.'});
    EXPECT_EQ(NumberText(c.v, c.single), c.de);
  }
}

TEST(Numbers, ParseNumberText) {
  EXPECT_EQ(ParseNumberText(" 12.5 "), 12.5);
  EXPECT_EQ(ParseNumberText("-3e2"), -300);
  EXPECT_EQ(ParseNumberText("&H10"), 16);
  EXPECT_EQ(ParseNumberText("&O17"), 15);
  // Hex text is read as 32 bits, so all ones gives -1; nine hex digits are refused.
  EXPECT_EQ(ParseNumberText("&HFFFFFFFF"), -1);
  for (const char* bad : {"", "abc", "1.2.3", "&HG", "1e999", "--1", "&H123456789"})
    EXPECT_FALSE(ParseNumberText(bad)) << bad;
  ScopedNumberLocale de({',', '.'});
  EXPECT_EQ(ParseNumberText("1,5"), 1.5);
  EXPECT_EQ(ParseNumberText("1.000,5"), std::nullopt);  // group after a point-decimal is ambiguous
}
