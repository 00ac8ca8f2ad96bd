// The framework's font object: face, size in points and styles, shared by
// reference between a control and whoever assigned it. A change notifies the
// users of the font, which select the new face at their next drawing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/automation/Dispatch.h"
#include "platform/base/WinTypes.h"

namespace forms {

class Font : public automation::Dispatch {
 public:
  static std::shared_ptr<Font> Create(std::string name = "MS Sans Serif", double size = 8.25, bool bold = false);
  ~Font() override;

  const std::string& Name() const { return name_; }
  double Size() const { return size_; }
  bool Bold() const { return bold_; }
  bool Italic() const { return italic_; }
  bool Underline() const { return underline_; }
  bool Strikethrough() const { return strike_; }
  void SetName(std::string v);
  void SetSize(double v);
  void SetBold(bool v);
  void SetItalic(bool v);
  void SetUnderline(bool v);
  void SetStrikethrough(bool v);

  std::shared_ptr<Font> Clone() const;
  bool SameAs(const Font& o) const;

  // The drawing layer's font for the current attributes (owned by this object).
  win32::HFONT Handle();

  // Called after every change.
  int OnChanged(std::function<void()> f);
  void RemoveOnChanged(int id);

  // Tests draw every face with one font (the drawing layer's exact test face).
  static void SetFaceOverride(std::string face);
  static const std::string& FaceOverride();

  const automation::TypeInfo& typeInfo() const override;

 private:
  Font() = default;
  void changed();

  std::string name_;
  double size_ = 8.25;
  bool bold_ = false, italic_ = false, underline_ = false, strike_ = false;
  win32::HFONT handle_ = 0;
  std::string handleFace_;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextListener_ = 1;
};

using FontRef = std::shared_ptr<Font>;

}  // namespace forms
