// The numbered errors of coercions: a value out of the target's range is an
// overflow (6), a value that is no number of any kind a type mismatch (13);
// callers and scripts tell the two apart by the number alone.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "platform/automation/Error.h"
#include "platform/automation/Variant.h"

namespace {

using automation::Error;
using automation::Variant;

// The error number a coercion raises, or 0 when it succeeds.
int32_t NumberOf(const std::function<void()>& coerce) {
  try {
    coerce();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

TEST(VariantCoercion, OutOfRangeIsOverflowAndNotANumberIsTypeMismatch) {
  using automation::kErrOverflow;
  using automation::kErrTypeMismatch;
  struct Case {
    const char* what;
    std::function<void()> coerce;
    int32_t number;
  };
  const Case cases[] = {
      // The edges of each integer type, after rounding half to even.
      {"32767.4 to I2", [] { Variant(32767.4).toI2(); }, 0},
      {"32767.5 to I2", [] { Variant(32767.5).toI2(); }, kErrOverflow},
      {"-32768.5 to I2", [] { Variant(-32768.5).toI2(); }, 0},
      {"-32769 to I2", [] { Variant(int32_t{-32769}).toI2(); }, kErrOverflow},
      {"\"40000\" to I2", [] { Variant("40000").toI2(); }, kErrOverflow},
      {"2147483647.4 to I4", [] { Variant(2147483647.4).toI4(); }, 0},
      {"2147483647.5 to I4", [] { Variant(2147483647.5).toI4(); }, kErrOverflow},
      {"-2147483649 to I4", [] { Variant(-2147483649.0).toI4(); }, kErrOverflow},
      {"a 20-digit text to I4", [] { Variant("99999999999999999999").toI4(); }, kErrOverflow},
      {"254.5 to UI1", [] { Variant(254.5).toUI1(); }, 0},
      {"255.5 to UI1", [] { Variant(255.5).toUI1(); }, kErrOverflow},
      {"-1 to UI1", [] { Variant(int16_t{-1}).toUI1(); }, kErrOverflow},
      {"True to UI1", [] { Variant::boolean(true).toUI1(); }, kErrOverflow},  // True is -1
      {"1e39 to R4", [] { Variant(1e39).toR4(); }, kErrOverflow},
      {"\"-1e39\" to R4", [] { Variant("-1e39").toR4(); }, kErrOverflow},
      {"3e38 to R4", [] { Variant(3e38).toR4(); }, 0},
      // Not numbers at all.
      {"\"abc\" to I4", [] { Variant("abc").toI4(); }, kErrTypeMismatch},
      {"\"\" to I2", [] { Variant("").toI2(); }, kErrTypeMismatch},
      {"\"12abc\" to R8", [] { Variant("12abc").toR8(); }, kErrTypeMismatch},
      {"\"abc\" to Bool", [] { Variant("abc").toBool(); }, kErrTypeMismatch},
      {"\"maybe\" to UI1", [] { Variant("maybe").toUI1(); }, kErrTypeMismatch},
      {"an error value to I4", [] { Variant(automation::ErrorValue{5}).toI4(); }, kErrTypeMismatch},
      {"an array to I4", [] { Variant::stringArray({"1"}).toI4(); }, kErrTypeMismatch},
      {"an array to text", [] { Variant::stringArray({"1"}).toString(); }, kErrTypeMismatch},
      {"a number to an object", [] { Variant(int32_t{1}).toObject(); }, kErrTypeMismatch},
      {"a number to bytes", [] { Variant(int32_t{1}).toBytes(); }, kErrTypeMismatch},
      {"a number to a list of texts", [] { Variant(int32_t{1}).toStringArray(); }, kErrTypeMismatch},
      // Texts that are numbers or truth values coerce.
      {"\"true\" to Bool", [] { Variant("true").toBool(); }, 0},
      {"\" 12 \" to I2", [] { Variant(" 12 ").toI2(); }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberOf(c.coerce), c.number) << c.what;
}

}  // namespace
