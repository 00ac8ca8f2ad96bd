#include "platform/browser/PageSource.h"

#include "platform/browser/LargeStack.h"
#include "platform/text/Strings.h"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <vector>

namespace browser {

namespace {

// ------------------------------------------------------------ names

bool In(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsVoid(std::string_view n) {
  return In(n, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input", "keygen",
                "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose content is text up to their own end tag.
bool IsRawText(std::string_view n) {
  return In(n, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
}

bool ClosesParagraph(std::string_view n) {
  return In(n, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
                "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header",
                "hgroup", "hr", "main", "menu", "nav", "ol", "p", "pre", "section", "summary", "table", "ul", "li",
                "dd", "dt", "listing"});
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// ------------------------------------------------------------ before the parse

// Tracks the elements a parser would hold open, closely enough to keep its
// nesting near the limit: void elements, the usual implied end tags, and end
// tags that close what lies above them.
class OpenElements {
 public:
  explicit OpenElements(size_t limit) : limit_(limit) {}

  // False when the start tag is to be dropped.
  bool Start(const std::string& name) {
    if (In(name, {"html", "head", "body"}) || IsVoid(name)) return true;
    if (ClosesParagraph(name)) CloseTo({"p"}, {"button", "table", "td", "th", "caption", "object", "marquee", "applet"});
    if (name == "li") CloseTo({"li"}, {"ul", "ol", "table", "td", "th"});
    if (name == "button") CloseTo({"button"}, {"table", "td", "th", "caption", "object", "marquee", "applet"});
    // A link right inside a link ends it (deeper inside, the parser may keep
    // what lies between open: counted as nested).
    if ((name == "a" || name == "nobr") && !open_.empty() && open_.back() == name) PopTo(open_.size() - 1);
    if (name == "dd" || name == "dt") CloseTo({"dd", "dt"}, {"dl", "table", "td", "th"});
    if (name == "tr") CloseTo({"tr"}, {"table"});
    if (name == "td" || name == "th") CloseTo({"td", "th"}, {"tr", "table"});
    if (In(name, {"tbody", "thead", "tfoot"})) CloseTo({"tbody", "thead", "tfoot"}, {"table"});
    if (name == "option" || name == "optgroup") {
      if (!open_.empty() && open_.back() == "option") PopTo(open_.size() - 1);
      if (name == "optgroup" && !open_.empty() && open_.back() == "optgroup") PopTo(open_.size() - 1);
    }
    if (open_.size() >= limit_) {
      ++dropped_[name];
      return false;
    }
    open_.push_back(name);
    ++count_[name];
    return true;
  }
  // False when the end tag belongs to a dropped start tag.
  bool End(const std::string& name) {
    if (auto it = dropped_.find(name); it != dropped_.end() && it->second > 0) {
      --it->second;
      return false;
    }
    if (count_[name] > 0) {
      size_t i = open_.size();
      while (open_[--i] != name) {
      }
      PopTo(i);
    }
    return true;
  }
  bool Dropped() const { return !dropped_.empty(); }

 private:
  void CloseTo(std::initializer_list<std::string_view> names, std::initializer_list<std::string_view> boundaries) {
    if (std::none_of(names.begin(), names.end(), [&](std::string_view n) {
          const auto it = count_.find(std::string(n));
          return it != count_.end() && it->second > 0;
        }))
      return;
    for (size_t i = open_.size(); i-- > 0;) {
      if (In(open_[i], names)) {
        PopTo(i);
        return;
      }
      if (In(open_[i], boundaries)) return;
    }
  }
  // Closes the element at `at` and all above it.
  void PopTo(size_t at) {
    while (open_.size() > at) {
      --count_[open_.back()];
      open_.pop_back();
    }
  }

  size_t limit_;
  std::vector<std::string> open_;
  std::map<std::string, size_t> count_;  // open elements by name
  std::map<std::string, size_t> dropped_;
};

// The markup less the start tags (and their end tags) that would nest deeper
// than `limit`, and less all after `maxNodes` start tags and texts: the parse
// makes at least a node of each, and no more are written out.
std::string DropDeepTags(std::string_view s, size_t limit, size_t maxNodes, bool* cut) {
  std::string out;
  out.reserve(s.size());
  OpenElements open(limit);
  size_t i = 0, nodes = 0;
  const auto nameAt = [&](size_t at, size_t* end) {
    size_t e = at;
    while (e < s.size() && !IsSpace(s[e]) && s[e] != '/' && s[e] != '>') ++e;
    *end = e;
    return text::AsciiLower(s.substr(at, e - at));
  };
  while (i < s.size()) {
    const size_t lt = s.find('<', i);
    if (lt == std::string_view::npos) {
      out.append(s.substr(i));
      break;
    }
    out.append(s.substr(i, lt - i));
    if (lt > i) ++nodes;
    i = lt;
    if (nodes > maxNodes) {
      *cut = true;
      break;
    }
    if (s.substr(i, 4) == "<!--") {
      const size_t end = s.find("-->", i + 4);
      i = end == std::string_view::npos ? s.size() : end + 3;
      continue;
    }
    if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '?')) {
      const size_t end = s.find('>', i);
      const size_t stop = end == std::string_view::npos ? s.size() : end + 1;
      out.append(s.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (i + 2 < s.size() && s[i + 1] == '/' && IsAlpha(s[i + 2])) {
      size_t nameEnd = 0;
      const std::string name = nameAt(i + 2, &nameEnd);
      const size_t end = s.find('>', nameEnd);
      const size_t stop = end == std::string_view::npos ? s.size() : end + 1;
      if (open.End(name)) out.append(s.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (i + 1 < s.size() && IsAlpha(s[i + 1])) {
      size_t at = 0;
      const std::string name = nameAt(i + 1, &at);
      // Attributes: quoted values may hold '>'.
      char quote = 0;
      while (at < s.size() && (quote || s[at] != '>')) {
        if (quote) {
          if (s[at] == quote) quote = 0;
        } else if ((s[at] == '"' || s[at] == '\'') && at > 0 && (s[at - 1] == '=' || IsSpace(s[at - 1]))) {
          quote = s[at];
        }
        ++at;
      }
      const size_t stop = std::min(s.size(), at + 1);
      if (name == "plaintext") {
        out.append(s.substr(i));
        break;
      }
      if (IsRawText(name)) {
        // Its content up to its end tag passes as it stands.
        size_t close = stop;
        const std::string endTag = "</" + name;
        while (true) {
          close = s.find("</", close);
          if (close == std::string_view::npos || text::AsciiLower(s.substr(close, endTag.size())) == endTag) break;
          close += 2;
        }
        const size_t after = close == std::string_view::npos ? s.size() : close;
        out.append(s.substr(i, after - i));
        i = after;
        if (close != std::string_view::npos) {
          const size_t end = s.find('>', close);
          const size_t last = end == std::string_view::npos ? s.size() : end + 1;
          out.append(s.substr(close, last - close));
          i = last;
        }
        continue;
      }
      if (open.Start(name)) out.append(s.substr(i, stop - i));
      ++nodes;
      i = stop;
      continue;
    }
    out += '<';
    ++i;
  }
  if (open.Dropped()) *cut = true;
  return out;
}

// ------------------------------------------------------------ the parse

// The parser's allocations, counted against a budget and all freed together
// when the parse is abandoned. The parser has no way to fail an allocation,
// so running out of budget jumps back out of it.
class ParseMemory {
 public:
  explicit ParseMemory(size_t budget) : budget_(budget) {}
  ~ParseMemory() {
    while (live_.next != &live_) Release(live_.next);
  }
  ParseMemory(const ParseMemory&) = delete;
  ParseMemory& operator=(const ParseMemory&) = delete;

  std::jmp_buf exhausted;

  static void* Allocate(void* self, size_t size) { return static_cast<ParseMemory*>(self)->Take(size); }
  static void Deallocate(void* self, void* p) {
    if (p) static_cast<ParseMemory*>(self)->Release(static_cast<Block*>(p) - 1);
  }

 private:
  struct alignas(std::max_align_t) Block {
    Block* prev;
    Block* next;
    size_t size;
  };
  void* Take(size_t size) {
    Block* b = used_ + size + sizeof(Block) > budget_ ? nullptr : static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (!b) std::longjmp(exhausted, 1);
    b->size = size + sizeof(Block);
    b->prev = &live_;
    b->next = live_.next;
    live_.next->prev = b;
    live_.next = b;
    used_ += b->size;
    return b + 1;
  }
  void Release(Block* b) {
    b->prev->next = b->next;
    b->next->prev = b->prev;
    used_ -= b->size;
    std::free(b);
  }

  size_t budget_;
  size_t used_ = 0;
  Block live_{&live_, &live_, 0};
};

// ------------------------------------------------------------ writing out

void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += attribute ? "<" : "&lt;"; break;
      case '>': out += attribute ? ">" : "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      default: out += c; break;
    }
  }
}

std::string TagName(const GumboElement& e) {
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  GumboStringPiece piece = e.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name = text::AsciiLower(std::string_view(piece.data ? piece.data : "", piece.data ? piece.length : 0));
  // A name the parser took is a name; anything else is not written.
  return std::all_of(name.begin(), name.end(), [](char c) { return !IsSpace(c) && c != '<' && c != '>' && c != '/'; })
             ? name
             : std::string();
}

const char* AttributeValue(const GumboNode* node, const char* name) {
  const GumboAttribute* a = node ? gumbo_get_attribute(&node->v.element.attributes, name) : nullptr;
  return a ? a->value : nullptr;
}

// Style declarations for an element's presentational attributes.
std::string HintsOf(const GumboNode* node, const std::string& name) {
  const GumboNode* table = nullptr;
  if (name == "td" || name == "th")
    for (const GumboNode* up = node->parent; up && up->type == GUMBO_NODE_ELEMENT && !table; up = up->parent)
      if (up->v.element.tag == GUMBO_TAG_TABLE) table = up;
  return PresentationalStyle(
      name, [&](const char* attr) { return AttributeValue(node, attr); },
      [&](const char* attr) { return AttributeValue(table, attr); });
}

class Writer {
 public:
  Writer(const PageLimits& limits, std::string& out) : limits_(limits), out_(out) {}

  // Walks the tree without recursion; returns true when something was left out.
  bool Write(const GumboNode* document) {
    const GumboDocument& d = document->v.document;
    if (d.has_doctype && d.name && *d.name) {
      out_ += "<!DOCTYPE ";
      out_ += d.name;
      if (d.public_identifier && *d.public_identifier) {
        out_ += " PUBLIC \"";
        AppendEscaped(out_, d.public_identifier, true);
        out_ += "\"";
        if (d.system_identifier && *d.system_identifier) {
          out_ += " \"";
          AppendEscaped(out_, d.system_identifier, true);
          out_ += "\"";
        }
      }
      out_ += ">";
    }
    struct Frame {
      const GumboNode* node;
      unsigned next;  // the child to write next
      std::string closing;  // the end tag written after the children
    };
    std::vector<Frame> stack;
    stack.push_back({document, 0, {}});
    int depth = 0;  // elements open in the output
    std::vector<bool> written;  // per frame below the document: its tags were written
    while (!stack.empty()) {
      Frame& f = stack.back();
      const GumboVector& children =
          f.node->type == GUMBO_NODE_DOCUMENT ? f.node->v.document.children : f.node->v.element.children;
      if (f.next >= children.length || nodes_ >= limits_.maxNodes) {
        if (f.next < children.length) cut_ = true;
        out_ += f.closing;
        if (!written.empty() && written.back()) --depth;
        if (!written.empty()) written.pop_back();
        stack.pop_back();
        continue;
      }
      const GumboNode* child = static_cast<const GumboNode*>(children.data[f.next++]);
      // Text stays as it stands only in HTML's raw-text elements (a "style"
      // inside an SVG picture is markup like any other).
      const std::string parent = f.node->type == GUMBO_NODE_DOCUMENT || f.node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML
                                     ? std::string()
                                     : TagName(f.node->v.element);
      switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA: {
          ++nodes_;
          const std::string_view text = child->v.text.text ? child->v.text.text : "";
          if (parent == "style")
            out_ += MarkGradients(text);
          else if (In(parent, {"script", "xmp", "iframe", "noembed", "noframes"}))
            out_ += text;
          else
            AppendEscaped(out_, text, false);
          break;
        }
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
          ++nodes_;
          std::string name = TagName(child->v.element);
          if (name == "plaintext") name = "pre";  // its end tag would be text
          const bool shown = !name.empty() && depth < limits_.maxDepth;
          if (!name.empty() && !shown) {
            cut_ = true;
            // Left out with their content: it is no text of the page.
            if (IsRawText(name) || In(name, {"head", "template"})) break;
          }
          std::string closing;
          if (shown) {
            out_ += '<';
            out_ += name;
            const GumboVector& attrs = child->v.element.attributes;
            // The presentational attributes go first into its style, so that its own style wins.
            std::string style = HintsOf(child, name);
            for (unsigned a = 0; a < attrs.length; ++a) {
              const auto* attr = static_cast<const GumboAttribute*>(attrs.data[a]);
              const std::string_view attrName = attr->name ? attr->name : "";
              if (attrName.empty() || attrName.find_first_of("\"'<>/= \t\n\r\f") != std::string_view::npos) continue;
              const std::string_view value = attr->value ? attr->value : "";
              if (attrName == "style") {
                style += value;
                continue;
              }
              out_ += ' ';
              out_ += attrName;
              out_ += "=\"";
              AppendEscaped(out_, value, true);
              out_ += '"';
            }
            if (!style.empty()) {
              out_ += " style=\"";
              AppendEscaped(out_, MarkGradients(style), true);
              out_ += '"';
            }
            out_ += '>';
            if (IsVoid(name)) break;
            // A leading line break of these is eaten by the next parse.
            if (In(name, {"pre", "textarea", "listing"}) && child->v.element.children.length > 0) {
              const auto* first = static_cast<const GumboNode*>(child->v.element.children.data[0]);
              if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) && first->v.text.text &&
                  first->v.text.text[0] == '\n')
                out_ += '\n';
            }
            closing = "</" + name + ">";
            ++depth;
          }
          written.push_back(shown);
          stack.push_back({child, 0, std::move(closing)});
          break;
        }
        default: break;  // comments
      }
    }
    return cut_;
  }

 private:
  const PageLimits& limits_;
  std::string& out_;
  size_t nodes_ = 0;
  bool cut_ = false;
};

// Runs the parse; false when it ran out of memory. Kept apart from any
// object with a destructor, since leaving the parse jumps over its frames.
bool Parse(const std::string& text, ParseMemory& memory, GumboOptions& options, GumboOutput** output) {
  options.allocator = &ParseMemory::Allocate;
  options.deallocator = &ParseMemory::Deallocate;
  options.userdata = &memory;
  if (setjmp(memory.exhausted) != 0) return false;
  *output = gumbo_parse_with_options(&options, text.data(), text.size());
  return true;
}

std::optional<PreparedPage> PrepareHere(std::string_view html, const PageLimits& limits);

}  // namespace

std::optional<PreparedPage> PreparePage(std::string_view html, const PageLimits& limits) {
  // The parser frees its tree recursively.
  std::optional<PreparedPage> result;
  OnLargeStack([&] { result = PrepareHere(html, limits); });
  return result;
}

namespace {

std::optional<PreparedPage> PrepareHere(std::string_view html, const PageLimits& limits) {
  PreparedPage page;
  const std::string flat = DropDeepTags(html, static_cast<size_t>(std::max(1, limits.maxDepth)), limits.maxNodes, &page.cut);
  ParseMemory memory(limits.parseMemory);
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // each error would keep a copy of the open elements
  GumboOutput* output = nullptr;
  if (!Parse(flat, memory, options, &output) || !output) return std::nullopt;
  if (Writer(limits, page.html).Write(output->document)) page.cut = true;
  gumbo_destroy_output(&options, output);
  return page;
}

}  // namespace

}  // namespace browser
