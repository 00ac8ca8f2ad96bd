// Windowed controls with a caption and colours: command buttons, check
// boxes, option buttons and frames.
#pragma once

#include "platform/forms/Control.h"

namespace forms {

class CaptionControl : public Control {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c) { caption_ = std::move(c); Invalidate(); }
  uint32_t BackColor() const { return backColor_; }
  void SetBackColor(uint32_t c) { backColor_ = c; Invalidate(); }
  uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(uint32_t c) { foreColor_ = c; Invalidate(); }
  void CopyDesign(const Control& from) override;
  std::string AccessCaption() const override { return caption_; }

 protected:
  // Draws the caption in the control's font and colour (grey while disabled);
  // with the focus mark showing, the mark goes around the caption's text.
  void DrawCaption(HDC dc, RECT r, UINT format) const;

  std::string caption_;
  uint32_t backColor_ = 0x8000000F;
  uint32_t foreColor_ = 0x80000012;
};

}  // namespace forms
