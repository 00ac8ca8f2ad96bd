// Heads and bodies as the proxy reads them from servers and the engine.
#include "platform/webengine/HttpHead.h"

#include <gtest/gtest.h>

#include <string>

#include "Deflated.h"

namespace {

using namespace webengine::http;

// Every case is both cut by HeadEnd and parsed, so even the malformed heads have a findable end,
// and their rejection must come from Parse.
TEST(HttpHead, ReadsLineEndsAndFoldsAsBrowsersDo) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    std::string contentType;  // the value read, when ok
  };
  // "mixed" shows trailing blanks trimmed and a value with no space after the colon accepted;
  // "folded" shows a continuation line joined to the previous value, its line end and leading
  // blanks and tabs becoming one space.
  const Case cases[] = {
      {"CR LF", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", true, "text/html"},
      {"bare LF", "HTTP/1.1 200 OK\nContent-Type: text/html\n\n", true, "text/html"},
      {"mixed", "HTTP/1.1 200 OK\r\nX: 1\nContent-Type:text/html \r\n\n", true, "text/html"},
      {"folded", "HTTP/1.1 200 OK\r\nContent-Type: text/html;\r\n \t charset=utf-8\r\n\r\n", true,
       "text/html; charset=utf-8"},
      {"empty lines before", "\r\n\nHTTP/1.1 200 OK\nContent-Type: a\n\n", true, "a"},
      {"a NUL in a value", std::string("HTTP/1.1 200 OK\r\nContent-Type: te\0xt\r\n\r\n", 40), false, ""},
      {"a lone CR", "HTTP/1.1 200 OK\r\nContent-Type: a\rX-Other: b\r\n\r\n", false, ""},
      {"a fold with nothing before", "HTTP/1.1 200 OK\r\n folded: a\r\n\r\n", false, ""},
      {"a blank before the colon", "HTTP/1.1 200 OK\r\nContent-Type : a\r\n\r\n", false, ""},
      {"no colon", "HTTP/1.1 200 OK\r\nContent-Type\r\n\r\n", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // HeadEnd gives the offset just past the closing blank line, which in every case is the whole
    // text; the NUL case passes 40 explicitly (17 + 16 + 1 + 4 + 2) so the string keeps the NUL
    // and what follows it.
    EXPECT_EQ(HeadEnd(c.text), c.text.size());
    const auto head = Head::Parse(c.text);
    ASSERT_EQ(head.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(head->first, "HTTP/1.1 200 OK");
    EXPECT_EQ(head->Get("content-type"), c.contentType);
    // Passed on with CR LF ends and one line a field.
    EXPECT_EQ(Head::Parse(head->Text())->fields, head->fields);
    // The first LF must come right after a CR, so a head read with bare LF ends is passed on with
    // CR LF ends.
    EXPECT_EQ(head->Text().find('\n'), head->Text().find("\r\n") + 1);
  }
  // Without the closing blank line, or with only its CR, the head is not complete and HeadEnd
  // reports npos.
  EXPECT_EQ(HeadEnd("HTTP/1.1 200 OK\r\nA: b\r\n"), std::string_view::npos);
  EXPECT_EQ(HeadEnd("HTTP/1.1 200 OK\r\nA: b\r\n\r"), std::string_view::npos);
}

TEST(HttpHead, FramesBodiesByLengthChunksOrClose) {
  struct Case {
    const char* name;
    std::string fields;
    int status;
    bool headRequest;
    std::optional<Framing::Kind> kind;
    int64_t length;
  };
  // Equal lengths repeated, even in a comma list, count as one; differing or negative lengths
  // fail. Chunked framing needs chunked as the last coding, else the body runs until close; HEAD
  // and 304 have no body whatever Content-Length says.
  const Case cases[] = {
      {"a length", "Content-Length: 42\r\n", 200, false, Framing::Length, 42},
      {"the same length twice", "Content-Length: 42, 42\r\nContent-Length: 42\r\n", 200, false, Framing::Length, 42},
      {"lengths that differ", "Content-Length: 42\r\nContent-Length: 43\r\n", 200, false, std::nullopt, 0},
      {"a length that is no number", "Content-Length: -1\r\n", 200, false, std::nullopt, 0},
      {"chunks win over a length", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", 200, false,
       Framing::Chunked, 0},
      {"a coding that ends elsewhere", "Transfer-Encoding: chunked, gzip\r\n", 200, false, Framing::UntilClose, 0},
      {"nothing: until the close", "", 200, false, Framing::UntilClose, 0},
      {"no body for HEAD", "Content-Length: 42\r\n", 200, true, Framing::None, 0},
      {"no body for 304", "Content-Length: 42\r\n", 304, false, Framing::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The status line always reads 200; the status under test reaches ResponseFraming only through
    // its argument.
    const auto head = Head::Parse("HTTP/1.1 200 OK\r\n" + c.fields + "\r\n");
    ASSERT_TRUE(head);
    const auto f = ResponseFraming(*head, c.status, c.headRequest);
    ASSERT_EQ(f.has_value(), c.kind.has_value());
    if (!f) continue;
    EXPECT_EQ(f->kind, *c.kind);
    EXPECT_EQ(f->length, c.length);
  }
}

TEST(HttpHead, ReadsChunksWhereverTheyAreSplit) {
  struct Case {
    const char* name;
    std::string wire;
    int64_t taken;  // -1: malformed
    bool done;
    std::string content;
  };
  // "5\r\nhello\r\n0\r\n\r\n" is 3 + 5 + 2 + 3 + 2 = 15 bytes, leaving NEXT unconsumed; "short in
  // a chunk" takes all 8 bytes although its chunk needs 10.
  const Case cases[] = {
      {"whole, with more behind", "5\r\nhello\r\n0\r\n\r\nNEXT", 15, true, "hello"},
      {"bare LF, an extension, a trailer", "5;x=y\nhello\n3\r\nabc\r\n0\nT: 1\n\n", 28, true, "helloabc"},
      {"short of the last chunk", "5\r\nhello\r\n", 10, false, "hello"},
      {"short in a chunk", "a\r\nhello", 8, false, "hello"},
      {"not a size", "zz\r\n", -1, false, ""},
      {"data longer than its size", "2\r\nhello\r\n", -1, false, ""},
      {"a size too large", "1000000000000000\r\n", -1, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every split point, including an empty first or second piece, must give the same total, so
    // the reader has to carry a partial size or line end across Feed calls.
    for (size_t split = 0; split <= c.wire.size(); ++split) {
      ChunkedReader r;
      std::string content;
      int64_t taken = r.Feed(std::string_view(c.wire).substr(0, split), &content);
      if (taken >= 0 && !r.done()) {
        const int64_t more = r.Feed(std::string_view(c.wire).substr(split), &content);
        // The bytes taken are summed over both feeds, and a failure in either makes the total -1.
        taken = more < 0 ? -1 : taken + more;
      }
      ASSERT_EQ(taken, c.taken) << "split at " << split;
      if (taken < 0) continue;
      EXPECT_EQ(r.done(), c.done);
      EXPECT_EQ(content, c.content);
    }
  }
}

// The bits pick the wrapper as the cases use them: 31 for gzip, 15 for zlib, -15 for bare deflate.
std::string Compress(const std::string& data, int bits) { return webtest::Deflated(data, bits); }

TEST(HttpHead, CountsWhatTheCodingsInflateTo) {
  const std::string text(100000, 'x');
  const std::string zeros(8 << 20, '\0');  // 8 MiB in about 8 KB
  struct Case {
    const char* name;
    std::vector<std::string> codings;
    std::string wire;
    int64_t limit;
    // A bomb must stop after passing its limit but within 64 KiB of it, so its count lands between
    // limit + 1 and limit + 65536.
    int64_t atLeast, atMost;
  };
  // Codings are listed in the order they were applied, so "deflate", "gzip" is undone gzip first;
  // "Deflate" and "x-gzip" show names matched without regard to case and the x- alias.
  const Case cases[] = {
      {"identity", {}, text, 1 << 20, 100000, 100000},
      {"gzip", {"gzip"}, Compress(text, 31), 1 << 20, 100000, 100000},
      {"zlib deflate", {"deflate"}, Compress(text, 15), 1 << 20, 100000, 100000},
      {"bare deflate", {"Deflate"}, Compress(text, -15), 1 << 20, 100000, 100000},
      {"gzip in gzip", {"gzip", "x-gzip"}, Compress(Compress(text, 31), 31), 1 << 20, 100000, 100000},
      {"a bomb stops past its limit", {"gzip"}, Compress(zeros, 31), 1 << 20, (1 << 20) + 1, (1 << 20) + 65536},
      {"a nested bomb too", {"deflate", "gzip"}, Compress(Compress(zeros, 15), 31), 1 << 20, (1 << 20) + 1,
       (1 << 20) + 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto counter = DecodedCounter::For(c.codings);
    ASSERT_TRUE(counter);
    // As a server sends it: in pieces.
    for (size_t at = 0; at < c.wire.size() && counter->decoded() <= c.limit; at += 1000)
      ASSERT_TRUE(counter->Feed(std::string_view(c.wire).substr(at, 1000), c.limit));
    EXPECT_GE(counter->decoded(), c.atLeast);
    EXPECT_LE(counter->decoded(), c.atMost);
  }
  // A coding the counter cannot undo, anywhere in the list, makes For return nothing.
  EXPECT_FALSE(DecodedCounter::For({"br"})) << "what cannot be counted must not pass";
  EXPECT_FALSE(DecodedCounter::For({"gzip", "compress"}));
  auto damaged = DecodedCounter::For({"gzip"});
  // Input that fails to decode makes Feed return false.
  EXPECT_FALSE(damaged->Feed("not gzip at all", 1 << 20));
}

}  // namespace
