// Our own colour dialog: 48 basic colours, the caller's 16 custom colours,
// and a folded area to define a colour by its red, green and blue parts and
// add it to the custom colours.
#pragma once

#include <array>
#include <memory>

#include "platform/commdlg/Provider.h"
#include "platform/commdlg/SwatchGrid.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"

namespace commdlg {

// The basic colours, row by row.
const std::array<COLORREF, 48>& BasicColors();

class ColorDialog final : public forms::Form {
 public:
  explicit ColorDialog(ColorRequest request);

  ColorAnswer Run();

  // ---- what the user does ----
  void PickBasic(int index);
  void PickCustom(int index);
  void SetRgb(int red, int green, int blue);
  void Unfold();
  void AddToCustom();
  void Confirm();
  void Cancel();

  // ---- state ----
  COLORREF Current() const { return current_; }
  bool Unfolded() const { return unfolded_; }
  const std::array<COLORREF, 16>& Custom() const { return custom_; }
  const std::shared_ptr<SwatchGrid>& BasicGrid() const { return basic_; }
  const std::shared_ptr<forms::CommandButton>& DefineButton() const { return define_; }
  const std::shared_ptr<forms::CommandButton>& OkButton() const { return ok_; }
  const std::shared_ptr<forms::CommandButton>& CancelButton() const { return cancel_; }

 protected:
  void Design() override;

 private:
  void show(COLORREF c);
  void rgbTyped();

  ColorRequest request_;
  ColorAnswer answer_;
  COLORREF current_ = 0;
  std::array<COLORREF, 16> custom_{};
  int nextCustom_ = 0;
  bool unfolded_ = false;
  bool syncing_ = false;
  std::shared_ptr<SwatchGrid> basic_, customGrid_;
  std::shared_ptr<forms::CommandButton> define_, ok_, cancel_, add_;
  std::shared_ptr<forms::PictureBox> preview_;
  std::shared_ptr<forms::TextBox> red_, green_, blue_;
};

}  // namespace commdlg
