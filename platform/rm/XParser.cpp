#include "platform/rm/XParser.h"

namespace rm {

XToken XParser::Take() { return lexer_.Next(); }

bool XParser::Parse(std::vector<XObject>& out) {
  for (;;) {
    XToken t = Take();
    switch (t.kind) {
      case XToken::End: return true;
      case XToken::Separator: continue;
      case XToken::Template:
        if (!SkipTemplate()) return false;
        continue;
      case XToken::Name: {
        XObject obj;
        if (!ParseObject(std::move(t.text), 1, obj)) return false;
        out.push_back(std::move(obj));
        continue;
      }
      default: return false;
    }
  }
}

bool XParser::SkipTemplate() {
  if (Take().kind != XToken::Name || Take().kind != XToken::OBrace) return false;
  int depth = 1;
  while (depth > 0) {
    const XToken t = Take();
    if (t.kind == XToken::End || t.kind == XToken::Error) return false;
    if (t.kind == XToken::OBrace) ++depth;
    if (t.kind == XToken::CBrace) --depth;
  }
  return true;
}

// After the template name: [object name] '{' [guid] members '}'.
bool XParser::ParseObject(std::string type, int depth, XObject& out) {
  if (depth > kMaxDepth) return false;
  out.type = std::move(type);
  XToken t = Take();
  if (t.kind == XToken::Name) {
    out.name = std::move(t.text);
    t = Take();
  }
  if (t.kind != XToken::OBrace) return false;
  for (;;) {
    t = lexer_.NextAfterNumbers(out.numbers);
    switch (t.kind) {
      case XToken::CBrace: return true;
      case XToken::String: out.strings.push_back(std::move(t.text)); break;
      case XToken::Separator:
      case XToken::Guid: break;
      case XToken::OBrace: {  // a reference: { name [guid] } or { guid }
        std::string name;
        for (;;) {
          XToken r = Take();
          if (r.kind == XToken::CBrace) break;
          if (r.kind == XToken::Name && name.empty()) {
            name = std::move(r.text);
          } else if (r.kind != XToken::Guid && r.kind != XToken::Separator) {
            return false;
          }
        }
        out.referenceSlots.push_back(out.children.size());
        out.references.push_back(std::move(name));
        break;
      }
      case XToken::Name: {
        XObject child;
        if (!ParseObject(std::move(t.text), depth + 1, child)) return false;
        out.children.push_back(std::move(child));
        break;
      }
      default: return false;
    }
  }
}

}  // namespace rm
