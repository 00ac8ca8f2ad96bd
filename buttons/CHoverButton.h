// Turns a picture box into a hover button: subclasses its window, tracks
// hover and press with the mouse capture, paints the frame or edge, the state
// picture and the caption over the box's own background, and reports Click,
// MouseEnter and MouseLeave.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "buttons/IMessageTarget.h"
#include "platform/forms/Event.h"
#include "platform/forms/PictureBox.h"

namespace btns {

class CHoverButton final : public IMessageTarget {
 public:
  CHoverButton() = default;
  ~CHoverButton() override;
  CHoverButton(const CHoverButton&) = delete;
  CHoverButton& operator=(const CHoverButton&) = delete;

  int32_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int32_t style);
  COLORREF EdgeColor() const { return edgeColor_; }
  void SetEdgeColor(COLORREF c);
  COLORREF DisabledEdgeColor() const { return disabledEdgeColor_; }
  void SetDisabledEdgeColor(COLORREF c);
  int16_t Enabled() const { return enabled_; }
  void SetEnabled(int16_t v);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c);
  void Attach(std::shared_ptr<forms::PictureBox> surface);
  int16_t FontBold() const { return fontBold_; }
  void SetFontBold(int16_t v);
  void Detach();
  void Redraw();
  void SetStatePic(std::shared_ptr<forms::PictureBox> picture);
  int16_t TextMode() const { return textMode_; }
  void SetTextMode(int16_t m);

  forms::Event<> Click;
  forms::Event<> MouseEnter;
  forms::Event<> MouseLeave;

  LRESULT Message(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The tracking state, for callers that show it.
  bool Hover() const { return hover_; }
  bool Pressed() const { return pressed_; }
  bool Down() const { return down_; }
  UINT RaisedEdge() const { return raisedEdge_; }
  UINT SunkenEdge() const { return sunkenEdge_; }

 private:
  bool IsPointInRect(LPARAM lParam) const;
  void TrackPointer(LPARAM lParam);
  void Press(WPARAM wParam);
  void Release();
  void Paint(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // The state picture with the caption as TextMode places them.
  void PaintStatePicture(HDC dc, RECT r, int w, int h, const std::string& caption);
  void RedrawIfAttached();

  int16_t fontBold_ = 0;
  COLORREF edgeColor_ = 0;
  COLORREF disabledEdgeColor_ = 0;
  int16_t enabled_ = 0;
  std::shared_ptr<forms::PictureBox> surface_;
  std::shared_ptr<forms::PictureBox> statePicture_;
  std::string caption_ = "Command";
  int32_t borderStyle_ = 1;
  UINT raisedEdge_ = gdi::BDR_RAISEDINNER;
  UINT sunkenEdge_ = gdi::BDR_SUNKENINNER;
  int16_t textMode_ = 0;
  bool hover_ = false;
  bool pressed_ = false;
  bool down_ = false;
};

}  // namespace btns
