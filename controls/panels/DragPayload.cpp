/*
 * Builds and reads the drag payloads "KIND|value". The writers join a kind constant, "|" and the
 * value. Split cuts a tag at its first bar, upper-cases the kind and keeps the value up to any
 * next bar. NumberValue and PathValue then turn that value into a number or a trimmed path.
 */
#include "controls/panels/DragPayload.h"

#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/text/Val.h"

namespace kevor::DragPayload {
namespace {

// The value is not escaped, so a value holding "|" is cut at that bar when read back.
std::string Make(const char* kind, std::string_view value) { return std::string(kind) + "|" + std::string(value); }

}  // namespace

std::string Color(uint32_t oleColour) { return Make(kColor, std::to_string(oleColour)); }
std::string Transparency(int32_t step) { return Make(kTransparency, std::to_string(step)); }
std::string Texture(std::string_view path) { return Make(kTexture, path); }
std::string Object(std::string_view path) { return Make(kObject, path); }

Source SourceOf(std::string_view controlName) {
  // Names compare case-insensitively: "ListPanel" gives Source::ListPanel.
  std::string name = text::UCase(controlName);
  if (name == "LISTPANEL") return Source::ListPanel;
  if (name == "TOMTEXTUR") return Source::TomTextur;
  if (name == "TOMOBJECT") return Source::TomObject;
  return Source::Other;
}

std::optional<Parts> Split(std::string_view tag) {
  size_t bar = tag.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  std::string_view rest = tag.substr(bar + 1);
  // For "texture|a.bmp|x", kind is "TEXTURE" and value is "a.bmp"; for "color|", value is empty.
  return Parts{text::UCase(tag.substr(0, bar)), std::string(rest.substr(0, rest.find('|')))};
}

std::optional<int32_t> NumberValue(std::string_view value) {
  auto v = text::Val(value);
  // Text that Val cannot read, or a number outside the 32-bit range, gives no value.
  return v ? text::CheckedToI4(*v) : std::nullopt;
}

std::string PathValue(std::string_view value) { return text::Trim(value); }

}  // namespace kevor::DragPayload
