#include "platform/browser/Gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <litehtml/html.h>

#include "platform/text/Strings.h"

namespace browser {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Trim(std::string_view s) {
  std::string t(s);
  litehtml::trim(t);
  return t;
}

// Splits at `separators` outside parentheses and quotes; parts trimmed, empty ones left out.
std::vector<std::string> Split(std::string_view s, const char* separators) {
  std::vector<std::string> parts;
  litehtml::split_string(std::string(s), parts, separators, "", "(\"'");
  for (auto& p : parts) litehtml::trim(p);
  std::erase_if(parts, [](const std::string& p) { return p.empty(); });
  return parts;
}

constexpr const char* kBlanks = " \t\r\n\f";

// "45deg", "0.25turn", "1rad", "100grad", "0": radians.
std::optional<double> AngleOf(const std::string& s) {
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str()) return std::nullopt;
  const std::string unit = text::AsciiLower(end);
  if (unit == "deg") return v * kPi / 180;
  if (unit == "rad") return v;
  if (unit == "grad") return v * kPi / 200;
  if (unit == "turn") return v * 2 * kPi;
  if (unit.empty() && v == 0) return 0.0;
  return std::nullopt;
}

// "30%" or "12px" (or "0").
bool PositionOf(const std::string& s, LinearGradient::Stop& stop) {
  litehtml::css_length length;
  length.fromString(s);
  if (length.is_predefined() || !std::isfinite(length.val())) return false;
  if (length.units() == litehtml::css_units_percentage) {
    stop.at = length.val() / 100;
    stop.percent = true;
  } else if (length.units() == litehtml::css_units_px || (length.units() == litehtml::css_units_none && length.val() == 0)) {
    stop.at = length.val();
    stop.percent = false;
  } else {
    return false;
  }
  return true;
}

// What the page left to be worked out while it is shown: custom properties,
// calculations, attribute values.
bool Computed(std::string_view s) {
  const std::string lower = text::AsciiLower(s);
  return lower.find("var(") != std::string::npos || lower.find("calc(") != std::string::npos ||
         lower.find("attr(") != std::string::npos || lower.find("env(") != std::string::npos;
}

// Side keywords: the direction they point to (x, y), or nothing.
std::optional<std::pair<int, int>> SidesOf(const std::vector<std::string>& words) {
  int x = 0, y = 0;
  for (const auto& w : words) {
    if (w == "left" && !x) x = -1;
    else if (w == "right" && !x) x = 1;
    else if (w == "top" && !y) y = -1;
    else if (w == "bottom" && !y) y = 1;
    else return std::nullopt;
  }
  if (words.empty() || words.size() > 2) return std::nullopt;
  return std::pair{x, y};
}

void SetDirection(LinearGradient& g, int x, int y) {
  if (x && y) {
    g.cornerX = x;
    g.cornerY = y;
  } else {
    g.angle = x > 0 ? kPi / 2 : x < 0 ? 3 * kPi / 2 : y < 0 ? 0 : kPi;
  }
}

}  // namespace

std::optional<LinearGradient> ParseLinearGradient(std::string_view text, const ColorReader& color) {
  const size_t open = text.find('(');
  if (open == std::string_view::npos || text.back() != ')') return std::nullopt;
  const std::string name = text::AsciiLower(Trim(text.substr(0, open)));
  const bool legacy = name == "-webkit-linear-gradient" || name == "-moz-linear-gradient" || name == "-o-linear-gradient";
  if (name != "linear-gradient" && !legacy) return std::nullopt;
  auto args = Split(text.substr(open + 1, text.size() - open - 2), ",");
  if (args.empty()) return std::nullopt;
  LinearGradient g;
  std::vector<std::string> first = Split(text::AsciiLower(args.front()), kBlanks);
  bool direction = true;
  if (!legacy && !first.empty() && first[0] == "to") {
    const auto sides = SidesOf(std::vector<std::string>(first.begin() + 1, first.end()));
    if (!sides) return std::nullopt;
    SetDirection(g, sides->first, sides->second);
  } else if (const auto angle = first.size() == 1 ? AngleOf(first[0]) : std::nullopt) {
    // The prefixed forms count from the right, anticlockwise.
    g.angle = legacy ? kPi / 2 - *angle : *angle;
  } else if (const auto sides = legacy ? SidesOf(first) : std::nullopt) {
    SetDirection(g, -sides->first, -sides->second);  // the side it starts from
  } else if (first.size() == 1 && Computed(first[0])) {
    // A direction worked out as the page is shown: drawn downwards.
  } else {
    direction = false;
  }
  if (direction) args.erase(args.begin());
  for (const auto& arg : args) {
    const auto words = Split(arg, kBlanks);
    if (words.empty() || words.size() > 3) return std::nullopt;
    LinearGradient::Stop stop;
    const auto c = color(words[0]);
    if (!c) {
      // A lone position is a hint of where the middle colour lies: not drawn as such.
      if (words.size() == 1 && PositionOf(words[0], stop)) continue;
      // A stop worked out as the page is shown is left out; the others are drawn.
      if (Computed(arg)) continue;
      return std::nullopt;
    }
    stop.color = *c;
    if (words.size() == 1) {
      g.stops.push_back(stop);
      continue;
    }
    for (size_t i = 1; i < words.size(); ++i) {
      if (!PositionOf(words[i], stop)) {
        if (!Computed(words[i])) return std::nullopt;
        stop.at.reset();  // placed between its neighbours
      }
      g.stops.push_back(stop);
    }
  }
  if (g.stops.size() < 2) return std::nullopt;
  return g;
}

}  // namespace browser
