/*
 * Runs the browser control, from navigation to drawing. Go keeps the history and the per-entry
 * scroll positions, and either scrolls within the page already shown or starts a read through
 * Fetch. The read's bytes gather in partial_; PageArrived stores them as an Arrival and posts
 * kShowArrived, so ShowArrived handles them later from the window's message loop. ShowArrived
 * sorts the response by kind and hands it to PageView through ShowPage. If the page is refused,
 * Refuse restores the saved state. PageView asks for pictures and style sheets through
 * FetchResource, and each one that arrives may lay the page out again, move the embedded controls
 * and change the notice strip.
 */
#include "platform/browser/WebBrowser.h"

#include <algorithm>
#include <chrono>

#include "platform/pagehost/ObjectClass.h"
#include "platform/net/Scheme.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/text/Strings.h"
#include "platform/win/Cursor.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"

namespace browser {

namespace {

// Caps on a single read: a page may take 8 MiB, and a picture or style sheet 16 MiB (sheets are
// held further to what is left of their shared budget).
constexpr int64_t kMaxPage = int64_t{8} << 20;
constexpr int64_t kMaxResource = int64_t{16} << 20;
// However steadily a server drips its bytes, a page ends here, and so do
// the pictures and style sheets of a page, counted from its arrival.
constexpr auto kReadDeadline = std::chrono::minutes(2);
// The page is laid out and drawn at the control's width less this bar, and clicks inside the bar
// scroll by a page.
constexpr int kBarWidth = 12;   // scroll bar at the right edge
constexpr int kWheelStep = 48;  // pixels per notch
constexpr int kLineStep = 24;
// Posted by PageArrived, so an arrived page is shown from the message loop and not from inside the
// reader's completion callback.
constexpr UINT kShowArrived = win::WM_USER + 0x101;

// Only http and https are read. Go reports any other scheme as a navigation error, and FollowLink
// ignores it.
bool Fetchable(const std::string& url) {
  const std::string scheme = net::SchemeOf(url);
  return scheme == "http" || scheme == "https";
}

// Splits at CR or LF and skips empty runs. For example, "A: 1\r\nB: 2" gives "A: 1" (bytes 0 to
// 4), then the run between '\r' and '\n' is empty and skipped, then "B: 2".
std::vector<std::string> HeaderLines(const std::string& headers) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < headers.size()) {
    size_t end = headers.find_first_of("\r\n", start);
    if (end == std::string::npos) end = headers.size();
    if (end > start) lines.push_back(headers.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Copies the first bytesRead bytes; gives an empty string when the read holds no data.
std::string BytesOf(const net::ReadState& s) {
  if (!s.data) return {};
  const auto bytes = s.data->copy(s.bytesRead);
  return std::string(bytes.begin(), bytes.end());
}

enum class Kind { Page, Text, Other };

// By the response's type; without one, bytes that read as text are a page.
Kind KindOf(const std::string& contentType, const std::string& bytes, std::string* type) {
  // Drops parameters and blanks and lowers the case, so " Text/HTML; charset=utf-8" becomes
  // "text/html". The type that was found is also written to *type for the notices.
  std::string t = text::AsciiLower(contentType.substr(0, contentType.find(';')));
  t.erase(0, t.find_first_not_of(" \t"));
  t.erase(t.find_last_not_of(" \t") + 1);
  *type = t;
  if (t == "text/html" || t == "application/xhtml+xml") return Kind::Page;
  if (t == "text/plain") return Kind::Text;
  if (!t.empty()) return Kind::Other;
  // With no declared type, only the first 1024 bytes are checked. Any control byte other than tab,
  // LF, CR or FF, or a DEL, makes the content Other; empty content counts as a page.
  const size_t n = std::min<size_t>(bytes.size(), 1024);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) return Kind::Other;
  }
  return Kind::Page;
}

// Plain text as a page: tabs stop every 8 columns (characters of the line).
std::string TextPage(const std::string& text) {
  // pre-wrap keeps the text's own spacing and still wraps long lines. Only '&' and '<' need
  // escaping, because '>' never starts markup in text.
  std::string page = "<html><body><pre style=\"white-space:pre-wrap\">";
  size_t column = 0;
  for (char c : text) {
    if (c == '\t') {
      // Example: in "ab\tc" the tab comes at column 2, so 6 blanks are added and 'c' lands at
      // column 8. Columns count characters, not bytes, because UTF-8 continuation bytes are
      // skipped.
      const size_t blanks = 8 - column % 8;
      page.append(blanks, ' ');
      column += blanks;
      continue;
    }
    if (c == '\n' || c == '\r') column = 0;
    else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;  // not a continuation byte
    if (c == '&') page += "&amp;";
    else if (c == '<') page += "&lt;";
    else page += c;
  }
  return page + "</pre></body></html>";
}

// A notice in German and in English.
struct Said {
  const char* german;
  const char* english;
};
constexpr Said kTooLarge{"Diese Seite ist zu umfangreich und kann nicht angezeigt werden.",
                         "This page is too large to be shown."};
constexpr Said kCut{"Diese Seite ist zu umfangreich oder zu tief verschachtelt; sie wird gek\xC3\xBCrzt angezeigt.",
                    "This page is too large or too deeply nested; it is shown shortened."};
constexpr Said kLate{"Diese Seite kam nicht rechtzeitig vollst\xC3\xA4ndig an; sie wird gek\xC3\xBCrzt angezeigt.",
                     "This page did not arrive in time; it is shown shortened."};
// Height of the notice strip. NoticeHeight caps it at half the control's height.
constexpr int kNoticeHeight = 24;

}  // namespace

// PageView's two needs lead to the same reader path, with false for a picture and true for a style
// sheet.
WebBrowser::WebBrowser()
    : page_(PageView::Needs{[this](const std::string& url) { FetchResource(url, false); },
                            [this](const std::string& url) { FetchResource(url, true); }}) {}

// Cancels the outstanding reads first, then withdraws the page document and unsites every control
// the page placed.
WebBrowser::~WebBrowser() {
  Stop();
  if (hwnd_) RegisterPageDocument(hwnd_, nullptr);
  auto controls = TakeControls();
  for (auto& c : controls) c->Unsite();
}

// The controls are unsited here rather than removed one by one, and the page document is withdrawn
// from the window.
void WebBrowser::Unsite() {
  if (hwnd_) RegisterPageDocument(hwnd_, nullptr);
  objects_.clear();
  auto controls = TakeControls();
  for (auto& c : controls) c->Unsite();
  Control::Unsite();
}

// A page shown before the control had a window is registered now and laid out at the window's real
// size.
void WebBrowser::OnSited() {
  if (page_.Empty()) return;
  RegisterPageDocument(hwnd_, &document_);
  Relayout();
}

void WebBrowser::Navigate2(const std::string& url, const std::string& headers) { Go(url, headers, Step::New); }

// position_ counts from 1 and history_[position_ - 1] is the current entry, so the previous entry
// is at position_ - 2 and needs position_ > 1.
void WebBrowser::GoBack() {
  if (position_ > 1) Go(history_[position_ - 2], {}, Step::Back);
}

// history_[position_] is the entry after the current one; position_ 0 means there is no history at
// all.
void WebBrowser::GoForward() {
  if (position_ && position_ < history_.size()) Go(history_[position_], {}, Step::Forward);
}

// A quiet fetch skips BeforeNavigate2 and leaves the history alone. A failure is not reported, and
// a refused response only sets the notice over the page already shown.
void WebBrowser::Refresh() {
  if (!location_.empty() && Fetchable(location_)) Fetch(location_, headers_, true);
}

// stops_ counts stops. Dropping arrived_ makes a kShowArrived already posted find nothing to show.
// Without a reader nothing was ever started, so there is nothing to cancel.
void WebBrowser::Stop() {
  ++stops_;
  arrived_.reset();
  if (!reader_) return;
  if (pageRead_) reader_->Cancel(pageRead_);
  pageRead_ = 0;
  for (const auto& [id, r] : resources_) reader_->Cancel(id);
  resources_.clear();
}

void WebBrowser::Go(const std::string& url, const std::string& headers, Step step) {
  bool cancel = false;
  BeforeNavigate2(url, headers, cancel);
  if (cancel) return;
  const auto fragment = FragmentOf(url);
  // Another place of the page shown: no fetch, and its pictures keep arriving.
  const bool samePage = !page_.Empty() && !pageRead_ && !arrived_ &&
                        WithoutFragment(url) == WithoutFragment(page_.Address()) && (fragment || step != Step::New);
  if (!samePage) {
    // stops_ is put back, so this internal Stop leaves the counter as it was.
    const int stops = stops_;
    Stop();
    stops_ = stops;
  }
  // Snapshot of the navigation state. Refuse puts it back if the new response cannot be shown.
  Before before{location_, headers_, history_, scrolls_, position_};
  // Remembers where the entry being left was scrolled, so Back or Forward can return there.
  if (position_ && position_ <= scrolls_.size()) scrolls_[position_ - 1] = scrollY_;
  location_ = url;
  headers_ = headers;
  switch (step) {
    case Step::New:
      // A new entry drops every entry after the current one. For example, with [A,B,C] at position
      // 2 (B), going to D gives [A,B,D] at position 3.
      history_.resize(position_);
      scrolls_.resize(position_);
      history_.push_back(url);
      scrolls_.push_back(0);
      position_ = history_.size();
      break;
    case Step::Back: --position_; break;
    case Step::Forward: ++position_; break;
  }
  // A new entry goes to its anchor; one visited before to where it was left.
  const Target target = step == Step::New ? Target{fragment, 0, true} : Target{std::nullopt, scrolls_[position_ - 1]};
  // Within the same page there is no fetch and no snapshot: the view scrolls to the target and the
  // navigation completes at once.
  if (samePage) {
    before_.reset();
    SetNotice({});
    target_ = target;
    ScrollView(TargetY());
    NavigateComplete2(url);
    return;
  }
  before_ = std::move(before);
  arriving_ = target;
  // about:blank is never fetched: the page and notice are cleared and the navigation completes
  // with the view at its top.
  if (url == "about:blank") {
    ClearPage();
    SetNotice({});
    target_.reset();
    scrollY_ = 0;
    Invalidate();
    NavigateComplete2(url);
    return;
  }
  // Reported with status 0; the history and location_ already name the new address.
  if (!Fetchable(url)) {
    NavigateError(url, 0);
    return;
  }
  Fetch(url, headers, false);
}

void WebBrowser::Fetch(const std::string& url, const std::string& headers, bool quiet) {
  // The reader is taken again for each page, and a page read still running is cancelled before the
  // new one starts.
  reader_ = net::CurrentReader();
  if (pageRead_) reader_->Cancel(pageRead_);
  net::ReadRequest request;
  request.target = url;
  request.headers = HeaderLines(headers);
  request.maxBytes = kMaxPage;
  request.deadline = kReadDeadline;
  net::ReadEvents events;
  // What came is kept as it comes: a page that ends at its deadline is shown as far as it came.
  partial_.clear();
  events.progress = [this](const net::ReadState& s) {
    if (!s.data) return;
    // Only the bytes from partial_.size() up to bytesRead are appended, so each progress call adds
    // just what is new.
    s.data->forEachBlock(static_cast<int64_t>(partial_.size()), s.bytesRead, [&](std::span<const uint8_t> b) {
      partial_.append(reinterpret_cast<const char*>(b.data()), b.size());
      return true;
    });
  };
  events.complete = [this, url, quiet](const net::ReadState& s) { PageArrived(s, url, quiet); };
  pageRead_ = reader_->Start(request, std::move(events));
  // A read that cannot even start gives id 0. It is reported unless quiet.
  if (!pageRead_ && !quiet) NavigateError(url, 0);
}

void WebBrowser::PageArrived(const net::ReadState& s, const std::string& url, bool quiet) {
  pageRead_ = 0;
  // A read that ran past its deadline still counts as arrived if any bytes came. A complete read
  // uses the buffered data; a late one uses partial_.
  const bool late = s.outcome == net::ReadOutcome::Overdue && !partial_.empty();
  arrived_ = Arrival{s.ok() || late, static_cast<int32_t>(s.statusCode), url,
                     s.ok() ? BytesOf(s) : late ? std::move(partial_) : std::string(), s.contentType, s.address, quiet,
                     late};
  partial_.clear();
  // Shown at once when there is no window or the message cannot be posted.
  if (!hwnd_ || !win::PostMessage(hwnd_, kShowArrived, 0, 0)) ShowArrived();
}

void WebBrowser::ShowArrived() {
  if (!arrived_) return;
  // Taken out before use, so a second kShowArrived or a later Stop finds nothing.
  const Arrival a = std::move(*arrived_);
  arrived_.reset();
  if (!a.ok) {
    if (!a.quiet) NavigateError(a.url, a.status);
    return;
  }
  std::string type;
  const Kind kind = KindOf(a.contentType, a.text, &type);
  // Content of another kind never replaces the page. A quiet fetch only shows the notice, while a
  // navigation is also rolled back by Refuse.
  if (kind == Kind::Other) {
    if (a.quiet) SetNotice(NotShown(type));
    else Refuse(NotShown(type));
    return;
  }
  // The old page's picture and sheet reads are cancelled before the new page is shown.
  for (const auto& [id, r] : resources_) reader_->Cancel(id);
  resources_.clear();
  const std::string text = PageText(a.text);
  // Kept so a page that turns out too large leaves the view where it was.
  const int scrollY = scrollY_;
  // A quiet fetch keeps target_ and scrollY_, so a refresh stays at its place after the Relayout
  // in ShowPage.
  if (!a.quiet) {
    scrollY_ = 0;
    target_ = arriving_;
    // Redirected to "page#part": the page opens at that part.
    if (const auto fragment = FragmentOf(a.address); target_ && target_->fresh && fragment) target_->anchor = fragment;
  }
  if (!ShowPage(kind == Kind::Text ? TextPage(text) : text, a.url)) {
    scrollY_ = scrollY;
    target_.reset();
    if (a.quiet) SetNotice(Say(kTooLarge.german, kTooLarge.english));
    else Refuse(Say(kTooLarge.german, kTooLarge.english));
    return;
  }
  before_.reset();
  // late_ decides, through PageNotice, whether the shortened-page notice is shown.
  late_ = a.late;
  SetNotice(PageNotice());
  if (!a.quiet) NavigateComplete2(a.url);
}

// With no snapshot (a quiet fetch, or one already used) only the notice changes.
void WebBrowser::Refuse(const std::string& notice) {
  if (before_) {
    location_ = std::move(before_->location);
    headers_ = std::move(before_->headers);
    history_ = std::move(before_->history);
    scrolls_ = std::move(before_->scrolls);
    position_ = before_->position;
    before_.reset();
  }
  SetNotice(notice);
}

// Does nothing when the text is unchanged. Otherwise the scroll is clamped and the controls are
// placed again before the redraw, since NoticeHeight depends on whether a notice shows.
void WebBrowser::SetNotice(const std::string& notice) {
  if (notice == notice_) return;
  notice_ = notice;
  scrollY_ = std::clamp(scrollY_, 0, MaxScroll());
  PlaceObjects();
  Invalidate();
}

// A late page's notice comes before a cut one; a whole page gets no notice.
std::string WebBrowser::PageNotice() const {
  return late_ ? Say(kLate.german, kLate.english) : page_.Cut() ? Say(kCut.german, kCut.english) : "";
}

std::string WebBrowser::NotShown(const std::string& type) const {
  if (english_) return "This content (" + (type.empty() ? std::string("of an unknown kind") : type) + ") cannot be shown.";
  return "Dieser Inhalt (" + (type.empty() ? std::string("unbekannter Art") : type) + ") kann nicht angezeigt werden.";
}

// Example: in a control 30 pixels high the strip is min(24, 15) = 15.
int WebBrowser::NoticeHeight() const { return notice_.empty() ? 0 : std::min(kNoticeHeight, PixelRect().height() / 2); }

// With no target the view stays where it is. An anchor the page does not have (yet) also keeps the
// current scroll.
int WebBrowser::TargetY() const {
  if (!target_) return scrollY_;
  if (!target_->anchor) return target_->y;
  return page_.AnchorTop(*target_->anchor).value_or(scrollY_);
}

void WebBrowser::FetchResource(const std::string& url, bool styleSheet) {
  if (!reader_) reader_ = net::CurrentReader();
  net::ReadRequest request;
  request.target = url;
  // The page's style sheets share one budget: each read may take what is left.
  request.maxBytes = styleSheet ? std::clamp<int64_t>(page_.StyleSheetBytesLeft(), 0, kMaxResource) : kMaxResource;
  // Every resource of a page shares the deadline that ShowPage sets, and a read is never given
  // less than a millisecond.
  request.deadline = std::max<win::Duration>(resourcesUntil_ - win::Now(), std::chrono::milliseconds(1));
  net::ReadEvents events;
  if (styleSheet) events.progress = [this](const net::ReadState& s) { StyleSheetProgress(s); };
  events.complete = [this](const net::ReadState& s) { ResourceArrived(s); };
  const net::ReadId id = reader_->Start(request, std::move(events));
  if (id) {
    resources_[id] = Resource{url, styleSheet};
  } else if (styleSheet) {
    // Handed in later, never from inside the parse that asked for it.
    resources_[0] = Resource{url, true};
  }
}

// Adds up the bytes read so far across all sheet reads. Example: with 1 MiB left and two sheets at
// 600 KiB each, 1.2 MiB is coming, so the sheet whose progress tipped it is cancelled and handed
// in as too large.
void WebBrowser::StyleSheetProgress(const net::ReadState& s) {
  const auto it = resources_.find(s.id);
  if (it == resources_.end()) return;
  it->second.bytes = s.bytesRead;
  int64_t coming = 0;
  for (const auto& [id, r] : resources_) coming += r.styleSheet ? r.bytes : 0;
  if (coming <= page_.StyleSheetBytesLeft()) return;
  // Sheets arriving together outgrow what is left: this one is left out.
  const std::string url = it->second.url;
  reader_->Cancel(s.id);
  resources_.erase(it);
  if (page_.SetStyleSheet(url, std::nullopt, true)) Relayout();
  // A notice shown already (a later response not shown) stays.
  if (notice_.empty()) SetNotice(PageNotice());
}

void WebBrowser::ResourceArrived(const net::ReadState& s) {
  const auto it = resources_.find(s.id);
  // Reads cancelled by Stop or StyleSheetProgress are no longer listed and are ignored.
  if (it == resources_.end()) return;
  const Resource r = it->second;
  resources_.erase(it);
  bool again = false;
  if (r.styleSheet) {
    // A failed sheet is handed in as nullopt, and one that ran past its cap is flagged too large.
    again = page_.SetStyleSheet(r.url, s.ok() ? std::optional(PageText(BytesOf(s))) : std::nullopt,
                                s.outcome == net::ReadOutcome::TooLarge);
  } else if (s.ok()) {
    // A failed picture read hands nothing in, so its entry stays null.
    const auto bytes = s.data ? s.data->copy(s.bytesRead) : std::vector<uint8_t>{};
    // Decoded within what is left of the page's budget for pictures.
    again = page_.SetPicture(r.url, pictures::LoadPictureFromBytes(bytes, nullptr, page_.PictureLimits()));
  }
  if (again) Relayout();
  // A notice set already, such as a refusal, is kept.
  if (notice_.empty() && !page_.Empty()) SetNotice(PageNotice());
}

// The old page's controls go before the new page is parsed.
bool WebBrowser::ShowPage(const std::string& html, const std::string& url) {
  // PreparePage applies the depth and node limits. When it fails, nothing of the old page is
  // touched.
  auto page = PreparePage(html);
  if (!page) return false;
  RemoveObjects();
  // The resource deadline starts again with each page shown.
  resourcesUntil_ = win::Now() + kReadDeadline;
  page_.Show(std::move(*page), url);
  if (hwnd_) RegisterPageDocument(hwnd_, &document_);
  Relayout();
  return true;
}

void WebBrowser::ClearPage() {
  RemoveObjects();
  if (hwnd_) RegisterPageDocument(hwnd_, nullptr);
  page_.Clear();
  late_ = false;
}

void WebBrowser::Relayout() {
  // Width less the bar, and at least 1 in each direction, so an empty control still lays out.
  page_.Layout(std::max<int>(1, PixelRect().width() - kBarWidth), std::max(1, ViewHeight()));
  // After each layout the view goes back to its target, because anchors move as sheets and
  // pictures arrive; the result is clamped to the scrollable range.
  scrollY_ = std::clamp(TargetY(), 0, MaxScroll());
  PlaceObjects();
  Invalidate();
}

void WebBrowser::PlaceObjects() {
  if (!hwnd_) return;
  const auto boxes = page_.Objects();
  // A page parsed again (a style sheet arrived) keeps the controls of the
  // objects it still has at the same place in its order.
  size_t keep = 0;
  while (keep < objects_.size() && keep < boxes.size() && objects_[keep].classId == boxes[keep].classId) ++keep;
  for (size_t i = keep; i < objects_.size(); ++i)
    if (objects_[i].site) Remove(*objects_[i].site);
  objects_.resize(keep);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const RECT& b = boxes[i].box;
    const bool shown = b.right > b.left && b.bottom > b.top;
    const RECT at{b.left, b.top - ViewScroll(), b.right, b.bottom - ViewScroll()};
    // Boxes past the kept prefix are new and get a control placed now, if allowed.
    if (i == objects_.size()) {
      Embedded e{boxes[i].classId, nullptr, at};
      // A class pages may not place, an unknown one, or one past the
      // page's count leaves its box to the page's fallback content.
      const size_t placed = static_cast<size_t>(
          std::count_if(objects_.begin(), objects_.end(), [](const Embedded& o) { return o.site != nullptr; }));
      if (placed < kMaxPageControls && !e.classId.empty() && PagePlaceable(e.classId) && EnsureClassLoaded(e.classId))
        e.site = forms::PlaceUserControl(*this, e.classId, "Object" + std::to_string(i + 1), at.left, at.top,
                                         std::max(1, at.right - at.left), std::max(1, at.bottom - at.top));
      objects_.push_back(std::move(e));
    }
    const auto& site = objects_[i].site;
    if (!site) continue;
    RECT& given = objects_[i].given;
    // A control is moved only when its box is shown and differs from the box last given to it.
    if (shown && (at.left != given.left || at.top != given.top || at.right != given.right || at.bottom != given.bottom)) {
      const RECT& now = site->PixelRect();
      // A box that only moved moves the control at the size it keeps.
      if (at.right - at.left == given.right - given.left && at.bottom - at.top == given.bottom - given.top)
        site->SetPixelRect(RECT{at.left, at.top, at.left + (now.right - now.left), at.top + (now.bottom - now.top)});
      else
        site->SetPixelRect(at);
      given = at;
    }
    // Controls of boxes not shown are hidden rather than removed, so they keep their place in the
    // order.
    if (site->Visible() != shown) site->SetVisible(shown);
  }
}

void WebBrowser::RemoveObjects() {
  for (const auto& e : objects_)
    if (e.site) Remove(*e.site);
  objects_.clear();
}

// One entry per object in page order, including null sites for objects left to fallback content.
std::vector<forms::ExtenderRef> WebBrowser::PageObjects() const {
  std::vector<forms::ExtenderRef> sites;
  for (const auto& e : objects_) sites.push_back(e.site);
  return sites;
}

int WebBrowser::MaxScroll() const { return std::max(0, page_.ContentHeight() - ViewHeight()); }

// A scroll by the user drops the target, so later relayouts do not pull the view back to an
// anchor.
void WebBrowser::ScrollTo(int y) {
  target_.reset();
  ScrollView(y);
}

void WebBrowser::ScrollView(int y) {
  const int to = std::clamp(y, 0, MaxScroll());
  if (to == scrollY_) return;
  scrollY_ = to;
  PlaceObjects();
  Invalidate();
}

void WebBrowser::OnResized() { Relayout(); }

// Paints white first. The page is then clipped to the area below the notice and left of the bar;
// SaveDC and RestoreDC undo that clip.
void WebBrowser::OnPaint(HDC dc) {
  const int w = PixelRect().width(), h = PixelRect().height();
  const RECT all{0, 0, w, h};
  const HBRUSH white = gdi::CreateSolidBrush(0xFFFFFF);
  gdi::FillRect(dc, &all, white);
  gdi::DeleteObject(white);
  const RECT page{0, NoticeHeight(), std::max(0, w - kBarWidth), h};
  const int saved = gdi::SaveDC(dc);
  gdi::IntersectClipRect(dc, page.left, page.top, page.right, page.bottom);
  page_.Draw(dc, ViewScroll(), page);
  gdi::RestoreDC(dc, saved);
  // The scroll bar: a track and a thumb sized by the part shown.
  const RECT track{w - kBarWidth, 0, w, h};
  const HBRUSH trackBrush = gdi::CreateSolidBrush(RGB(0xE8, 0xE8, 0xE8));
  gdi::FillRect(dc, &track, trackBrush);
  gdi::DeleteObject(trackBrush);
  const int content = page_.ContentHeight();
  if (content > h && h > 0) {
    // Example: h 600 and content 2400 give a thumb 150 high; with MaxScroll 1800 and scrollY_ 900
    // its top is 450 * 900 / 1800 = 225.
    const int thumbH = std::max(16, static_cast<int>(int64_t{h} * h / content));
    const int top = static_cast<int>(int64_t{h - thumbH} * scrollY_ / std::max(1, MaxScroll()));
    const RECT thumb{w - kBarWidth + 2, top, w - 2, top + thumbH};
    const HBRUSH thumbBrush = gdi::CreateSolidBrush(RGB(0xA0, 0xA0, 0xA0));
    gdi::FillRect(dc, &thumb, thumbBrush);
    gdi::DeleteObject(thumbBrush);
  }
  if (!notice_.empty()) {
    // Over the top of the page, in the colours of a tooltip.
    RECT strip{0, 0, page.right, std::min(h, kNoticeHeight)};
    const HBRUSH back = gdi::CreateSolidBrush(RGB(0xFF, 0xFF, 0xE1));
    gdi::FillRect(dc, &strip, back);
    gdi::DeleteObject(back);
    const RECT line{0, strip.bottom - 1, strip.right, strip.bottom};
    const HBRUSH edge = gdi::CreateSolidBrush(RGB(0x80, 0x80, 0x80));
    gdi::FillRect(dc, &line, edge);
    gdi::DeleteObject(edge);
    // A negative height asks for characters 12 pixels high.
    const HFONT font = gdi::CreateFont(-12, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::ANSI_CHARSET, 0, 0, 0,
                                       gdi::VARIABLE_PITCH | gdi::FF_SWISS, "Arial");
    const HGDIOBJ old = gdi::SelectObject(dc, font);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::SetTextColor(dc, RGB(0, 0, 0));
    RECT text{8, 0, strip.right - 8, strip.bottom - 1};
    gdi::DrawText(dc, notice_, &text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(font);
  }
}

// These keys are the ones the WM_KEYDOWN branch below scrolls with.
bool WebBrowser::WantsKey(int vk) const {
  return vk == win::VK_UP || vk == win::VK_DOWN || vk == win::VK_PRIOR || vk == win::VK_NEXT || vk == win::VK_HOME ||
         vk == win::VK_END;
}

HCURSOR WebBrowser::DefaultCursor() const {
  return win::LoadCursor(0, page_.OverLink() ? win::IDC_HAND : win::IDC_ARROW);
}

void WebBrowser::FollowLink(const std::string& url) {
  // Scripts do not run; other schemes are not the browser's to open.
  if (Fetchable(url)) Navigate2(url);
}

LRESULT WebBrowser::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p = win::PointFromLParam(lParam);
  // Points over the bar or the notice strip do not reach the page.
  const bool inPage = p.x < PixelRect().width() - kBarWidth && p.y >= NoticeHeight();
  switch (msg) {
    case kShowArrived:
      ShowArrived();
      return 0;
    case win::WM_MOUSEMOVE:
      if (inPage ? page_.MouseMove(p.x, p.y, ViewScroll()) : page_.MouseLeave()) Invalidate();
      break;
    case win::WM_MOUSELEAVE:
      if (page_.MouseLeave()) Invalidate();
      break;
    case win::WM_LBUTTONDOWN:
      // A click above the thumb's top pages up, anywhere else pages down, by the view's height
      // less a line and never less than one line.
      if (p.x >= PixelRect().width() - kBarWidth) {
        const int content = std::max(1, page_.ContentHeight());
        const int thumbTop = static_cast<int>(int64_t{ViewHeight()} * scrollY_ / content);
        ScrollTo(scrollY_ + (p.y < thumbTop ? -1 : 1) * std::max(kLineStep, ViewHeight() - kLineStep));
      } else if (inPage && page_.MouseDown(p.x, p.y, ViewScroll())) {
        Invalidate();
      }
      break;
    case win::WM_LBUTTONUP:
      if (inPage && page_.MouseUp(p.x, p.y, ViewScroll())) Invalidate();
      // The default processing runs before the navigation, because following the link may replace
      // the page.
      if (auto link = page_.TakeClickedLink()) {
        // The page may go away with the navigation: nothing of it is used after this.
        const LRESULT r = DefaultProc(msg, wParam, lParam);
        FollowLink(*link);
        return r;
      }
      break;
    case win::WM_MOUSEWHEEL: {
      // Each 120-unit notch scrolls 48 pixels; a positive delta (away from the user) scrolls up.
      const int delta = static_cast<int16_t>(HIWORD(static_cast<uint32_t>(wParam)));
      ScrollTo(scrollY_ - delta * kWheelStep / 120);
      return 0;
    }
    case win::WM_KEYDOWN:
      switch (static_cast<int>(wParam)) {
        case win::VK_UP: ScrollTo(scrollY_ - kLineStep); break;
        case win::VK_DOWN: ScrollTo(scrollY_ + kLineStep); break;
        case win::VK_PRIOR: ScrollTo(scrollY_ - std::max(kLineStep, ViewHeight() - kLineStep)); break;
        case win::VK_NEXT: ScrollTo(scrollY_ + std::max(kLineStep, ViewHeight() - kLineStep)); break;
        case win::VK_HOME: ScrollTo(0); break;
        case win::VK_END: ScrollTo(MaxScroll()); break;
        default: break;
      }
      break;
    default: break;
  }
  return DefaultProc(msg, wParam, lParam);
}

}  // namespace browser
