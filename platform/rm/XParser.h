// The data objects of a .x file as a tree: each object's numbers and strings
// in file order (the templates read here are flat lists once separators are
// dropped), its nested objects, and the names it refers to. Template
// declarations are skipped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rm/XLexer.h"

namespace rm {

struct XObject {
  std::string type;  // template name, e.g. "Mesh"
  std::string name;  // object name, may be empty
  std::vector<double> numbers;
  std::vector<std::string> strings;
  std::vector<XObject> children;
  std::vector<std::string> references;  // "{ Name }" members, in order
  std::vector<size_t> referenceSlots;   // position of each reference among children (for ordered lists)
};

class XParser {
 public:
  // Deeper nesting than this is refused rather than followed.
  static constexpr int kMaxDepth = 32;

  explicit XParser(XLexer& lexer) : lexer_(lexer) {}
  // The top-level objects; false for malformed input.
  bool Parse(std::vector<XObject>& out);

 private:
  bool ParseObject(std::string type, int depth, XObject& out);
  bool SkipTemplate();
  XToken Take();

  XLexer& lexer_;
};

}  // namespace rm
