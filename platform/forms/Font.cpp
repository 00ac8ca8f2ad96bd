/*
 * Holds a font's attributes and builds the drawing layer's handle for them lazily. Each setter
 * stores its value and calls changed(), which drops the handle and calls the listeners. The next
 * Handle() builds a new handle, using the process-wide face override when one is set.
 */
#include "platform/forms/Font.h"

#include <cstring>

#include "platform/gdi/Gdi.h"

namespace forms {

namespace {
// Shared by every Font; while it is empty, each font draws with its own name.
std::string& Override() {
  static std::string face;
  return face;
}
}  // namespace

std::shared_ptr<Font> Font::Create(std::string name, double size, bool bold) {
  std::shared_ptr<Font> f(new Font());
  f->name_ = std::move(name);
  // A size of zero or less falls back to 8.25.
  f->size_ = size > 0 ? size : 8.25;
  f->bold_ = bold;
  return f;
}

Font::~Font() {
  if (handle_) gdi::DeleteObject(handle_);
}

void Font::SetFaceOverride(std::string face) { Override() = std::move(face); }
const std::string& Font::FaceOverride() { return Override(); }

// Iterates a copy, so a listener that adds or removes listeners during the call leaves this loop
// valid.
void Font::changed() {
  if (handle_) gdi::DeleteObject(handle_);
  handle_ = 0;
  auto copy = listeners_;
  for (auto& [id, f] : copy)
    if (f) f();
}

void Font::SetName(std::string v) { name_ = std::move(v); changed(); }
void Font::SetSize(double v) {
  // Sizes of zero or less, NaN (which fails v > 0) and sizes above 2048 are ignored, with no
  // notification.
  if (!(v > 0) || v > 2048) return;
  size_ = v;
  changed();
}
void Font::SetBold(bool v) { bold_ = v; changed(); }
void Font::SetItalic(bool v) { italic_ = v; changed(); }
void Font::SetUnderline(bool v) { underline_ = v; changed(); }
void Font::SetStrikethrough(bool v) { strike_ = v; changed(); }

// The copy gets no listeners, and it builds its own handle at its first Handle().
std::shared_ptr<Font> Font::Clone() const {
  auto f = Create(name_, size_, bold_);
  f->italic_ = italic_;
  f->underline_ = underline_;
  f->strike_ = strike_;
  return f;
}

// Compares attributes only, not handles or listeners.
bool Font::SameAs(const Font& o) const {
  return name_ == o.name_ && size_ == o.size_ && bold_ == o.bold_ && italic_ == o.italic_ &&
         underline_ == o.underline_ && strike_ == o.strike_;
}

win32::HFONT Font::Handle() {
  // The cached handle is reused only when it was made for the same face, so changing the override
  // rebuilds it here.
  const std::string& face = Override().empty() ? name_ : Override();
  if (handle_ && handleFace_ == face) return handle_;
  if (handle_) gdi::DeleteObject(handle_);
  gdi::LOGFONT lf;
  lf.lfHeight = gdi::FontHeightFromPoints(size_);
  lf.lfWeight = bold_ ? gdi::FW_BOLD : gdi::FW_NORMAL;
  lf.lfItalic = italic_;
  lf.lfUnderline = underline_;
  lf.lfStrikeOut = strike_;
  std::strncpy(lf.lfFaceName, face.c_str(), gdi::LF_FACESIZE - 1);
  handle_ = gdi::CreateFontIndirect(&lf);
  handleFace_ = face;
  return handle_;
}

int Font::OnChanged(std::function<void()> f) {
  listeners_.emplace_back(nextListener_, std::move(f));
  // Ids count up from 1, one per call, and the caller passes the id back to RemoveOnChanged.
  return nextListener_++;
}

void Font::RemoveOnChanged(int id) {
  // An unknown id removes nothing.
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

const automation::TypeInfo& Font::typeInfo() const {
  using automation::Args;
  using automation::Variant;
  // Built at the first call and shared by every Font.
  static automation::TypeInfo info = [] {
    automation::TypeInfo t("StdFont");
    automation::Members<Font>(t)
        .prop(0, "Name", [](Font& f, Args&) { return Variant(f.Name()); },
              [](Font& f, Args&, const Variant& v) { f.SetName(v.toString()); })
        .prop(2, "Size", [](Font& f, Args&) { return Variant(f.Size()); },
              [](Font& f, Args&, const Variant& v) { f.SetSize(v.toR8()); })
        .prop(3, "Bold", [](Font& f, Args&) { return Variant::boolean(f.Bold()); },
              [](Font& f, Args&, const Variant& v) { f.SetBold(v.toBool()); })
        .prop(4, "Italic", [](Font& f, Args&) { return Variant::boolean(f.Italic()); },
              [](Font& f, Args&, const Variant& v) { f.SetItalic(v.toBool()); })
        .prop(5, "Underline", [](Font& f, Args&) { return Variant::boolean(f.Underline()); },
              [](Font& f, Args&, const Variant& v) { f.SetUnderline(v.toBool()); })
        .prop(6, "Strikethrough", [](Font& f, Args&) { return Variant::boolean(f.Strikethrough()); },
              [](Font& f, Args&, const Variant& v) { f.SetStrikethrough(v.toBool()); });
    return t;
  }();
  return info;
}

}  // namespace forms
