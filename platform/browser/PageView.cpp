/*
 * A litehtml document container that turns markup into a laid-out page drawn with GDI. Show or
 * Load keeps the prepared markup, and Parse builds a document with this object as its container.
 * Layout renders that document at a width, Draw paints it, and the mouse calls pass events on;
 * every call into the engine runs through Deep. The engine calls back for fonts, text, pictures,
 * backgrounds, borders and clips, and the pictures and sheets it asks for are handed to the owner
 * once its work ends. SetPicture and SetStyleSheet take the answers within byte budgets, and the
 * last pending sheet triggers a fresh Parse.
 */
#include "platform/browser/PageView.h"
#include "platform/pagehost/ObjectClass.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/browser/BoxPaint.h"
#include "platform/browser/Gradient.h"
#include "platform/browser/LargeStack.h"
#include "platform/gdi/Gdi.h"
#include "platform/net/Curl.h"
#include "platform/net/Scheme.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"

#include <litehtml/url.h>

namespace browser {

using litehtml::uint_ptr;
using namespace win32;
using namespace gdi;

// ------------------------------------------------------------- addresses

std::string ResolveUrl(const std::string& base, const std::string& reference) {
  // With no base, the reference is taken as it stands, whether it is relative or not.
  if (base.empty()) return reference;
  return litehtml::resolve(litehtml::url(base), litehtml::url(reference)).string();
}


namespace {

// Checks only the byte structure. The lead byte gives how many continuation bytes follow, and each
// of those must be 10xxxxxx. A stray continuation byte, a lead from 0xF8 up, 0xC0, 0xC1, or a
// sequence cut off by the end is refused: "\xC3\xA9" passes, "\xC3" alone does not.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || (more == 1 && c < 0xC2) || (more > 0 && i + more >= s.size())) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

}  // namespace

// A leading UTF-8 byte order mark is dropped. Valid UTF-8 is kept as it is; anything else goes
// through text::FromAnsi.
std::string PageText(const std::string& bytes) {
  std::string_view s = bytes;
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  if (ValidUtf8(s)) return std::string(s);
  return text::FromAnsi(s);
}

// An address without '#' comes back whole.
std::string WithoutFragment(const std::string& address) { return address.substr(0, address.find('#')); }

// No '#' gives nothing, while a bare trailing '#' gives an empty fragment, which AnchorTop takes
// for the top.
std::optional<std::string> FragmentOf(const std::string& address) {
  const size_t hash = address.find('#');
  if (hash == std::string::npos) return std::nullopt;
  std::string fragment = address.substr(hash + 1);
  // Decoded by curl's URL parser; what it cannot decode stays as written.
  const net::CurlApi* curl = net::LoadCurl();
  // Without curl, the fragment is returned undecoded.
  if (!curl) return fragment;
  CURLU* url = curl->url();
  char* decoded = nullptr;
  if (url && curl->url_set(url, CURLUPART_FRAGMENT, fragment.c_str(), 0) == CURLUE_OK &&
      curl->url_get(url, CURLUPART_FRAGMENT, &decoded, CURLU_URLDECODE) == CURLUE_OK && decoded)
    fragment = decoded;
  curl->free(decoded);
  curl->url_cleanup(url);
  return fragment;
}

// --------------------------------------------------------------- objects

namespace {

// <object>: a box of its own width and height that holds a control; what
// stands inside it is not shown.
class ObjectElement final : public litehtml::html_tag {
 public:
  using html_tag::html_tag;
  // The width and height attributes enter the element's style before the base class reads the rest
  // of its attributes.
  void parse_attributes() override {
    for (const char* side : {"width", "height"})
      if (const std::string length = LengthOf(get_attr(side)); !length.empty())
        m_style.add_property(side, length.c_str(), nullptr, false, this);
    html_tag::parse_attributes();
  }

 private:
  // "300" -> "300px", "50%" stays; anything else is no length.
  static std::string LengthOf(const char* attr) {
    // At most six leading digits are read. "300" gives "300px" and "50%" stays as it is. "12.5",
    // "1234567" and "auto" give empty, which adds no property.
    const std::string v = attr ? attr : "";
    size_t digits = 0;
    while (digits < v.size() && digits < 6 && std::isdigit(static_cast<unsigned char>(v[digits]))) ++digits;
    if (digits == 0) return {};
    if (digits == v.size()) return v + "px";
    if (digits + 1 == v.size() && v.back() == '%') return v;
    return {};
  }
};

// A null tag name matches nothing.
bool IsTag(const litehtml::element::ptr& el, const char* tag) {
  const char* name = el->get_tagName();
  return name && std::string_view(name) == tag;
}

// Walks depth-first, parent before children, in document order. As soon as visit returns true, the
// whole walk stops and returns true. The recursion goes one level deeper per level of element
// nesting.
template <class F>
bool VisitElements(const litehtml::element::ptr& el, const F& visit) {
  if (!el) return false;
  if (visit(el)) return true;
  for (size_t i = 0; i < el->get_children_count(); ++i)
    if (VisitElements(el->get_child(static_cast<int>(i)), visit)) return true;
  return false;
}


// Table layout lays each cell's content out several times (narrowest,
// widest, final), so the work on a node grows as 4^n with the n tables around
// it. Tables nested deeper than the page can afford are laid out as blocks:
// at most kMaxTableNesting, fewer where many nodes sit inside them.
constexpr int kMaxTableNesting = 8;
// The number of node layouts one page may be estimated to cost, compared with the sum
// LimitTableNesting computes.
constexpr double kTableWork = 3e6;  // node layouts for a page
// Each enclosing table multiplies a node's estimated layouts by this factor.
constexpr double kTableFactor = 4;  // measured: 2 to 4 layouts of a cell per table

bool IsTable(litehtml::style_display d) { return d == litehtml::display_table || d == litehtml::display_inline_table; }
// Counts every display value from table_caption through table_row_group, in the enum's order, as a
// table part.
bool IsTablePart(litehtml::style_display d) {
  return d >= litehtml::display_table_caption && d <= litehtml::display_table_row_group;
}

// The display litehtml computed for an element (a protected member).
struct DisplayOf : litehtml::html_tag {
  // m_display is protected in html_tag, but a class derived from it may name
  // &DisplayOf::m_display. That pointer's class is html_tag, so it applies to any html_tag and
  // yields a writable reference.
  static litehtml::style_display& Of(litehtml::html_tag& tag) { return tag.*(&DisplayOf::m_display); }
};

// Null for elements that are no html_tag.
litehtml::style_display* DisplayPtr(const litehtml::element::ptr& el) {
  auto* tag = dynamic_cast<litehtml::html_tag*>(el.get());
  return tag ? &DisplayOf::Of(*tag) : nullptr;
}

// Two walks with explicit stacks. The first counts nodes by how many tables enclose them; a table
// counts at its own outer depth, and all depths past kMaxTableNesting share the last slot. allowed
// then drops from kMaxTableNesting until the estimate fits kTableWork, or reaches 0. A page of
// just 1000 nodes under 8 tables estimates 1000 × 4^8 ≈ 6.6e7. At 6 the estimate is 4.1e6, still
// too much; at 5 it is 1.0e6, so five table levels are kept.
void LimitTableNesting(const litehtml::element::ptr& root) {
  // Nodes by the number of tables around them.
  std::vector<double> nodes(kMaxTableNesting + 1, 0);
  std::vector<std::pair<litehtml::element::ptr, int>> todo{{root, 0}};
  while (!todo.empty()) {
    auto [el, tables] = std::move(todo.back());
    todo.pop_back();
    if (!el) continue;
    nodes[std::min(tables, kMaxTableNesting)] += 1;
    const auto* d = DisplayPtr(el);
    if (d && IsTable(*d)) ++tables;
    for (size_t i = 0; i < el->get_children_count(); ++i) todo.emplace_back(el->get_child(static_cast<int>(i)), tables);
  }
  int allowed = kMaxTableNesting;
  const auto work = [&](int k) {
    double sum = 0;
    // Nodes under more than k tables count as under k, since the tables past k would become
    // blocks.
    for (int t = 0; t <= kMaxTableNesting; ++t) sum += nodes[t] * std::pow(kTableFactor, std::min(t, k));
    return sum;
  };
  while (allowed > 0 && work(allowed) > kTableWork) --allowed;
  // Tables past `allowed` and the parts of such tables become blocks.
  struct Step {
    litehtml::element::ptr el;
    int kept;
    bool inFlattened;
  };
  // kept counts the tables kept as tables around an element; inFlattened marks elements inside a
  // table that became a block.
  std::vector<Step> steps{{root, 0, false}};
  while (!steps.empty()) {
    Step s = std::move(steps.back());
    steps.pop_back();
    if (!s.el) continue;
    if (auto* d = DisplayPtr(s.el)) {
      if (IsTable(*d)) {
        // A table with `allowed` kept tables around it becomes a block. Every table inside it does
        // too, since kept stops growing there; allowed 0 flattens every table.
        s.inFlattened = s.kept >= allowed;
        if (s.inFlattened) *d = litehtml::display_block;
        else ++s.kept;
      } else if (IsTablePart(*d) && s.inFlattened) {
        *d = litehtml::display_block;
      }
    }
    for (size_t i = 0; i < s.el->get_children_count(); ++i)
      steps.push_back({s.el->get_child(static_cast<int>(i)), s.kept, s.inFlattened});
  }
}

}  // namespace

// Only object elements get a class of their own; null leaves every other tag to the engine's usual
// elements.
std::shared_ptr<litehtml::element> PageView::create_element(const char* tagName, const litehtml::string_map&,
                                                            const std::shared_ptr<litehtml::document>& doc) {
  if (tagName && std::string_view(tagName) == "object") return std::make_shared<ObjectElement>(doc);
  return nullptr;
}

// Gives one entry per object element, in document order, with the class id from its classid
// attribute, or from "" without one. The box is filled only when the element and each ancestor are
// visible and its placement has positive width and height.
std::vector<PageView::ObjectBox> PageView::Objects() const {
  std::vector<ObjectBox> objects;
  if (!doc_) return objects;
  VisitElements(doc_->root(), [&](const litehtml::element::ptr& el) {
    if (!IsTag(el, "object")) return false;
    ObjectBox o;
    o.classId = pagehost::ClassIdOf(el->get_attr("classid") ? el->get_attr("classid") : "");
    bool shown = el->is_visible();
    for (auto up = el->parent(); shown && up; up = up->parent()) shown = up->is_visible();
    if (shown) {
      const litehtml::position p = el->get_placement();
      if (p.width > 0 && p.height > 0) o.box = RECT{p.x, p.y, p.x + p.width, p.y + p.height};
    }
    objects.push_back(std::move(o));
    return false;
  });
  return objects;
}

// An empty fragment, or "top" in any case, means the top. First any element whose id matches is
// searched for across the whole page, and only then an <a> whose name matches. The first match in
// document order wins, and no match gives nothing.
std::optional<int> PageView::AnchorTop(const std::string& fragment) const {
  if (!doc_) return std::nullopt;
  if (fragment.empty() || text::EqualsAsciiNoCase(fragment, "top")) return 0;
  litehtml::element::ptr found;
  for (const char* attr : {"id", "name"}) {
    VisitElements(doc_->root(), [&](const litehtml::element::ptr& el) {
      const char* v = el->get_attr(attr);
      // attr[0] == 'i' marks the id pass, in which any element counts.
      if (v && fragment == v && (attr[0] == 'i' || IsTag(el, "a"))) found = el;
      return found != nullptr;
    });
    if (found) break;
  }
  if (!found) return std::nullopt;
  return found->get_placement().y;
}

// An element with a matching name is looked for before one with a matching id. An input gives its
// value attribute, or empty without one. Any other element with a value attribute gives that
// value, except a textarea, which gives its text like elements without one.
std::optional<std::string> PageView::ElementValue(std::string_view name) const {
  if (!doc_ || name.empty()) return std::nullopt;
  litehtml::element::ptr found;
  for (const char* attr : {"name", "id"}) {
    VisitElements(doc_->root(), [&](const litehtml::element::ptr& el) {
      const char* v = el->get_attr(attr);
      if (v && name == v) found = el;
      return found != nullptr;
    });
    if (found) break;
  }
  if (!found) return std::nullopt;
  const char* value = found->get_attr("value");
  if (IsTag(found, "input")) return std::string(value ? value : "");
  if (value && !IsTag(found, "textarea")) return std::string(value);
  litehtml::tstring text;
  found->get_text(text);
  return text;
}

// ----------------------------------------------------------------- fonts

struct PageView::Font {
  // Owned by the entry in fonts_ and deleted with it.
  HFONT handle = 0;
  int ascent = 0;  // from the top of its box to the baseline
  ~Font() {
    if (handle) gdi::DeleteObject(handle);
  }
};

namespace {

// The first face of a CSS font list that the font engine knows by name;
// the generic families map onto its faces.
std::string FaceOf(const char* list, BYTE* pitchAndFamily) {
  // Entries are split at commas and stripped of quotes and blanks. A generic family anywhere in
  // the list wins over named faces and sets the pitch and family, so "Verdana, sans-serif" gives
  // Arial. Without a generic family the first named entry is returned, and an empty list gives
  // Times New Roman.
  std::string all = list ? list : "";
  size_t start = 0;
  std::string first;
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    if (comma == std::string::npos) comma = all.size();
    std::string name = all.substr(start, comma - start);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '"' || c == '\''; }), name.end());
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.erase(name.begin());
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    const std::string lower = text::AsciiLower(name);
    if (lower == "monospace") {
      *pitchAndFamily = FIXED_PITCH | FF_MODERN;
      return "Courier New";
    }
    if (lower == "serif") {
      *pitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
      return "Times New Roman";
    }
    if (lower == "sans-serif") {
      *pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
      return "Arial";
    }
    if (first.empty()) first = name;
    start = comma + 1;
  }
  return first.empty() ? "Times New Roman" : first;
}

// Alpha is dropped here; draw_text handles it separately.
COLORREF ColorOf(const litehtml::web_color& c) { return RGB(c.red, c.green, c.blue); }

// A face's ascent, descent and line gap as shares of its em.
struct LineShares {
  // These shares are used as they stand when a face's metrics cannot be read.
  double ascent = 0.8, descent = 0.2, gap = 0;
};

// The cache key holds only whether the weight is at least semibold, so 600 and 900 share an entry.
// The face is measured once at an em of 1000 pixels; an ascent of 891 gives 0.891. The mutex
// guards the shared cache, which is emptied whole once it passes 256 entries, before the new entry
// goes in.
LineShares SharesOf(const std::string& face, BYTE family, int weight, bool italic) {
  static std::mutex lock;
  static std::map<std::tuple<std::string, BYTE, bool, bool>, LineShares> known;
  std::lock_guard hold(lock);
  const auto key = std::make_tuple(face, family, weight >= FW_SEMIBOLD, italic);
  if (const auto it = known.find(key); it != known.end()) return it->second;
  constexpr int kEm = 1000;  // where rounding does not matter
  LineShares shares;
  const HFONT font = gdi::CreateFont(-kEm, 0, 0, 0, weight, italic, 0, 0, ANSI_CHARSET, 0, 0, 0, family, face);
  const HDC dc = gdi::CreateCompatibleDC(0);
  if (font && dc) {
    TEXTMETRIC tm;
    const HGDIOBJ old = gdi::SelectObject(dc, font);
    if (gdi::GetTextMetrics(dc, &tm) && tm.tmAscent > 0) {
      shares.ascent = tm.tmAscent / double(kEm);
      shares.descent = tm.tmDescent / double(kEm);
      shares.gap = tm.tmExternalLeading / double(kEm);
    }
    gdi::SelectObject(dc, old);
  }
  if (dc) gdi::DeleteDC(dc);
  if (font) gdi::DeleteObject(font);
  if (known.size() > 256) known.clear();
  return known.emplace(key, shares).first->second;
}

// Nothing is filled for an empty or negative size; the brush exists only for this fill.
void Fill(HDC dc, int x, int y, int w, int h, COLORREF color) {
  if (w <= 0 || h <= 0) return;
  const RECT r{x, y, x + w, y + h};
  const HBRUSH b = gdi::CreateSolidBrush(color);
  gdi::FillRect(dc, &r, b);
  gdi::DeleteObject(b);
}

}  // namespace

// A drawing call inside the clip rectangles litehtml has set.
class PageView::Clipped {
 public:
  // SaveDC comes first, so RestoreDC in the destructor removes every clip added here, along with
  // fonts, colours and modes selected meanwhile. Each clip on the stack is intersected, so drawing
  // stays within all of them.
  Clipped(const PageView& view, HDC dc) : dc_(dc), saved_(gdi::SaveDC(dc)) {
    for (const auto& c : view.clips_) gdi::IntersectClipRect(dc, c.left(), c.top(), c.right(), c.bottom());
  }
  ~Clipped() { gdi::RestoreDC(dc_, saved_); }

 private:
  HDC dc_;
  int saved_;
};

// The master style sheet loads once per view; measure_ is the memory context on which text_width
// measures.
PageView::PageView(Needs needs) : needs_(std::move(needs)) {
  context_.load_master_stylesheet(kDefaultStyle);
  measure_ = gdi::CreateCompatibleDC(0);
}

PageView::~PageView() {
  // fonts_ must still hold the fonts while the document releases them, so it is cleared only
  // afterwards.
  if (doc_) Deep([&] { doc_.reset(); });  // releases its fonts through delete_font
  fonts_.clear();
  if (measure_) gdi::DeleteDC(measure_);
}

// asked_ is moved out and emptied before any callback runs, so the loop walks a list that the
// callbacks cannot change. Each request goes to needs_.styleSheet or needs_.picture by its flag; a
// missing callback drops it.
void PageView::Deep(const std::function<void()>& work) {
  OnLargeStack(work);
  // Asked of the owner here, outside the engine's work: the owner may start reads.
  auto asked = std::move(asked_);
  asked_.clear();
  for (const auto& [url, styleSheet] : asked) {
    const auto& need = styleSheet ? needs_.styleSheet : needs_.picture;
    if (need) need(url);
  }
}

bool PageView::Load(const std::string& html, const std::string& address) {
  // Uses the default limits. A page they refuse leaves the view as it was and gives false.
  auto page = PreparePage(html);
  if (!page) return false;
  Show(std::move(*page), address);
  return true;
}

void PageView::Show(PreparedPage page, const std::string& address) {
  html_ = std::move(page.html);
  cut_ = page.cut;
  // The page's address also starts as its base, which set_base_url may change during parsing.
  address_ = base_ = address;
  // The pictures, sheets, gradients and tiles of the previous page go before the new parse.
  Forget();
  Parse();
}

void PageView::Forget() {
  pictures_.clear();
  pictureBytes_ = 0;
  styleSheets_.clear();
  styleSheetBytes_ = 0;
  gradients_.Clear();
  tiles_.clear();
}

// Parse also runs again for the same page when sheets arrive, so it keeps pictures_ and
// styleSheets_. Title, cursor, clicked link, clips, base and the import record restart, since
// parsing sets them anew.
void PageView::Parse() {
  title_.clear();
  cursor_.clear();
  clicked_.reset();
  clips_.clear();
  base_ = address_;
  imported_.clear();
  Deep([&] {
    doc_.reset();
    doc_ = litehtml::document::createFromUTF8(html_.c_str(), this, &context_);
  });
}

void PageView::Clear() {
  // The document goes inside Deep, as in the destructor, so its fonts are released while fonts_
  // still exists.
  if (doc_) Deep([&] { doc_.reset(); });
  html_.clear();
  cut_ = false;
  address_ = base_ = title_ = cursor_ = {};
  Forget();
}

int PageView::Layout(int width, int height) {
  // Sizes below 1 are taken as 1. These sizes are what get_client_rect and get_media_features
  // report.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  if (!doc_) return 0;
  Deep([&] {
    // media_changed comes first so media queries see the new size; the table limit applies just
    // before rendering.
    doc_->media_changed();
    LimitTableNesting(doc_->root());
    doc_->render(width_);
  });
  // The height of the laid-out page, or 0 without a document.
  return doc_->height();
}

void PageView::Draw(HDC dc, int scrollY, const RECT& clip) {
  if (!doc_) return;
  // The clip stays in window coordinates, and the page is drawn shifted up by scrollY.
  const litehtml::position c(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  gdi::SetBkMode(dc, TRANSPARENT);
  Deep([&] { doc_->draw(static_cast<uint_ptr>(dc), 0, -scrollY, &c); });
}

bool PageView::MouseMove(int x, int y, int scrollY) {
  bool redraw = false;
  litehtml::position::vector boxes;
  // The engine works in page coordinates, so y moves down by the scroll. The result tells whether
  // the view needs a redraw; the changed boxes are not used.
  if (doc_) Deep([&] { redraw = doc_->on_mouse_over(x, y + scrollY, x, y, boxes); });
  return redraw;
}

bool PageView::MouseLeave() {
  bool redraw = false;
  litehtml::position::vector boxes;
  // The cursor is forgotten once the mouse has left the view.
  cursor_.clear();
  if (doc_) Deep([&] { redraw = doc_->on_mouse_leave(boxes); });
  return redraw;
}

bool PageView::MouseDown(int x, int y, int scrollY) {
  bool redraw = false;
  litehtml::position::vector boxes;
  if (doc_) Deep([&] { redraw = doc_->on_lbutton_down(x, y + scrollY, x, y, boxes); });
  return redraw;
}

bool PageView::MouseUp(int x, int y, int scrollY) {
  bool redraw = false;
  litehtml::position::vector boxes;
  if (doc_) Deep([&] { redraw = doc_->on_lbutton_up(x, y + scrollY, x, y, boxes); });
  return redraw;
}

std::optional<std::string> PageView::TakeClickedLink() {
  // A clicked link is handed out once; further calls give nothing until the next click.
  auto link = std::move(clicked_);
  clicked_.reset();
  return link;
}

std::string PageView::Resolve(const char* src, const char* baseurl) const {
  // A base the engine supplies is resolved against the page's base first; without one, the page's
  // base is used.
  const std::string base = baseurl && *baseurl ? ResolveUrl(base_, baseurl) : base_;
  return ResolveUrl(base, src ? src : "");
}

std::shared_ptr<pictures::Picture> PageView::PictureOf(const std::string& url) const {
  const auto it = pictures_.find(url);
  return it == pictures_.end() ? nullptr : it->second;
}

// Takes a picture only for an address that load_image asked for and that has none yet; a null
// picture is refused. It costs 4 bytes a pixel, so 1000 × 500 costs 2,000,000 bytes. It is refused
// when that exceeds what is left of pictureBudget_, and negative sizes count as 0.
bool PageView::SetPicture(const std::string& url, std::shared_ptr<pictures::Picture> picture) {
  const auto it = pictures_.find(url);
  if (it == pictures_.end() || it->second || !picture) return false;
  const int64_t bytes = int64_t{std::max(0, picture->PixelWidth())} * std::max(0, picture->PixelHeight()) * 4;
  if (bytes > pictureBudget_ - pictureBytes_) return false;
  pictureBytes_ += bytes;
  it->second = std::move(picture);
  return true;
}

pictures::DecodeLimits PageView::PictureLimits() const {
  pictures::DecodeLimits limits;
  // The largest picture the remaining budget allows at 4 bytes a pixel: 8,000,000 bytes left
  // permit 2,000,000 pixels. An overdrawn budget permits none.
  limits.maxPixels = std::min<uint64_t>(limits.maxPixels, static_cast<uint64_t>(std::max<int64_t>(0, pictureBudget_ - pictureBytes_)) / 4);
  return limits;
}

// Only a requested sheet that is still unanswered is taken. A sheet that is too large, or beyond
// the bytes left, is kept as empty text and the page is marked cut. A sheet that could not be read
// is also kept empty, without the mark. Each answer counts down the pending sheets, and only the
// last one re-parses the page and returns true.
bool PageView::SetStyleSheet(const std::string& url, std::optional<std::string> text, bool tooLarge) {
  const auto it = styleSheets_.find(url);
  if (it == styleSheets_.end() || it->second) return false;
  if (tooLarge || (text && static_cast<int64_t>(text->size()) > StyleSheetBytesLeft())) {
    text.reset();
    cut_ = true;
  }
  styleSheetBytes_ += text ? static_cast<int64_t>(text->size()) : 0;
  it->second = text ? std::move(*text) : std::string();
  if (PendingStyleSheets()) return false;
  Parse();  // now with every sheet at hand
  return true;
}

size_t PageView::PendingStyleSheets() const {
  return static_cast<size_t>(std::count_if(styleSheets_.begin(), styleSheets_.end(), [](const auto& s) { return !s.second; }));
}

// ------------------------------------------------------------ container

uint_ptr PageView::create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                               unsigned int decoration, litehtml::font_metrics* fm) {
  // The family from FaceOf goes into the font request, and the font's character height is size, at
  // least 1 pixel.
  BYTE family = DEFAULT_PITCH | FF_DONTCARE;
  const std::string face = FaceOf(faceName, &family);
  auto font = std::make_unique<Font>();
  font->handle = gdi::CreateFont(-std::max(size, 1), 0, 0, 0, weight, italic == litehtml::fontStyleItalic,
                                 (decoration & litehtml::font_decoration_underline) != 0,
                                 (decoration & litehtml::font_decoration_linethrough) != 0, ANSI_CHARSET, 0, 0, 0,
                                 family, face);
  // Ascent, descent and line gap each rounded at this size, as the reference
  // lays lines out; the shares of the em come from the face at a large size.
  const LineShares shares = SharesOf(face, family, weight, italic == litehtml::fontStyleItalic);
  const double em = std::max(size, 1);
  font->ascent = static_cast<int>(std::lround(shares.ascent * em));
  // Each metric is rounded on its own at this size. With shares 0.9, 0.2 and 0.05 at size 16, the
  // ascent is 14, the descent 3 and the gap 1, so the line height is 18. The x height is taken as
  // half the ascent.
  if (fm) {
    fm->ascent = font->ascent;
    fm->descent = static_cast<int>(std::lround(shares.descent * em));
    fm->height = fm->ascent + fm->descent + static_cast<int>(std::lround(shares.gap * em));
    fm->x_height = std::max<int>(1, fm->ascent / 2);
    // Spaces are drawn whenever the font has any decoration.
    fm->draw_spaces = decoration != 0;
  }
  // Ids only increase and are never reused, so the id of a deleted font finds nothing.
  const uint_ptr id = nextFont_++;
  fonts_[id] = std::move(font);
  return id;
}

void PageView::delete_font(uint_ptr font) { fonts_.erase(font); }

int PageView::text_width(const char* text, uint_ptr font) {
  const auto it = fonts_.find(font);
  // An unknown font or null text measures 0. The measuring context gets its previous font back.
  if (it == fonts_.end() || !text) return 0;
  const HGDIOBJ old = gdi::SelectObject(measure_, it->second->handle);
  SIZE size{};
  gdi::GetTextExtentPoint32(measure_, text, &size);
  gdi::SelectObject(measure_, old);
  return size.cx;
}

void PageView::draw_text(uint_ptr hdc, const char* text, uint_ptr font, litehtml::web_color color,
                         const litehtml::position& pos) {
  const auto it = fonts_.find(font);
  if (it == fonts_.end() || !text) return;
  const HDC dc = static_cast<HDC>(hdc);
  Clipped clip(*this, dc);
  gdi::SelectObject(dc, it->second->handle);
  gdi::SetTextColor(dc, ColorOf(color));
  gdi::SetBkMode(dc, TRANSPARENT);
  gdi::SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  // With baseline alignment, the text is placed by its baseline, which lies one ascent below the
  // top of its box.
  const int baseline = pos.y + it->second->ascent;
  if (!SeeThrough(color)) {
    gdi::TextOut(dc, pos.x, baseline, text);
    return;
  }
  // Drawn opaque, then blended by the colour's alpha over what was there.
  SIZE size{};
  gdi::GetTextExtentPoint32(dc, text, &size);
  // The blended area covers the measured width plus the box height, and at least the box height
  // downwards.
  const RECT area{pos.x, pos.y, pos.x + size.cx + pos.height, pos.y + std::max<int>(size.cy, pos.height)};
  const double alpha = color.alpha / 255.0;
  // Masked draws the text, then blends it with the same alpha at every pixel.
  Masked(dc, area, [&] { gdi::TextOut(dc, pos.x, baseline, text); }, [alpha](int, int) { return alpha; });
}

// 96 pixels per 72 points, rounded to nearest: 11pt is 14.67 and gives 15, and 12pt is exactly 16.
int PageView::pt_to_px(int pt) const { return (pt * 96 + 36) / 72; }

void PageView::draw_list_marker(uint_ptr hdc, const litehtml::list_marker& marker) {
  const HDC dc = static_cast<HDC>(hdc);
  Clipped clip(*this, dc);
  // An image marker is drawn once its picture has arrived; before that nothing is drawn in its
  // place.
  if (!marker.image.empty()) {
    if (auto p = PictureOf(Resolve(marker.image.c_str(), marker.baseurl)))
      p->Draw(dc, marker.pos.x, marker.pos.y, marker.pos.width, marker.pos.height);
    return;
  }
  const COLORREF color = ColorOf(marker.color);
  const auto& r = marker.pos;
  switch (marker.marker_type) {
    case litehtml::list_style_type_square: Fill(dc, r.x, r.y, r.width, r.height, color); break;
    case litehtml::list_style_type_circle:
    case litehtml::list_style_type_disc: {
      // A circle is an outline drawn with the stock empty brush. A disc is filled with a brush
      // made here and deleted afterwards; the stock brush is never deleted.
      const HPEN pen = gdi::CreatePen(PS_SOLID, 1, color);
      const HBRUSH brush = marker.marker_type == litehtml::list_style_type_disc ? gdi::CreateSolidBrush(color)
                                                                                : static_cast<HBRUSH>(gdi::GetStockObject(NULL_BRUSH));
      const HGDIOBJ oldPen = gdi::SelectObject(dc, pen), oldBrush = gdi::SelectObject(dc, brush);
      gdi::Ellipse(dc, r.x, r.y, r.right(), r.bottom());
      gdi::SelectObject(dc, oldPen);
      gdi::SelectObject(dc, oldBrush);
      gdi::DeleteObject(pen);
      if (marker.marker_type == litehtml::list_style_type_disc) gdi::DeleteObject(brush);
      break;
    }
    default:
      // Any other marker type is drawn as its index and a dot, right-aligned to the marker box,
      // whatever numbering style it names. Alignment returns to left-top afterwards.
      if (marker.font) {
        const std::string number = std::to_string(marker.index) + ".";
        const auto it = fonts_.find(marker.font);
        if (it == fonts_.end()) break;
        gdi::SelectObject(dc, it->second->handle);
        gdi::SetTextColor(dc, color);
        gdi::SetBkMode(dc, TRANSPARENT);
        gdi::SetTextAlign(dc, TA_RIGHT | TA_TOP);
        gdi::TextOut(dc, r.right(), r.y, number);
        gdi::SetTextAlign(dc, TA_LEFT | TA_TOP);
      }
      break;
  }
}

void PageView::load_image(const char* src, const char* baseurl, bool) {
  const std::string url = Resolve(src, baseurl);
  const std::string scheme = net::SchemeOf(url);
  // Only http and https pictures are asked for, and each address only once. The null entry marks
  // the address as requested, and Deep passes the request to needs_.picture once the engine's work
  // ends.
  if (url.empty() || pictures_.count(url) || (scheme != "http" && scheme != "https")) return;
  pictures_[url] = nullptr;
  asked_.emplace_back(url, false);
}

void PageView::get_image_size(const char* src, const char* baseurl, litehtml::size& sz) {
  if (auto p = PictureOf(Resolve(src, baseurl))) {
    sz.width = p->PixelWidth();
    sz.height = p->PixelHeight();
  } else {
    // A picture not yet delivered has no size.
    sz.width = sz.height = 0;
  }
}

namespace {

// Up to this many tiles are drawn one by one; for more, small pictures are
// first tiled into one of about kTileSide pixels a side.
constexpr int64_t kMaxTiles = 256;
constexpr int kTileSide = 128;

// The first edge at or before `from` of tiles of `size` aligned on `at`.
int FirstTile(int64_t at, int64_t from, int64_t size) {
  // Both modulo steps keep the remainder between 0 and size-1, even when from lies before at. With
  // at 10, from 3 and size 4, -7 % 4 is -3, which becomes 1, so the edge is 2.
  const int64_t behind = ((from - at) % size + size) % size;
  return static_cast<int>(from - behind);
}

}  // namespace

std::shared_ptr<pictures::Picture> PageView::TileOf(const std::string& url, const pictures::Picture& p, int w, int h,
                                                    int kx, int ky) {
  // A picture that cannot become an image is cached as null too, so it is not tried again.
  const auto key = std::make_tuple(url, w, h, kx, ky);
  if (const auto it = tiles_.find(key); it != tiles_.end()) return it->second;
  std::shared_ptr<pictures::Picture> tiled;
  if (const auto image = p.ToImage(); image && !image->empty()) {
    // Each tile w x h, its pixels taken from the nearest of the picture's.
    pictures::Image big(w * kx, h * ky);
    for (int y = 0; y < big.height(); ++y) {
      // Example: x 3 of a tile 10 wide, taken from a picture 20 wide, reads source x 3 × 20 / 10 =
      // 6.
      const int sy = static_cast<int>(int64_t{y % h} * image->height() / h);
      uint32_t* row = big.row(y);
      for (int x = 0; x < big.width(); ++x) row[x] = image->at(static_cast<int>(int64_t{x % w} * image->width() / w), sy);
    }
    tiled = pictures::Picture::FromImage(big);
  }
  tiles_[key] = tiled;
  return tiled;
}

void PageView::DrawPicture(HDC dc, const std::string& url, const pictures::Picture& p,
                           const litehtml::background_paint& bg) {
  // A background size wins over the picture's own pixel size; an empty size draws nothing.
  int w = bg.image_size.width > 0 ? bg.image_size.width : p.PixelWidth();
  int h = bg.image_size.height > 0 ? bg.image_size.height : p.PixelHeight();
  if (w <= 0 || h <= 0) return;
  gdi::IntersectClipRect(dc, bg.clip_box.x, bg.clip_box.y, bg.clip_box.right(), bg.clip_box.bottom());
  RECT area{};  // the part of the box that can be drawn
  // area is the part of the box left to draw once the clip box is added; nothing is drawn when it
  // is empty.
  if (gdi::GetClipBox(dc, &area) == NULLREGION || area.right <= area.left || area.bottom <= area.top) return;
  const bool tileX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
  const bool tileY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
  // Positions are in view coordinates; a tiled axis starts at the last tile
  // edge at or before the drawn part, however far away the position lies.
  const auto first = [](bool tiled, int at, int from, int size) { return tiled ? FirstTile(at, from, size) : at; };
  // Counts tiles from the first edge to the end of area, rounded up; an untiled axis counts as
  // one. From 2 to 100 with 4-pixel tiles gives (100 - 2 + 3) / 4 = 25.
  const auto count = [](bool tiled, int64_t from, int to, int size) -> int64_t {
    return tiled ? std::max<int64_t>(0, (to - from + size - 1) / size) : 1;
  };
  const pictures::Picture* picture = &p;
  std::shared_ptr<pictures::Picture> tiled;
  int64_t x0 = first(tileX, bg.position_x, area.left, w), y0 = first(tileY, bg.position_y, area.top, h);
  if (count(tileX, x0, area.right, w) * count(tileY, y0, area.bottom, h) > kMaxTiles) {
    // Small tiles over a large part: tiled into a picture of some
    // kTileSide pixels a side first.
    const int kx = tileX && w < kTileSide ? (kTileSide + w - 1) / w : 1;
    const int ky = tileY && h < kTileSide ? (kTileSide + h - 1) / h : 1;
    const bool small = int64_t{w} * kx * h * ky <= kTileSide * kTileSide * 4;
    if ((kx > 1 || ky > 1) && small && (tiled = TileOf(url, p, w, h, kx, ky))) {
      picture = tiled.get();
      w *= kx;
      h *= ky;
      x0 = first(tileX, static_cast<int>(x0), area.left, w);
      y0 = first(tileY, static_cast<int>(y0), area.top, h);
    }
  }
  // On an untiled axis the end lies one past the start, so the loop runs once there.
  const int64_t x1 = tileX ? area.right : x0 + 1, y1 = tileY ? area.bottom : y0 + 1;
  // A picture that could not be tiled into a larger one is left out where it would take too many.
  if (count(tileX, x0, area.right, w) * count(tileY, y0, area.bottom, h) > kMaxTiles * 64) return;
  for (int64_t y = y0; y < y1; y += h)
    for (int64_t x = x0; x < x1; x += w) picture->Draw(dc, static_cast<int>(x), static_cast<int>(y), w, h);
}

void PageView::draw_background(uint_ptr hdc, const litehtml::background_paint& bg) {
  const HDC dc = static_cast<HDC>(hdc);
  Clipped clip(*this, dc);
  const auto& box = bg.clip_box;
  // Corners round the border box; the background stays within its clip box.
  const RoundBox shape = RoundBox::Of(bg.border_box.width > 0 ? bg.border_box : box, bg.border_radius);
  FillBox(dc, shape, RECT{box.x, box.y, box.right(), box.bottom()}, bg.color);
  if (bg.image.empty()) return;
  // A picture or gradient is drawn only inside the rounded corners.
  InsideCorners(dc, shape, [&] { DrawImage(dc, bg); });
}

void PageView::DrawImage(HDC dc, const litehtml::background_paint& bg) {
  const auto& box = bg.clip_box;
  if (const std::string gradient = GradientOf(bg.image); !gradient.empty()) {
    // Gradient colours the engine can read are '#' forms, rgb(), rgba() and colour names the
    // engine resolves; anything else gives nothing. hsl colours were already turned into rgb by
    // MarkGradients.
    const ColorReader color = [this](const std::string& text) -> std::optional<litehtml::web_color> {
      const std::string lower = text::AsciiLower(text);
      if (lower.starts_with("#") || lower.starts_with("rgb(") || lower.starts_with("rgba(") ||
          !litehtml::web_color::resolve_name(lower.c_str(), this).empty())
        return litehtml::web_color::from_string(lower.c_str(), this);
      return std::nullopt;
    };
    // The box the gradient spans; what lies outside the drawable part is not computed.
    const auto& span = bg.origin_box.width > 0 && bg.origin_box.height > 0 ? bg.origin_box : box;
    RECT area{box.x, box.y, box.right(), box.bottom()};
    RECT drawable{};
    gdi::GetClipBox(dc, &drawable);
    area = RECT{std::max(area.left, drawable.left), std::max(area.top, drawable.top),
                std::min(area.right, drawable.right), std::min(area.bottom, drawable.bottom)};
    gradients_.Draw(dc, gradient, color, RECT{span.x, span.y, span.right(), span.bottom()}, area);
    return;
  }
  const std::string url = Resolve(bg.image.c_str(), bg.baseurl.c_str());
  // A picture is drawn only after it has arrived.
  if (auto p = PictureOf(url)) DrawPicture(dc, url, *p, bg);
}

void PageView::draw_borders(uint_ptr hdc, const litehtml::borders& b, const litehtml::position& pos, bool) {
  const HDC dc = static_cast<HDC>(hdc);
  Clipped clip(*this, dc);
  DrawBorders(dc, b, pos);
}

void PageView::set_caption(const char* caption) { title_ = caption ? caption : ""; }

void PageView::set_base_url(const char* baseUrl) {
  // A base is resolved against the page's own address, not against an earlier base; empty values
  // are ignored.
  if (baseUrl && *baseUrl) base_ = ResolveUrl(address_, baseUrl);
}

void PageView::on_anchor_click(const char* url, const litehtml::element::ptr&) {
  // The link is kept resolved for TakeClickedLink; an empty link is ignored.
  if (url && *url) clicked_ = Resolve(url, nullptr);
}

// Only ASCII letters change. Bytes from 0x80 up stay as they are and end a word start, so a letter
// right after them is not capitalised. Capitalize raises the first character after whitespace and
// leaves the rest: "hello world" becomes "Hello World".
void PageView::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  bool wordStart = true;
  for (char& c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      wordStart = false;
      continue;
    }
    if (tt == litehtml::text_transform_uppercase || (tt == litehtml::text_transform_capitalize && wordStart))
      c = text::AsciiUpper(c);
    else if (tt == litehtml::text_transform_lowercase)
      c = text::AsciiLower(c);
    wordStart = std::isspace(u) != 0;
  }
}

void PageView::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
  const std::string address = Resolve(url.c_str(), baseurl.c_str());
  const std::string scheme = net::SchemeOf(address);
  // Only http and https sheets are fetched or imported.
  if (scheme != "http" && scheme != "https") return;
  // An imported sheet comes with the address of the sheet that imports it
  // as its base; the page's own sheets with another.
  const auto importer = imported_.find(baseurl);
  // The depth is 1 for a sheet of the page, and the importer's depth plus one otherwise. Past
  // kMaxImportDepth, or when the address was already imported in this parse, nothing is imported,
  // so an import cycle ends.
  const int depth = importer == imported_.end() ? 1 : importer->second + 1;
  if (depth > kMaxImportDepth || imported_.count(address)) return;
  const auto it = styleSheets_.find(address);
  // An unknown sheet is requested and left out for now; the Parse that follows the last arriving
  // sheet imports it. Past kMaxStyleSheets, the page is marked cut instead.
  if (it == styleSheets_.end()) {
    if (styleSheets_.size() >= kMaxStyleSheets) {
      cut_ = true;
      return;
    }
    styleSheets_[address] = std::nullopt;
    asked_.emplace_back(address, true);
    return;
  }
  // Still pending: nothing is imported yet.
  if (!it->second) return;
  imported_[address] = depth;
  text = MarkGradients(*it->second);
  // The sheet's own address becomes the base, so its relative addresses and its own imports
  // resolve against it and find its depth in imported_.
  baseurl = address;
}

void PageView::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
  // Clips nest: each set_clip pushes, del_clip pops, and Clipped applies all of them; the corner
  // radii are not used.
  clips_.push_back(pos);
}

void PageView::del_clip() {
  // A del_clip without a matching set_clip does nothing.
  if (!clips_.empty()) clips_.pop_back();
}

void PageView::get_client_rect(litehtml::position& client) const { client = litehtml::position(0, 0, width_, height_); }

void PageView::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = media.device_width = width_;
  media.height = media.device_height = height_;
  // Reported as a colour screen of 8 bits a component, with no palette, at 96 dots per inch.
  media.color = 8;
  media.color_index = 0;
  media.monochrome = 0;
  media.resolution = 96;
}

void PageView::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "de";
  culture = "";
}

}  // namespace browser
