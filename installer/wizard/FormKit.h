// What the wizard's forms share: the font, colours and line break of their
// texts and the helpers that place controls and size fixed dialogs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Font.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"

namespace pkstub::wizard {

inline constexpr const char* kCrLf = "\r\n";
inline constexpr uint32_t kDarkBlue = 0x800000;
inline constexpr uint32_t kDarkRed = 0x000080;
inline constexpr uint32_t kWhite = 0xFFFFFF;

forms::FontRef Arial(double size, bool bold = false);

template <class T>
std::shared_ptr<T> Place(forms::Container& c, const std::string& name, double l, double t, double w, double h) {
  auto x = c.Add<T>(name);
  x->Move(l, t, w, h);
  return x;
}

std::shared_ptr<forms::Label> MakeLabel(forms::Container& c, const std::string& name, const std::string& caption,
                                        double l, double t, double w, double h, bool bold = false,
                                        uint32_t color = 0);
std::shared_ptr<forms::CommandButton> Button(forms::Container& c, const std::string& name, const std::string& caption,
                                             double l, double t, double w, double h, bool bold = true);
std::shared_ptr<forms::TextBox> ReadOnlyText(forms::Container& c, const std::string& name, double l, double t,
                                             double w, double h);

// Sizes the window so that its inner area is w x h twips (the layout's
// size; the frame and title bar come on top).
void FitInner(forms::Form& f, double w, double h);
// fitInner: w x h is the inner size (else the outer size).
void FixedDialog(forms::Form& f, const std::string& caption, double w, double h, bool fitInner = true);

// A number with two decimals in the person's notation.
std::string Formatted(double v);
// A folder name as a message shows it: a long one by its start and its end
// around an ellipsis, so that it stays inside the box.
std::string ShownFolder(const std::string& folder);

}  // namespace pkstub::wizard
