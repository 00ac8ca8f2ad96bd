/*
 * Implements the conversions and comparisons of Variant. Each toX reads its own alternative
 * directly when it holds one; otherwise it goes through toR8, which turns every numeric type, Bool
 * and numeric text into a double, and then checks the range with the text helpers. A value with no
 * numeric meaning raises type mismatch (13), and one out of range raises overflow (6), both as
 * automation::Error. Arrays are held by shared pointer and copied before a write through the
 * non-const array(), so copies of a Variant stay independent.
 */
#include "platform/automation/Variant.h"

#include <cmath>

#include "platform/automation/Dispatch.h"
#include "platform/automation/Error.h"
#include "platform/text/Numbers.h"

namespace automation {
namespace {

// Both are noreturn, which lets the switch defaults below end without a return value.
[[noreturn]] void Mismatch() { throw Error(kErrTypeMismatch); }
[[noreturn]] void Overflow() { throw Error(kErrOverflow); }

}  // namespace

// Each string becomes a String element, and lowerBound is stored with the array.
Variant Variant::stringArray(const std::vector<std::string>& items, int32_t lowerBound) {
  VariantArray a;
  a.lowerBound = lowerBound;
  a.items.reserve(items.size());
  for (const auto& s : items) a.items.emplace_back(s);
  return Variant(std::move(a));
}

// The cases follow the order of the alternatives in v_, and any index past 12 reads as ByteArray,
// so reordering the alternatives needs the same change here.
VarType Variant::type() const {
  switch (v_.index()) {
    case 0: return VarType::Empty;
    case 1: return VarType::Null;
    case 2: return VarType::I2;
    case 3: return VarType::I4;
    case 4: return VarType::R4;
    case 5: return VarType::R8;
    case 6: return VarType::Date;
    case 7: return VarType::String;
    case 8: return VarType::Object;
    case 9: return VarType::Error;
    case 10: return VarType::Bool;
    case 11: return VarType::UI1;
    case 12: return VarType::Array;
    default: return VarType::ByteArray;
  }
}

// The missing-argument marker is an Error value whose code is kParamNotFound; any other error
// value is not missing.
bool Variant::isMissing() const {
  auto e = std::get_if<ErrorValue>(&v_);
  return e && e->scode == kParamNotFound;
}

// Date and Bool count as numeric, which lets PropertyBag compare them with numbers by value.
bool Variant::isNumeric() const {
  switch (type()) {
    case VarType::I2: case VarType::I4: case VarType::R4: case VarType::R8:
    case VarType::Bool: case VarType::UI1: case VarType::Date:
      return true;
    default:
      return false;
  }
}

bool Variant::isArray() const { return type() == VarType::Array || type() == VarType::ByteArray; }

double Variant::toR8() const {
  switch (type()) {
    case VarType::Empty: return 0;
    case VarType::I2: return *std::get_if<int16_t>(&v_);
    case VarType::I4: return *std::get_if<int32_t>(&v_);
    case VarType::R4: return *std::get_if<float>(&v_);
    case VarType::R8: return *std::get_if<double>(&v_);
    case VarType::Date: return std::get_if<DateValue>(&v_)->oleDate;
    // True converts to -1 and False to 0.
    case VarType::Bool: return std::get_if<Bool>(&v_)->b ? -1 : 0;
    case VarType::UI1: return *std::get_if<uint8_t>(&v_);
    case VarType::String: {
      const auto& s = *std::get_if<std::string>(&v_);
      auto low = foldName(s);
      // Text "True" or "false" in any case converts like a Bool. Other text must parse as a
      // number, so "12.5" gives 12.5 and "abc" raises a type mismatch.
      if (low == "true") return -1;
      if (low == "false") return 0;
      auto v = text::ParseNumberText(s);
      if (!v) Mismatch();
      return *v;
    }
    // Null, Object, Error and array values have no numeric value.
    default: Mismatch();
  }
}

float Variant::toR4() const {
  double d = toR8();
  // Only a finite value beyond the largest float overflows; infinities and NaN pass straight to
  // the cast.
  if (std::isfinite(d) && std::fabs(d) > 3.402823466e38) Overflow();
  return static_cast<float>(d);
}

// Works through toR8, so text such as "7" and True also convert. CheckedToI4 decides rounding and
// range, and an empty result is reported as overflow.
int32_t Variant::coerceI4() const {
  auto v = text::CheckedToI4(toR8());
  if (!v) Overflow();
  return *v;
}

int16_t Variant::toI2() const {
  // An I2 is returned as is. Anything else goes through a double, so I4 40000 overflows.
  if (auto p = std::get_if<int16_t>(&v_)) return *p;
  auto v = text::CheckedToI2(toR8());
  if (!v) Overflow();
  return *v;
}

uint8_t Variant::toUI1() const {
  if (auto p = std::get_if<uint8_t>(&v_)) return *p;
  auto v = text::CheckedToUI1(toR8());
  if (!v) Overflow();
  return *v;
}

bool Variant::toBool() const {
  // Any nonzero number is True, so 0.5 gives True. NaN has no truth value and raises a type
  // mismatch.
  if (auto p = std::get_if<Bool>(&v_)) return p->b;
  double d = toR8();
  if (std::isnan(d)) Mismatch();
  return d != 0;
}

std::string Variant::toString() const {
  switch (type()) {
    case VarType::Empty: return {};
    case VarType::String: return *std::get_if<std::string>(&v_);
    case VarType::I2: return std::to_string(*std::get_if<int16_t>(&v_));
    case VarType::I4: return std::to_string(*std::get_if<int32_t>(&v_));
    case VarType::UI1: return std::to_string(*std::get_if<uint8_t>(&v_));
    case VarType::R4: return text::NumberText(*std::get_if<float>(&v_), true);
    case VarType::R8: return text::NumberText(*std::get_if<double>(&v_));
    case VarType::Date: return text::NumberText(std::get_if<DateValue>(&v_)->oleDate);
    case VarType::Bool: return std::get_if<Bool>(&v_)->b ? "True" : "False";
    // An error value shows its code, e.g. "Error 5".
    case VarType::Error: return "Error " + std::to_string(std::get_if<ErrorValue>(&v_)->scode);
    case VarType::ByteArray: {
      const auto& b = *std::get_if<std::vector<uint8_t>>(&v_);
      // The bytes are copied as characters with no decoding.
      return std::string(b.begin(), b.end());
    }
    // Null, Object and Array values have no text form.
    default: Mismatch();
  }
}

ObjectRef Variant::toObject() const {
  // Empty converts to a null reference, the same as Nothing.
  if (isEmpty()) return nullptr;
  if (auto p = std::get_if<ObjectRef>(&v_)) return *p;
  Mismatch();
}

std::vector<uint8_t> Variant::toBytes() const {
  if (auto p = std::get_if<std::vector<uint8_t>>(&v_)) return *p;
  // Text converts to its bytes exactly as stored.
  if (auto p = std::get_if<std::string>(&v_)) return std::vector<uint8_t>(p->begin(), p->end());
  if (isEmpty()) return {};
  Mismatch();
}

// Each element is converted with toString, so an element with no text form raises a type mismatch.
// So does any non-array value other than Empty.
std::vector<std::string> Variant::toStringArray() const {
  if (isEmpty()) return {};
  const VariantArray* a = array();
  if (!a) Mismatch();
  std::vector<std::string> out;
  out.reserve(a->items.size());
  for (const auto& v : a->items) out.push_back(v.toString());
  return out;
}

const VariantArray* Variant::array() const {
  auto p = std::get_if<std::shared_ptr<VariantArray>>(&v_);
  return p ? p->get() : nullptr;
}

// A non-array value or a null pointer gives nullptr. An array shared with another Variant is
// copied before a writable pointer is handed out, so writes through it never show in the other
// copy.
VariantArray* Variant::array() {
  auto p = std::get_if<std::shared_ptr<VariantArray>>(&v_);
  if (!p || !*p) return nullptr;
  // Arrays are values: copy on write when shared.
  if (p->use_count() > 1) *p = std::make_shared<VariantArray>(**p);
  return p->get();
}

bool Variant::operator==(const Variant& o) const {
  // Different alternatives never compare equal, so I2 1 and I4 1 differ here.
  if (v_.index() != o.v_.index()) return false;
  if (auto a = std::get_if<std::shared_ptr<VariantArray>>(&v_)) {
    auto b = std::get_if<std::shared_ptr<VariantArray>>(&o.v_);
    // Arrays compare by lower bound and elements, not by pointer. Two null arrays are equal; a
    // null and a non-null array are not.
    if (!*a || !*b) return !*a && !*b;
    if ((*a)->lowerBound != (*b)->lowerBound) return false;
    return (*a)->items == (*b)->items;
  }
  return v_ == o.v_;
}

// Gives text for messages: Empty, Null, Nothing, Object(class name), Missing, Array(count), or
// quoted text. Any other type shows its type number, a colon and its value text.
std::string describe(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Object: return v.toObject() ? "Object(" + v.toObject()->typeInfo().className() + ")" : "Nothing";
    case VarType::Error: return v.isMissing() ? "Missing" : v.toString();
    case VarType::Array: return "Array(" + std::to_string(v.array()->items.size()) + ")";
    case VarType::String: return "\"" + v.toString() + "\"";
    default: return std::to_string(static_cast<int>(v.type())) + ":" + v.toString();
  }
}

}  // namespace automation
