// One page laid out by litehtml and drawn through the drawing layer: text in
// the font engine's faces, pictures from the picture decoders, backgrounds
// and borders as filled rectangles, linear gradients. The view fetches
// nothing: the pictures and style sheets a page names are asked of its
// owner, which hands them in as they arrive. Scripts are never run and
// frames are not shown. A page reaches litehtml only as PreparePage wrote it
// (bounded depth and nodes), the engine runs on a large stack, and the
// page's pictures share one budget of decoded pixels.
#pragma once

#include <litehtml/litehtml.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/browser/GradientPainter.h"
#include "platform/browser/PageSource.h"
#include "platform/pictures/Image.h"
#include "platform/pictures/Picture.h"

namespace browser {

using win32::HDC;
using win32::RECT;

extern const char* const kDefaultStyle;

// Resolves a reference against a base address ("" base: the reference as it stands).
std::string ResolveUrl(const std::string& base, const std::string& reference);
// The lower-case scheme of an address, "" when it has none.
// Page bytes as UTF-8: UTF-8 stays (less a byte-order mark), anything else
// is read in the system's ANSI code page.
std::string PageText(const std::string& bytes);
// An address less its fragment ("#..."), and the fragment, decoded.
std::string WithoutFragment(const std::string& address);
std::optional<std::string> FragmentOf(const std::string& address);

// Bytes of decoded pixels (four per pixel) that the pictures of one page may hold.
inline constexpr int64_t kPagePictureBudget = int64_t{96} << 20;
// The style sheets of one page: each is imported once (a sheet that imports
// itself, or sheets that import each other, end at the first repeat), at
// most kMaxImportDepth deep and kMaxStyleSheets in all, and together they
// hold at most kPageStyleSheetBudget bytes; those past it are left out.
inline constexpr int kMaxImportDepth = 4;
inline constexpr size_t kMaxStyleSheets = 64;
inline constexpr int64_t kPageStyleSheetBudget = int64_t{4} << 20;

class PageView final : public litehtml::document_container {
 public:
  struct Needs {
    std::function<void(const std::string& url)> picture;
    std::function<void(const std::string& url)> styleSheet;
  };
  explicit PageView(Needs needs);
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // Parses a page (UTF-8); its address is the base of relative references.
  // False, the view unchanged, when the page cannot be had within the limits.
  bool Load(const std::string& html, const std::string& address);
  void Show(PreparedPage page, const std::string& address);
  void Clear();
  // Elements or nodes of the shown page were left out.
  bool Cut() const { return cut_; }
  bool Empty() const { return !doc_; }
  // Lays the page out for a view of this size; the page's height.
  int Layout(int width, int height);
  int ContentHeight() const { return doc_ ? doc_->height() : 0; }
  // Draws the part of the page that lies in `clip` (view pixels), scrolled up by scrollY.
  void Draw(HDC dc, int scrollY, const RECT& clip);

  // Mouse in view pixels. Each returns true when the page must be redrawn.
  bool MouseMove(int x, int y, int scrollY);
  bool MouseLeave();
  bool MouseDown(int x, int y, int scrollY);
  bool MouseUp(int x, int y, int scrollY);
  // The address of the link clicked by the last MouseUp, once.
  std::optional<std::string> TakeClickedLink();
  bool OverLink() const { return cursor_ == "pointer"; }

  const std::string& Title() const { return title_; }
  const std::string& Address() const { return address_; }
  // The picture or style sheet of an address arrived (null / nullopt: it
  // could not be had). True when the page must be laid out again.
  // A picture beyond the page's budget is left out.
  bool SetPicture(const std::string& url, std::shared_ptr<pictures::Picture> picture);
  // The caps for decoding the page's next picture: what is left of the budget.
  pictures::DecodeLimits PictureLimits() const;
  int64_t PictureBudget() const { return pictureBudget_; }
  void SetPictureBudget(int64_t bytes) { pictureBudget_ = bytes; }
  // A sheet past the page's budget (or `tooLarge`) is left out, and the page counts as cut.
  bool SetStyleSheet(const std::string& url, std::optional<std::string> text, bool tooLarge = false);
  // Style sheets asked for and not yet handed in.
  size_t PendingStyleSheets() const;
  // What is left of the budget of the page's style sheets.
  int64_t StyleSheetBytesLeft() const { return kPageStyleSheetBudget - styleSheetBytes_; }

  // An <object> element of the page in document order: the class it names
  // (a "{...}" class id or a programmatic identifier; empty when it names
  // none) and its content box in page pixels (empty when not shown).
  struct ObjectBox {
    std::string classId;
    RECT box{};
  };
  std::vector<ObjectBox> Objects() const;
  // The top (page pixels) of the element a fragment names: its id, or the
  // name of an <a>; "" and "top" name the page's top.
  std::optional<int> AnchorTop(const std::string& fragment) const;
  // The value of the first element whose name (else id) is `name`: an
  // input's value, a text area's text, another element's value attribute or
  // else its text. Nothing when no element has that name.
  std::optional<std::string> ElementValue(std::string_view name) const;

  // ---- litehtml::document_container ----
  litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override;
  void delete_font(litehtml::uint_ptr font) override;
  int text_width(const char* text, litehtml::uint_ptr font) override;
  void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font, litehtml::web_color color,
                 const litehtml::position& pos) override;
  int pt_to_px(int pt) const override;
  int get_default_font_size() const override { return 16; }
  const char* get_default_font_name() const override { return "Times New Roman"; }
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const char* src, const char* baseurl, bool redrawOnReady) override;
  void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& drawPos,
                    bool root) override;
  void set_caption(const char* caption) override;
  void set_base_url(const char* baseUrl) override;
  void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override {}
  void on_anchor_click(const char* url, const litehtml::element::ptr& el) override;
  void set_cursor(const char* cursor) override { cursor_ = cursor ? cursor : ""; }
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool validX,
                bool validY) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const char* tagName, const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

 private:
  struct Font;
  class Clipped;
  void Parse();
  // Runs litehtml's recursive work on the large stack, then asks the owner
  // for what the work found missing.
  void Deep(const std::function<void()>& work);
  std::string Resolve(const char* src, const char* baseurl) const;
  std::shared_ptr<pictures::Picture> PictureOf(const std::string& url) const;
  void DrawPicture(HDC dc, const std::string& url, const pictures::Picture& p, const litehtml::background_paint& bg);
  // A background's picture or gradient.
  void DrawImage(HDC dc, const litehtml::background_paint& bg);
  // A picture tiled kx times across and ky times down, each tile w x h.
  std::shared_ptr<pictures::Picture> TileOf(const std::string& url, const pictures::Picture& p, int w, int h, int kx,
                                            int ky);
  void Forget();

  Needs needs_;
  litehtml::context context_;
  litehtml::document::ptr doc_;
  std::string html_, address_, base_, title_, cursor_;
  std::optional<std::string> clicked_;
  std::map<litehtml::uint_ptr, std::unique_ptr<Font>> fonts_;
  litehtml::uint_ptr nextFont_ = 1;
  // Asked for; null until (or unless) the picture arrived.
  std::map<std::string, std::shared_ptr<pictures::Picture>> pictures_;
  std::map<std::string, std::optional<std::string>> styleSheets_;
  int64_t styleSheetBytes_ = 0;
  // The sheets handed to the engine in its current parse, by their import depth.
  std::map<std::string, int> imported_;
  GradientPainter gradients_;
  // Small background pictures tiled into larger ones, by address and tiling.
  std::map<std::tuple<std::string, int, int, int, int>, std::shared_ptr<pictures::Picture>> tiles_;
  int64_t pictureBytes_ = 0, pictureBudget_ = kPagePictureBudget;
  // Pictures and style sheets asked for by the engine, not yet by the owner.
  std::vector<std::pair<std::string, bool /*styleSheet*/>> asked_;
  bool cut_ = false;
  std::vector<litehtml::position> clips_;
  HDC measure_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace browser
