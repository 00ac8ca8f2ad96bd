// The text that a tool panel hands to the 3D control when one of its items is
// dragged onto the view: a kind word, "|" and a value. The palette panel and
// the catalogue panels write it; the drop handler reads it back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kevor::DragPayload {

inline constexpr const char* kColor = "COLOR";
inline constexpr const char* kTransparency = "TRANSPARENCY";
inline constexpr const char* kTexture = "TEXTURE";
inline constexpr const char* kObject = "OBJECT";

// Payloads as the panels write them. An OLE colour is written as an unsigned
// decimal number; paths are carried whether or not the file exists.
std::string Color(uint32_t oleColour);
std::string Transparency(int32_t step);  // 1 to 10
std::string Texture(std::string_view path);
std::string Object(std::string_view path);

// The panels a drop accepts, recognised by the dragged control's name.
enum class Source { Other, ListPanel, TomTextur, TomObject };
Source SourceOf(std::string_view controlName);

// A tag split at "|": the first piece upper-cased and the second piece.
// Empty for a tag without "|", which the drop ignores.
struct Parts {
  std::string kind;
  std::string value;
};
std::optional<Parts> Split(std::string_view tag);

// The value of a palette payload: the leading number, rounded half to even to
// a 32-bit integer; empty when it does not fit, and the drop is skipped.
std::optional<int32_t> NumberValue(std::string_view value);
// The value of a catalogue payload: the path without surrounding blanks.
std::string PathValue(std::string_view value);

}  // namespace kevor::DragPayload
