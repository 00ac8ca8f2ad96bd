/*
 * Rewrites a page's style into forms the layout engine reads, in two independent parts.
 * MarkGradients scans CSS once from left to right and copies strings, comments and url()
 * unchanged. It turns each gradient function into a url() of kGradientScheme followed by the hex
 * of the function's text, and turns hsl colours into rgb through RgbOfHsl; GradientOf turns such
 * an address back into the function text. PresentationalStyle turns an element's old attributes
 * into declarations. It reads each value through small parsers that give empty or nothing for a
 * value they do not accept, so that attribute adds no declaration.
 */
#include "platform/browser/PageStyle.h"

#include <litehtml/html.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "platform/text/Strings.h"

namespace browser {

namespace {

// The characters of a CSS function name; Plain also lets them through in attribute values.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The end (one past the closing quote) of the string that starts at `at`.
size_t StringEnd(std::string_view css, size_t at) {
  const char quote = css[at];
  // A backslash skips the character after it, so an escaped quote does not end the string, and an
  // unclosed string runs to the end.
  size_t i = at + 1;
  while (i < css.size() && css[i] != quote) i += css[i] == '\\' ? 2 : 1;
  // The min keeps the end within the text when a trailing backslash steps past it.
  return std::min(css.size(), i + 1);
}

// Two lower-case digits per byte, high half first: 'A' (0x41) gives "41". GradientOf accepts only
// this lower-case form.
std::string Hex(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : text) {
    out += kHex[static_cast<unsigned char>(c) >> 4];
    out += kHex[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

// A number with an optional unit ("120", "50%", "0.5turn"); false when it is none.
bool NumberOf(const std::string& s, double* value, std::string* unit) {
  // strtod reads the leading number, and whatever follows it, lower-cased, is the unit: "50%"
  // gives 50 and "%", "0.5TURN" gives 0.5 and "turn". No number, or an infinite or NaN value,
  // gives false.
  char* end = nullptr;
  *value = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || !std::isfinite(*value)) return false;
  *unit = text::AsciiLower(end);
  return true;
}

// A share from 0 to 1 as a colour byte, rounded to nearest: 0.5 gives 128, and a value outside the
// range is held at 0 or 255.
int Byte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

std::string RgbOfHsl(std::string_view function) {
  // The text must be a name, then '(', then arguments ending in ')'. Anything else, or a name
  // other than hsl or hsla, gives empty.
  const size_t open = function.find('(');
  if (open == std::string_view::npos || function.back() != ')') return {};
  const std::string name = text::AsciiLower(function.substr(0, open));
  if (name != "hsl" && name != "hsla") return {};
  // "h, s%, l%[, a]" or "h s% l% [/ a]".
  litehtml::string_vector args;
  // Blanks, commas and '/' all separate arguments, so the comma form and the space form with "/
  // alpha" both split into three or four pieces.
  litehtml::split_string(std::string(function.substr(open + 1, function.size() - open - 2)), args, ", \t\n\r/");
  if (args.size() != 3 && args.size() != 4) return {};
  double h = 0, s = 0, l = 0, a = 1;
  std::string unit;
  if (!NumberOf(args[0], &h, &unit)) return {};
  // Hue units become degrees: a turn is 360, a radian 180/π, a grad 0.9. No unit means degrees,
  // and any other unit refuses the colour.
  if (unit == "turn") h *= 360;
  else if (unit == "rad") h *= 180 / 3.14159265358979323846;
  else if (unit == "grad") h *= 0.9;
  else if (!unit.empty() && unit != "deg") return {};
  // Saturation and lightness must both carry '%'.
  if (!NumberOf(args[1], &s, &unit) || unit != "%" || !NumberOf(args[2], &l, &unit) || unit != "%") return {};
  if (args.size() == 4) {
    // Alpha may be a plain share or a percentage; "50%" becomes 0.5.
    if (!NumberOf(args[3], &a, &unit) || (!unit.empty() && unit != "%")) return {};
    if (unit == "%") a /= 100;
  }
  s = std::clamp(s / 100, 0.0, 1.0);
  l = std::clamp(l / 100, 0.0, 1.0);
  // The hue is wrapped into 0 to 360, negative ones too, then taken as a share of a turn: -120
  // gives fmod -120, plus 360 is 240, so 0.667.
  h = std::fmod(std::fmod(h, 360) + 360, 360) / 360;
  // q and p are the highest and lowest value a channel can take, and each channel moves between
  // them by its offset hue. For hsl(0, 100%, 50%), q = 1 and p = 0. Red samples t = 1/3 and gets
  // q; green samples t = 0 and gets p; blue samples -1/3, wrapped to 2/3, and gets p. The result
  // is rgb(255, 0, 0).
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  const auto channel = [&](double t) {
    t = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  const int r = Byte(channel(h + 1.0 / 3)), g = Byte(channel(h)), b = Byte(channel(h - 1.0 / 3));
  char out[64];
  // The alpha is written only when it was given, clamped to 0..1 and shown with up to three
  // significant digits.
  if (args.size() == 4)
    std::snprintf(out, sizeof out, "rgba(%d, %d, %d, %.3g)", r, g, b, std::clamp(a, 0.0, 1.0));
  else
    std::snprintf(out, sizeof out, "rgb(%d, %d, %d)", r, g, b);
  return out;
}

// `i` only moves forward. Each branch copies a whole token or one character, so the scan ends.
std::string MarkGradients(std::string_view cssView) {
  const std::string css(cssView);
  std::string out;
  out.reserve(css.size());
  size_t i = 0;
  while (i < css.size()) {
    const char c = css[i];
    // Quoted text is copied as it stands, so words inside it are never taken for functions.
    if (c == '"' || c == '\'') {
      const size_t end = StringEnd(css, i);
      out.append(css, i, end - i);
      i = end;
      continue;
    }
    if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
      const size_t close = css.find("*/", i + 2);
      const size_t end = close == std::string::npos ? css.size() : close + 2;
      out.append(css, i, end - i);
      i = end;
      continue;
    }
    if (!IsNameChar(c)) {
      out += c;
      ++i;
      continue;
    }
    size_t nameEnd = i;
    while (nameEnd < css.size() && IsNameChar(css[nameEnd])) ++nameEnd;
    // A name not directly followed by '(' is a plain word: "gradient (" with a blank is not
    // rewritten.
    if (nameEnd >= css.size() || css[nameEnd] != '(') {
      out.append(css, i, nameEnd - i);
      i = nameEnd;
      continue;
    }
    const std::string name = text::AsciiLower(std::string_view(css).substr(i, nameEnd - i));
    // close is the ')' matching the '(' at nameEnd, so nested brackets belong to the function.
    const size_t close = litehtml::find_close_bracket(css, nameEnd);
    if (close == std::string::npos) {  // an unclosed function runs to the end as it stands
      out.append(css, i, std::string::npos);
      break;
    }
    const std::string_view function = std::string_view(css).substr(i, close + 1 - i);
    // url() keeps its address untouched.
    if (name == "url") {
      out.append(function);
    } else if (name.ends_with("gradient")) {
      // Any name ending in "gradient" qualifies, so linear, radial and the repeating forms alike.
      // The arguments are marked first, which turns hsl colours inside them into rgb. The name is
      // then put back in front in its written case, and the whole text is written as hex inside
      // url(kGradientScheme...).
      out += "url(";
      out += kGradientScheme;
      // Its colours as the gradient's reader takes them.
      out += Hex(MarkGradients(css.substr(nameEnd, close + 1 - nameEnd)).insert(0, css, i, nameEnd - i));
      out += ')';
    } else if (const std::string rgb = name == "hsl" || name == "hsla" ? RgbOfHsl(function) : std::string();
               !rgb.empty()) {
      out += rgb;
    } else {
      // Another function: its name, and its arguments scanned like the rest.
      out.append(css, i, nameEnd + 1 - i);
      i = nameEnd + 1;
      continue;
    }
    i = close + 1;
  }
  return out;
}

std::string GradientOf(std::string_view address) {
  // Only addresses with the scheme prefix are decoded. The rest must be an even number of
  // lower-case hex digits, or the result is empty.
  if (!address.starts_with(kGradientScheme)) return {};
  const std::string_view hex = address.substr(kGradientScheme.size());
  if (hex.size() % 2 || hex.find_first_not_of("0123456789abcdef") != std::string_view::npos) return {};
  std::string text;
  // Valid only for the digits checked above: "41" gives 4 × 16 + 1 = 65.
  const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i < hex.size(); i += 2) text += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  return text;
}

// ------------------------------------------------------------ attributes

namespace {

// A whole number of pixels ("3", "3px"), within what a page may sensibly ask.
std::optional<int> PixelsOf(const char* value) {
  // Null means no attribute. After leading blanks the digits must start at once, with no '+', and
  // only "px" in any case may follow: " 3px" gives 3, while "3.5" and "3 px" give nothing. A
  // negative number, or one too large for an int, gives nothing. Any other value is held at 10000.
  if (!value) return std::nullopt;
  std::string_view v = value;
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  int n = 0;
  const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (error != std::errc() || n < 0) return std::nullopt;
  const std::string_view rest = v.substr(static_cast<size_t>(end - v.data()));
  if (!rest.empty() && !text::EqualsAsciiNoCase(rest, "px")) return std::nullopt;
  return std::min(n, 10000);
}

// A value as it may stand in a declaration: letters, digits, blanks, '#',
// ',', '-', '.', '%' only; empty when anything else is in it.
std::string Plain(const char* value) {
  // The value is trimmed, then refused whole if any character falls outside the set. So it cannot
  // carry ';', ':', quotes or brackets into the declaration it joins.
  const std::string v = value ? text::Trim(value) : std::string();
  for (char c : v)
    if (!IsNameChar(c) && c != ' ' && c != '#' && c != ',' && c != '.' && c != '%') return {};
  return v;
}

// Colours of old pages are often hex digits without their '#'.
std::string ColorValue(const char* value) {
  std::string v = Plain(value);
  // Three or six hex digits get a '#', so "ff0000" becomes "#ff0000"; colour names pass unchanged.
  // Values with a blank or a comma are refused.
  if ((v.size() == 6 || v.size() == 3) && v.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
    v.insert(0, "#");
  return v.find_first_of(" ,") == std::string::npos ? v : std::string();
}

// <font size>: 1 to 7, or relative to 3 ("+1", "-2").
std::string FontSizeOf(const char* value) {
  const std::string v = value ? text::Trim(value) : std::string();
  if (v.empty()) return {};
  const bool relative = v[0] == '+' || v[0] == '-';
  int n = 0;
  // from_chars does not read '+', so the '+' is stepped over; a '-' is read as part of the number.
  // Text after the digits is ignored.
  const auto [end, error] = std::from_chars(v.data() + (v[0] == '+' ? 1 : 0), v.data() + v.size(), n);
  if (error != std::errc()) return {};
  static constexpr int kPixels[] = {10, 13, 16, 18, 24, 32, 48};
  // Relative sizes count from 3, and every size is held to 1..7 before the lookup. "+1" gives 4,
  // which is 18px; "-5" gives 1, which is 10px; "9" gives 7, which is 48px.
  const int size = std::clamp(relative ? 3 + n : n, 1, 7);
  return std::to_string(kPixels[size - 1]) + "px";
}

bool In(std::string_view tag, std::initializer_list<std::string_view> tags) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace

// Each declaration is added as "property: value; ", and add drops empty values, so an attribute
// its parser refuses adds nothing.
std::string PresentationalStyle(std::string_view tag, const AttributeOf& own, const AttributeOf& table) {
  std::string style;
  const auto add = [&](std::string_view property, const std::string& value) {
    if (value.empty()) return;
    style.append(property).append(": ").append(value).append("; ");
  };
  const auto pixels = [](std::optional<int> n) { return n ? std::to_string(*n) + "px" : std::string(); };
  // align and valign are read through Plain and lower-cased, so "Center" matches, while unusual
  // values match no branch.
  const auto lower = [&](const char* name) { return text::AsciiLower(Plain(own(name))); };
  const std::string align = lower("align"), valign = lower("valign");
  const bool textAlign = align == "left" || align == "right" || align == "center" || align == "justify";
  if (In(tag, {"table", "td", "th", "tr", "tbody", "thead", "tfoot", "body"})) add("background-color", ColorValue(own("bgcolor")));
  if (tag == "table") {
    // border="" counts as 1, border="0" draws none.
    if (const char* border = own("border")) {
      // A width that PixelsOf cannot read counts as 0, unless the value is empty, which counts as
      // 1. So border="2" gives "2px outset", while border="0" or border="thick" gives no border.
      const int width = PixelsOf(border).value_or(*border ? 0 : 1);
      if (width > 0) add("border", std::to_string(width) + "px outset");
    }
    add("border-spacing", pixels(PixelsOf(own("cellspacing"))));
    if (align == "center") add("margin-left", "auto"), add("margin-right", "auto");
    if (align == "left" || align == "right") add("float", align);
  } else if (tag == "td" || tag == "th") {
    // A cell gets a 1px inset border whenever its table's border attribute gives a width above 0
    // by the same rule.
    if (const char* border = table("border"); border && PixelsOf(border).value_or(*border ? 0 : 1) > 0)
      add("border", "1px inset");
    add("padding", pixels(PixelsOf(table("cellpadding"))));
    // Presence alone counts; nowrap="" still applies.
    if (own("nowrap")) add("white-space", "nowrap");
    add("height", pixels(PixelsOf(own("height"))));
  } else if (tag == "body") {
    // A side's own attribute wins over the shared marginwidth or marginheight.
    const auto margin = [&](const char* a, const char* b) { return pixels(PixelsOf(own(a) ? own(a) : own(b))); };
    add("margin-left", margin("leftmargin", "marginwidth"));
    add("margin-right", margin("rightmargin", "marginwidth"));
    add("margin-top", margin("topmargin", "marginheight"));
    add("margin-bottom", margin("bottommargin", "marginheight"));
    add("color", ColorValue(own("text")));
  } else if (tag == "font") {
    add("font-family", Plain(own("face")));
    add("font-size", FontSizeOf(own("size")));
    add("color", ColorValue(own("color")));
  } else if (tag == "img" || tag == "object") {
    if (align == "left" || align == "right") add("float", align);
    if (In(align, {"top", "middle", "bottom"})) add("vertical-align", align);
    // hspace and vspace each set both margins of their axis.
    if (const auto h = PixelsOf(own("hspace"))) add("margin-left", pixels(h)), add("margin-right", pixels(h));
    if (const auto v = PixelsOf(own("vspace"))) add("margin-top", pixels(v)), add("margin-bottom", pixels(v));
  }
  // Table alignment was handled above as float or auto margins; these tags take align as text
  // alignment instead.
  if (textAlign && In(tag, {"td", "th", "tr", "tbody", "thead", "tfoot", "div", "p", "h1", "h2", "h3", "h4", "h5", "h6", "caption"}))
    add("text-align", align);
  if (In(valign, {"top", "middle", "bottom", "baseline"}) && In(tag, {"td", "th", "tr", "tbody", "thead", "tfoot"}))
    add("vertical-align", valign);
  return style;
}

}  // namespace browser
