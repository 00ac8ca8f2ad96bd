/*
 * Parses and rebuilds HTTP/1 message heads and reads the framing and codings of bodies.
 * Head::Parse splits text into a first line and name/value pairs, which Get, Has, List, Drop and
 * Set query or edit by name without regard to case, and Text writes back with CR LF ends.
 * ResponseFraming chooses a Framing from the status and the fields. ChunkedReader is a
 * byte-by-byte state machine whose state survives between Feed calls, so a body may arrive split
 * anywhere. DecodedCounter chains one zlib inflater per coding, each layer's output feeding the
 * next, and counts the bytes that leave the last.
 */
#include "platform/webengine/HttpHead.h"

#include <zlib.h>

#include <algorithm>

#include "platform/text/Strings.h"

namespace webengine::http {

namespace {

// Letters, digits and the listed marks are token characters; a space, a tab, ':' and anything else
// are not.
bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsTokenChar); }

// Past the empty lines a head may start with.
size_t SkipEmptyLines(std::string_view s) {
  // Returns the offset of the first byte that starts no empty line: "\r\n\nGET" gives 3, while a
  // lone "\r" stops the scan.
  size_t at = 0;
  for (;;) {
    if (at < s.size() && s[at] == '\n') {
      ++at;
    } else if (at + 1 < s.size() && s[at] == '\r' && s[at + 1] == '\n') {
      at += 2;
    } else {
      return at;
    }
  }
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Looks at each LF after the leading empty lines: the head ends where an LF is followed by an LF
// or by CR LF. For "GET / HTTP/1.1\r\n\r\n" the LF at 15 is followed by CR LF, so 18 is returned.
size_t HeadEnd(std::string_view s) {
  for (size_t at = s.find('\n', SkipEmptyLines(s)); at != std::string_view::npos; at = s.find('\n', at + 1)) {
    if (at + 1 < s.size() && s[at + 1] == '\n') return at + 2;
    if (at + 2 < s.size() && s[at + 1] == '\r' && s[at + 2] == '\n') return at + 3;
  }
  return std::string_view::npos;
}

std::optional<Head> Head::Parse(std::string_view text) {
  // A NUL anywhere in the text refuses the head.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  text.remove_prefix(SkipEmptyLines(text));
  Head h;
  bool first = true;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // A last line without an LF takes the rest of the text, so a head lacking its blank line still
    // parses.
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A CR still inside the line after the trailing one was dropped is a lone CR.
    if (line.find('\r') != std::string_view::npos) return std::nullopt;
    if (first) {
      if (line.empty()) return std::nullopt;
      h.first = line;
      first = false;
      continue;
    }
    // The blank line ends the head; whatever follows it is not read.
    if (line.empty()) break;
    if (line.front() == ' ' || line.front() == '\t') {
      // A folded line continues the field before it.
      if (h.fields.empty()) return std::nullopt;
      const std::string_view more = TrimBlanks(line);
      std::string& value = h.fields.back().second;
      // The trimmed continuation is joined with one space: "X: a" followed by "  b" gives "a b"; a
      // blank continuation adds nothing.
      if (!more.empty()) value += (value.empty() ? "" : " ") + std::string(more);
      continue;
    }
    const size_t colon = line.find(':');
    // The name must be a non-empty token right up to the colon, so "Name : v" is refused because
    // of its space.
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return std::nullopt;
    h.fields.emplace_back(line.substr(0, colon), TrimBlanks(line.substr(colon + 1)));
  }
  // Text holding only empty lines has no first line.
  if (first) return std::nullopt;
  return h;
}

// A field present with an empty value also yields "", so only Has tells it apart from an absent
// one.
std::string Head::Get(std::string_view name) const {
  for (const auto& [n, v] : fields)
    if (text::EqualsAsciiNoCase(n, name)) return v;
  return {};
}

bool Head::Has(std::string_view name) const {
  return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return text::EqualsAsciiNoCase(f.first, name); });
}

// Every field of that name is split at its commas and empty items are dropped: "gzip, chunked" and
// "x" give {"gzip", "chunked", "x"}.
std::vector<std::string> Head::List(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : fields) {
    if (!text::EqualsAsciiNoCase(n, name)) continue;
    std::string_view rest = v;
    for (;;) {
      const size_t comma = rest.find(',');
      const std::string_view item = TrimBlanks(rest.substr(0, comma));
      if (!item.empty()) out.emplace_back(item);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return out;
}

void Head::Drop(std::initializer_list<std::string_view> names) {
  std::erase_if(fields, [&](const auto& f) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view d) { return text::EqualsAsciiNoCase(f.first, d); });
  });
}

// All fields of that name are replaced by one field at the end of the list.
void Head::Set(std::string_view name, std::string value) {
  Drop({name});
  fields.emplace_back(std::string(name), std::move(value));
}

std::string Head::Text() const {
  std::string out = first + "\r\n";
  for (const auto& [n, v] : fields) out += n + ": " + v + "\r\n";
  return out + "\r\n";
}

// The line must hold exactly two spaces: for "GET / HTTP/1.1" a is 3 and b is 5, giving method
// "GET", target "/" and version "HTTP/1.1".
std::optional<RequestLine> ParseRequestLine(std::string_view line) {
  const size_t a = line.find(' ');
  // When a is npos, searching from npos also gives npos, which the test below refuses.
  const size_t b = line.find(' ', a == std::string_view::npos ? a : a + 1);
  if (a == std::string_view::npos || b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos)
    return std::nullopt;
  RequestLine r{std::string(line.substr(0, a)), std::string(line.substr(a + 1, b - a - 1)),
                std::string(line.substr(b + 1))};
  if (!IsToken(r.method) || r.target.empty() || !text::StartsWithAsciiNoCase(r.version, "HTTP/1.")) return std::nullopt;
  return r;
}

// Unlike the request line, "HTTP/1." must match in case; the digit after it may be any character,
// and the code must not start with 0 and must be followed by the end or a space. "HTTP/1.1 200 OK"
// gives 200.
int ParseStatus(std::string_view line) {
  if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || line[8] != ' ' || !AllDigits(line.substr(9, 3)) ||
      line[9] == '0' || (line.size() > 12 && line[12] != ' '))
    return -1;
  return (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
}

std::optional<Framing> ResponseFraming(const Head& head, int status, bool headRequest) {
  // These responses carry no body, whatever their fields say.
  if (headRequest || (status >= 100 && status < 200) || status == 204 || status == 304) return Framing{};
  const std::vector<std::string> codings = head.List("Transfer-Encoding");
  // Transfer-Encoding wins over Content-Length: chunked only when it is the last coding, otherwise
  // the body runs until the close.
  if (!codings.empty())
    return Framing{text::EqualsAsciiNoCase(codings.back(), "chunked") ? Framing::Chunked : Framing::UntilClose, 0};
  const std::vector<std::string> lengths = head.List("Content-Length");
  if (lengths.empty()) return Framing{Framing::UntilClose, 0};
  // All lengths must be the same digit string of at most 18 digits, so stoll cannot overflow: "5,
  // 5" gives 5, "5, 6" refuses.
  for (const std::string& l : lengths)
    if (l != lengths.front() || !AllDigits(l) || l.size() > 18) return std::nullopt;
  return Framing{Framing::Length, std::stoll(lengths.front())};
}

// Stops at the body's end so the bytes after it are left for the caller; state carries over
// between calls.
int64_t ChunkedReader::Feed(std::string_view in, std::string* content) {
  size_t at = 0;
  while (at < in.size() && state_ != State::Done) {
    const char c = in[at];
    switch (state_) {
      case State::Size: {
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit >= 0) {
          // At most 15 hex digits keep left_ below 2^60, so the shift and add cannot overflow.
          if (++digits_ > 15) return -1;
          left_ = left_ * 16 + static_cast<uint64_t>(digit);
          ++at;
          break;
        }
        // A size line must start with a digit.
        if (digits_ == 0) return -1;
        if (c == ';' || c == ' ' || c == '\t') {
          state_ = State::Extension;
        } else if (c == '\r') {
          state_ = State::SizeLf;
        } else if (c == '\n') {
          // A zero size starts the trailer; any other size starts its data.
          state_ = left_ ? State::Data : State::Trailer;
        } else {
          return -1;
        }
        ++at;
        break;
      }
      case State::Extension:
        // An extension is skipped up to its LF, whatever it holds.
        if (c == '\n') state_ = left_ ? State::Data : State::Trailer;
        ++at;
        break;
      case State::SizeLf:
        if (c != '\n') return -1;
        state_ = left_ ? State::Data : State::Trailer;
        ++at;
        break;
      case State::Data: {
        // Takes as much of the chunk as this input holds; a null content only skips it.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left_, in.size() - at));
        if (content) content->append(in.substr(at, n));
        at += n;
        left_ -= n;
        if (!left_) state_ = State::DataCr;
        break;
      }
      case State::DataCr:
      case State::DataLf:
        // Data must be followed by CR LF or a bare LF; a CR is accepted only as the first of the
        // two.
        if (c == '\r' && state_ == State::DataCr) {
          state_ = State::DataLf;
        } else if (c == '\n') {
          state_ = State::Size;
          digits_ = 0;
        } else {
          return -1;
        }
        ++at;
        break;
      case State::Trailer:
        // An empty line ends the body; any other trailer line is skipped through its LF.
        state_ = c == '\n' ? State::Done : c == '\r' ? State::TrailerLf : State::TrailerLine;
        ++at;
        break;
      case State::TrailerLf:
        if (c != '\n') return -1;
        state_ = State::Done;
        ++at;
        break;
      case State::TrailerLine:
        if (c == '\n') state_ = State::Trailer;
        ++at;
        break;
      case State::Done:
        break;
    }
  }
  // For "5\r\nhello\r\n0\r\n\r\nX" this returns 15, leaving "X" outside the body.
  return static_cast<int64_t>(at);
}

// started records inflateInit2's success, so the destructor ends only a stream that was set up;
// out is the layer's 64 KiB scratch buffer.
struct DecodedCounter::Layer {
  bool gzip = false;
  bool started = false;
  bool ended = false;
  std::string early;  // the first bytes of a deflate stream, until its form is known
  z_stream z{};
  std::vector<unsigned char> out = std::vector<unsigned char>(64 * 1024);
  ~Layer() {
    if (started) inflateEnd(&z);
  }
};

// Codings are listed in the order they were applied, so they are walked backwards; identity adds
// no layer, and an empty list gives a counter that counts bytes as they come.
std::unique_ptr<DecodedCounter> DecodedCounter::For(const std::vector<std::string>& codings) {
  std::unique_ptr<DecodedCounter> c(new DecodedCounter);
  // Undone from the last coding applied to the first.
  for (auto it = codings.rbegin(); it != codings.rend(); ++it) {
    if (text::EqualsAsciiNoCase(*it, "identity")) continue;
    auto layer = std::make_unique<Layer>();
    if (text::EqualsAsciiNoCase(*it, "gzip") || text::EqualsAsciiNoCase(*it, "x-gzip"))
      layer->gzip = true;
    else if (!text::EqualsAsciiNoCase(*it, "deflate"))
      return nullptr;
    c->layers_.push_back(std::move(layer));
  }
  // Each layer holds a buffer; more than a few layers is no real response.
  if (c->layers_.size() > 4) return nullptr;
  return c;
}

DecodedCounter::~DecodedCounter() = default;

bool DecodedCounter::Feed(std::string_view in, int64_t limit) { return Push(0, in, limit); }

// The output of layer index is pushed into layer index+1; past the last layer the bytes are only
// counted.
bool DecodedCounter::Push(size_t index, std::string_view in, int64_t limit) {
  if (index == layers_.size()) {
    decoded_ += static_cast<int64_t>(in.size());
    return true;
  }
  Layer& l = *layers_[index];
  if (l.ended || in.empty()) return true;  // what follows a stream's end is not decoded
  std::string early;
  if (!l.started) {
    // 16 added to the window bits makes zlib expect a gzip wrapper.
    int bits = 16 + MAX_WBITS;
    if (!l.gzip) {
      // "deflate" comes as a zlib stream or, from some servers, bare.
      l.early.append(in);
      // Input is held in early until two bytes are known.
      if (l.early.size() < 2) return true;
      const auto b0 = static_cast<unsigned char>(l.early[0]), b1 = static_cast<unsigned char>(l.early[1]);
      // A zlib header has method 8 in the low nibble and forms a 16-bit value divisible by 31:
      // 0x78 0x9C gives 30876 = 31 * 996, so the stream is read as zlib; otherwise negative bits
      // read it as bare deflate.
      bits = (b0 & 0x0f) == 8 && (b0 * 256 + b1) % 31 == 0 ? MAX_WBITS : -MAX_WBITS;
      // The held bytes are moved to the local copy and fed at once, leaving l.early empty.
      early.swap(l.early);
      in = early;
    }
    if (inflateInit2(&l.z, bits) != Z_OK) return false;
    l.started = true;
  }
  l.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  l.z.avail_in = static_cast<uInt>(in.size());
  for (;;) {
    l.z.next_out = l.out.data();
    l.z.avail_out = static_cast<uInt>(l.out.size());
    const int r = inflate(&l.z, Z_NO_FLUSH);
    const size_t n = l.out.size() - l.z.avail_out;
    // Z_BUF_ERROR only means no progress was possible; it is not damage.
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) return false;
    if (n && !Push(index + 1, {reinterpret_cast<const char*>(l.out.data()), n}, limit)) return false;
    // Stops early once over the limit; the caller reads decoded().
    if (decoded_ > limit) return true;
    if (r == Z_STREAM_END) {
      l.ended = true;
      return true;
    }
    // All input used with output room left means more input is needed; a full output buffer goes
    // round again.
    if (l.z.avail_in == 0 && l.z.avail_out != 0) return true;
    if (r == Z_BUF_ERROR && n == 0) return true;
  }
}

}  // namespace webengine::http
