// Heads and bodies come from the engine and from any server: every byte
// string must read without harm, a head read back from its own text must be
// the same head, and a chunked body must read the same however its bytes
// are split.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/webengine/HttpHead.h"

using namespace webengine::http;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t split = data[0];
  const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

  const size_t end = HeadEnd(in);
  if (end != std::string_view::npos && end > in.size()) std::abort();
  const auto head = Head::Parse(end == std::string_view::npos ? in : in.substr(0, end));
  if (head) {
    const std::string text = head->Text();
    if (HeadEnd(text) != text.size()) std::abort();
    const auto again = Head::Parse(text);
    if (!again || again->first != head->first || again->fields != head->fields) std::abort();
    (void)ParseRequestLine(head->first);
    const int status = ParseStatus(head->first);
    if (status >= 0 && (status < 100 || status > 999)) std::abort();
    const auto framing = ResponseFraming(*head, status, false);
    if (framing && framing->length < 0) std::abort();
  }

  // The bytes behind the head (or all of them) as a chunked body, in one
  // piece and in two.
  const std::string_view body = end == std::string_view::npos ? in : in.substr(end);
  ChunkedReader whole, parts;
  std::string a, b;
  const int64_t n = whole.Feed(body, &a);
  if (n > static_cast<int64_t>(body.size()) || n < -1) std::abort();
  const size_t cut = body.empty() ? 0 : split % body.size();
  int64_t m = parts.Feed(body.substr(0, cut), &b);
  if (m >= 0 && !parts.done()) {
    const int64_t more = parts.Feed(body.substr(cut), &b);
    m = more < 0 ? -1 : m + more;
  }
  if ((n < 0) != (m < 0)) std::abort();
  if (n >= 0 && (n != m || a != b || whole.done() != parts.done())) std::abort();

  // The content through the codings a head names, or gzip: never more than a
  // buffer past the limit.
  auto counter = DecodedCounter::For(head ? head->List("Content-Encoding") : std::vector<std::string>{"gzip"});
  if (counter) {
    const int64_t limit = split * 1024;
    (void)counter->Feed(n >= 0 ? std::string_view(a) : body, limit);
    if (counter->decoded() > limit + 64 * 1024) std::abort();
  }
  return 0;
}
