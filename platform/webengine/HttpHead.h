// HTTP/1.1 message heads and body framing as the engine's proxy reads them
// from the engine and from servers: line ends of CR LF or a bare LF, folded
// header lines joined to the line before, as browsers read them; a NUL, a
// lone CR or a malformed field line refuses the whole head. Bodies are framed
// by length, by chunks or by the end of the connection, and their content
// codings (gzip, deflate, nested) inflated to count what the engine decodes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webengine::http {

// Without blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view s);

// Where the head at the start of `s` ends (just past its blank line), or
// npos while it is incomplete. Empty lines before the first line belong to it.
size_t HeadEnd(std::string_view s);

struct Head {
  std::string first;  // the request or status line
  std::vector<std::pair<std::string, std::string>> fields;

  // Null for a malformed head.
  static std::optional<Head> Parse(std::string_view text);
  // The first value of the field (names compare without case), "" if absent.
  std::string Get(std::string_view name) const;
  bool Has(std::string_view name) const;
  // Every value of the field, comma-separated lists split, trimmed.
  std::vector<std::string> List(std::string_view name) const;
  void Drop(std::initializer_list<std::string_view> names);
  void Set(std::string_view name, std::string value);
  // As sent: CR LF line ends, one field a line.
  std::string Text() const;
};

struct RequestLine {
  std::string method, target, version;
};
std::optional<RequestLine> ParseRequestLine(std::string_view line);
// The status code (100 to 999) of "HTTP/1.x NNN reason", or -1.
int ParseStatus(std::string_view line);

// How a response's body is delimited.
struct Framing {
  enum Kind : uint8_t { None, Length, Chunked, UntilClose } kind = None;
  int64_t length = 0;
};
// Null when the head frames the body ambiguously (lengths that differ, a
// malformed length).
std::optional<Framing> ResponseFraming(const Head& head, int status, bool headRequest);

// Reads a chunked body from its wire bytes.
class ChunkedReader {
 public:
  // Takes bytes until the body's end: how many belong to the body (the rest
  // does not); its content goes to `content`. -1 for malformed framing.
  int64_t Feed(std::string_view in, std::string* content);
  bool done() const { return state_ == State::Done; }

 private:
  enum class State : uint8_t { Size, Extension, SizeLf, Data, DataCr, DataLf, Trailer, TrailerLine, TrailerLf, Done };
  State state_ = State::Size;
  uint64_t left_ = 0;
  int digits_ = 0;
};

// Counts the bytes the content codings of a response inflate to.
class DecodedCounter {
 public:
  // Null when a coding is not one the counter knows (what it cannot count
  // must not pass).
  static std::unique_ptr<DecodedCounter> For(const std::vector<std::string>& codings);
  ~DecodedCounter();
  DecodedCounter(const DecodedCounter&) = delete;
  DecodedCounter& operator=(const DecodedCounter&) = delete;
  // Inflates `in`, stopping once more than `limit` bytes came out in all:
  // false for damaged data.
  bool Feed(std::string_view in, int64_t limit);
  int64_t decoded() const { return decoded_; }

  struct Layer;

 private:
  DecodedCounter() = default;
  bool Push(size_t layer, std::string_view in, int64_t limit);
  std::vector<std::unique_ptr<Layer>> layers_;  // in the order they are undone
  int64_t decoded_ = 0;
};

}  // namespace webengine::http
