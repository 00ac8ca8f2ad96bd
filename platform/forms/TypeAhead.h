// Lists find an entry by its first letters as a person types them: the
// characters typed within kTypeAheadMs of each other form a prefix, and the
// first entry from the selected one on that starts with it (case ignored,
// umlauts too)
// is chosen; the same letter typed again walks through the entries that
// start with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace forms {

inline constexpr uint32_t kTypeAheadMs = 1000;

class TypeAhead {
 public:
  // The entry to choose for a typed character, or -1 (no entry matches,
  // or the character is a control character). `text(i)` reads entry i of
  // `count`; `current` is the selected entry (-1 for none).
  int Find(char32_t ch, int current, int count, const std::function<std::string(int)>& text);
  void Reset() { prefix_.clear(); }

 private:
  std::string prefix_;
  uint32_t last_ = 0;
};

}  // namespace forms
