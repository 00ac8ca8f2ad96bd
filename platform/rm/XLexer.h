// Tokens of .x files in their two encodings. The text lexer reads the
// keyword syntax; the binary lexer reads 16-bit token codes and hands out the
// members of integer and float lists one at a time, so that a list's count is
// only ever checked against the bytes left, never allocated from. Runs of
// numbers are taken up to a limit the caller sets, so that it can check the
// counts among them before it takes the numbers they announce.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rm {

struct XToken {
  enum Kind {
    End,
    Error,
    Name,       // identifier: a template or object name
    String,     // quoted text
    Number,     // integer or float
    Guid,
    OBrace,
    CBrace,
    Separator,  // ',' or ';': carries no meaning for the templates read here
    Template,   // the word that starts a template declaration
    Other,      // any other punctuation or type keyword (only inside templates)
    Full,       // a number follows but the caller's limit is reached; nothing was taken
  };
  Kind kind = End;
  std::string text;  // Name and String
  double number = 0;
};

class XLexer {
 public:
  virtual ~XLexer() = default;
  virtual XToken Next() = 0;
  // The next token that is neither a number nor a separator; the numbers
  // before it are appended to `numbers` while it holds fewer than `limit`.
  // At the limit a following number gives Full and stays unread: the caller
  // then calls this again (with a higher limit, or a sink that drops them).
  virtual XToken NextAfterNumbers(std::vector<double>& numbers,
                                  size_t limit = std::numeric_limits<size_t>::max());

 protected:
  std::optional<XToken> pending_;  // a number held back at a limit
};

class XTextLexer : public XLexer {
 public:
  explicit XTextLexer(std::span<const uint8_t> body) : d_(body) {}
  XToken Next() override;
  XToken NextAfterNumbers(std::vector<double>& numbers,
                          size_t limit = std::numeric_limits<size_t>::max()) override;

 private:
  void SkipSpaceAndComments();
  std::span<const uint8_t> d_;
  size_t pos_ = 0;
};

class XBinaryLexer : public XLexer {
 public:
  XBinaryLexer(std::span<const uint8_t> body, bool doubles) : d_(body), doubles_(doubles) {}
  XToken Next() override;

 private:
  bool Have(size_t n) const { return d_.size() - pos_ >= n; }
  XToken NextListMember();
  uint32_t U16();
  uint32_t U32();
  std::span<const uint8_t> d_;
  size_t pos_ = 0;
  bool doubles_;
  uint32_t listLeft_ = 0;  // members of the current list not yet handed out
  bool listFloats_ = false;
};

}  // namespace rm
