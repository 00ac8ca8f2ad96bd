// Automation values: the one value type that crosses every dispatch boundary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace automation {

class Dispatch;
using ObjectRef = std::shared_ptr<Dispatch>;

// Type tags, numbered as the automation value types they stand for.
enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  I2 = 2,
  I4 = 3,
  R4 = 4,
  R8 = 5,
  Date = 7,
  String = 8,
  Object = 9,
  Error = 10,
  Bool = 11,
  UI1 = 17,
  Array = 0x2000 | 12,      // array of variants (also used for arrays of texts)
  ByteArray = 0x2000 | 17,  // array of bytes
};

// Scode carried by the missing-argument marker.
inline constexpr int32_t kParamNotFound = static_cast<int32_t>(0x80020004u);

struct NullValue {
  bool operator==(const NullValue&) const = default;
};
struct ErrorValue {
  int32_t scode = 0;
  bool operator==(const ErrorValue&) const = default;
};
struct DateValue {
  double oleDate = 0;  // days since 30 Dec 1899, time as fraction
  bool operator==(const DateValue&) const = default;
};

class Variant;
struct VariantArray {
  int32_t lowerBound = 0;
  std::vector<Variant> items;
};

class Variant {
 public:
  Variant() = default;
  Variant(int16_t v) : v_(v) {}
  Variant(int32_t v) : v_(v) {}
  Variant(float v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(uint8_t v) : v_(v) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(std::string_view v) : v_(std::string(v)) {}
  Variant(ObjectRef v) : v_(std::move(v)) {}
  Variant(std::vector<uint8_t> v) : v_(std::move(v)) {}
  Variant(VariantArray v) : v_(std::make_shared<VariantArray>(std::move(v))) {}
  Variant(DateValue v) : v_(v) {}
  Variant(NullValue v) : v_(v) {}
  Variant(ErrorValue v) : v_(v) {}
  Variant(bool) = delete;  // booleans are explicit: Variant::boolean(b)

  static Variant boolean(bool b) { Variant r; r.v_ = Bool{b}; return r; }
  static Variant missing() { return Variant(ErrorValue{kParamNotFound}); }
  static Variant null() { return Variant(NullValue{}); }
  static Variant date(double ole) { return Variant(DateValue{ole}); }
  static Variant nothing() { return Variant(ObjectRef{}); }  // an object reference to nothing
  static Variant stringArray(const std::vector<std::string>& items, int32_t lowerBound = 0);

  VarType type() const;
  bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
  bool isMissing() const;
  bool isString() const { return std::holds_alternative<std::string>(v_); }
  bool isObject() const { return std::holds_alternative<ObjectRef>(v_); }
  bool isNumeric() const;
  bool isArray() const;

  // Coercions with the conversion rules of the automation layer: numbers from
  // texts, rounding half to even, error 13 (type mismatch) and 6 (overflow).
  int16_t toI2() const;
  int32_t toI4() const {
    if (const auto* p = std::get_if<int32_t>(&v_)) return *p;
    return coerceI4();
  }
  uint8_t toUI1() const;
  float toR4() const;
  double toR8() const;
  bool toBool() const;          // any non-zero number is true
  int16_t toBoolI2() const { return toBool() ? -1 : 0; }
  std::string toString() const; // UTF-8; numbers as the automation layer prints them
  ObjectRef toObject() const;   // empty and "nothing" give null; others: type mismatch
  std::vector<uint8_t> toBytes() const;
  std::vector<std::string> toStringArray() const;
  const VariantArray* array() const;
  VariantArray* array();

  // Direct access for code that knows the type.
  template <class T> const T* get() const { return std::get_if<T>(&v_); }
  // A 32-bit integer set in place when the value holds one (an event's
  // argument list kept from one raise to the next).
  void setI4(int32_t v) {
    if (auto* p = std::get_if<int32_t>(&v_)) *p = v;
    else v_.template emplace<int32_t>(v);
  }

  bool operator==(const Variant& o) const;  // same type and value (objects by identity)

 private:
  int32_t coerceI4() const;
  struct Bool {
    bool b;
    bool operator==(const Bool&) const = default;
  };
  std::variant<std::monostate, NullValue, int16_t, int32_t, float, double, DateValue,
               std::string, ObjectRef, ErrorValue, Bool, uint8_t,
               std::shared_ptr<VariantArray>, std::vector<uint8_t>>
      v_;
};

// Debug text of a value: type and value, for test messages.
std::string describe(const Variant& v);

}  // namespace automation
