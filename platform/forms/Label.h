// The label: a windowless caption drawn by its container, with automatic
// size, word wrap, alignment, a transparent or opaque background and
// optional access-key characters.
#pragma once

#include "platform/forms/Control.h"

namespace forms {

class Label : public Control {
 public:
  std::string TypeName() const override { return "Label"; }
  bool IsWindowless() const override { return true; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v) { autoSize_ = v; fit(); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v; fit(); }
  int16_t Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centre
  void SetAlignment(int16_t a) { alignment_ = a; Invalidate(); }
  int16_t BackStyle() const { return backStyle_; }   // 0 transparent, 1 opaque
  void SetBackStyle(int16_t s) { backStyle_ = s; Invalidate(); }
  bool UseMnemonic() const { return useMnemonic_; }
  void SetUseMnemonic(bool v) { useMnemonic_ = v; fit(); }
  uint32_t BackColor() const { return backColor_; }
  void SetBackColor(uint32_t c) { backColor_ = c; Invalidate(); }
  uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(uint32_t c) { foreColor_ = c; Invalidate(); }
  int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int16_t s) { borderStyle_ = s; Invalidate(); }
  void SetFont(FontRef f) override;

  Event<> Change;

  void PaintWindowless(HDC dc) override;
  void CopyDesign(const Control& from) override;
  std::string AccessCaption() const override { return useMnemonic_ ? caption_ : std::string(); }

 protected:
  void OnSited() override { fit(); }
  void OnResized() override;

 private:
  UINT format() const;
  bool fit();

  std::string caption_;
  bool autoSize_ = false;
  bool wordWrap_ = false;
  int16_t alignment_ = 0;
  int16_t backStyle_ = 1;
  bool useMnemonic_ = true;
  uint32_t backColor_ = 0x8000000F;
  uint32_t foreColor_ = 0x80000012;
  int16_t borderStyle_ = 0;
  int wrapWidth_ = -1;  // the width the caption was last wrapped at
};

}  // namespace forms
