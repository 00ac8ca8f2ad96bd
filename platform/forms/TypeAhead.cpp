#include "platform/forms/TypeAhead.h"

#include <algorithm>

#include "platform/text/Strings.h"
#include "platform/text/Ansi.h"
#include "platform/win/Clock.h"

namespace forms {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text::UCase(text).starts_with(prefix);
}

// The prefix is one letter typed again and again.
bool OneLetterRepeated(const std::string& prefix, const std::string& letter) {
  if (prefix.size() % letter.size()) return false;
  for (size_t at = 0; at < prefix.size(); at += letter.size())
    if (prefix.compare(at, letter.size(), letter) != 0) return false;
  return true;
}

}  // namespace

int TypeAhead::Find(char32_t ch, int current, int count, const std::function<std::string(int)>& text) {
  if (ch < 0x20 || ch == 0x7F) return -1;
  const uint32_t now = win::GetTickCount();
  if (now - last_ > kTypeAheadMs || prefix_.size() > 256) prefix_.clear();
  last_ = now;
  std::string letter;
  text::AppendUtf8(letter, ch);
  letter = text::UCase(letter);
  prefix_ += letter;
  // A repeated letter steps to the next entry with it; a longer prefix may
  // still match the selected entry.
  const bool repeated = OneLetterRepeated(prefix_, letter);
  const std::string& wanted = repeated ? letter : prefix_;
  const int from = repeated ? current + 1 : std::max(current, 0);
  for (int k = 0; k < count; ++k) {
    const int i = (from + k) % count;
    if (StartsWith(text(i), wanted)) return i;
  }
  return -1;
}

}  // namespace forms
