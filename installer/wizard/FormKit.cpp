/*
 * Helpers shared by the wizard forms. Labels, buttons and read-only text boxes are placed and
 * styled in Arial. Fixed dialogs are sized by their inner area. Numbers and folder names are
 * formatted for messages.
 */
#include "installer/wizard/FormKit.h"

#include <cstdio>

#include "platform/forms/Screen.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/win/WindowPos.h"

namespace pkstub::wizard {

forms::FontRef Arial(double size, bool bold) { return forms::Font::Create("Arial", size, bold); }

std::shared_ptr<forms::Label> MakeLabel(forms::Container& c, const std::string& name, const std::string& caption, double l,
                            double t, double w, double h, bool bold, uint32_t color) {
  auto x = Place<forms::Label>(c, name, l, t, w, h);
  // BackStyle 0 makes the label transparent, so it takes the colour of whatever lies under it.
  x->SetBackStyle(0);
  x->SetWordWrap(true);
  x->SetFont(Arial(8.25, bold));
  x->SetForeColor(color);
  x->SetCaption(caption);
  return x;
}

std::shared_ptr<forms::CommandButton> Button(forms::Container& c, const std::string& name, const std::string& caption,
                                      double l, double t, double w, double h, bool bold) {
  auto b = Place<forms::CommandButton>(c, name, l, t, w, h);
  b->SetFont(Arial(8.25, bold));
  b->SetCaption(caption);
  return b;
}

std::shared_ptr<forms::TextBox> ReadOnlyText(forms::Container& c, const std::string& name, double l, double t,
                                             double w, double h) {
  auto x = Place<forms::TextBox>(c, name, l, t, w, h);
  x->SetMultiLine(true);
  x->SetScrollBars(forms::vbVertical);
  x->SetLocked(true);
  x->SetBackColor(kWhite);
  x->SetForeColor(0);
  return x;
}

void FitInner(forms::Form& f, double w, double h) {
  win32::RECT outer{}, inner{};
  // If either rectangle can't be read, the size stays unchanged.
  if (!win::GetWindowRect(f.hWnd(), &outer) || !win::GetClientRect(f.hWnd(), &inner)) return;
  // The frame's extra size, in pixels, is turned into twips and added. For example, an outer width
  // of 400 px, an inner width of 392 px and 15 twips per pixel make the width w + 120.
  f.Move(f.Left(), f.Top(), w + (outer.width() - inner.width()) * forms::ScreenTwipsPerPixelX(),
         h + (outer.height() - inner.height()) * forms::ScreenTwipsPerPixelY());
}

void FixedDialog(forms::Form& f, const std::string& caption, double w, double h, bool fitInner) {
  f.SetBorderStyle(forms::vbFixedDialog);
  f.SetControlBox(false);
  f.SetShowInTaskbar(false);
  f.SetCaption(caption);
  f.Move(0, 0, w, h);
  // The fit runs once the form has loaded, when its window exists, and it holds a reference to f.
  if (fitInner) f.Loaded.connectForSourceLife([&f, w, h] { FitInner(f, w, h); });
}

std::string Formatted(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  // "%.2f" always writes a point, which is then swapped for the locale's decimal sign. For
  // example, 1.5 becomes "1,50" where the comma is used.
  return text::Replace(buf, ".", std::string(1, text::CurrentNumberLocale().decimal));
}

std::string ShownFolder(const std::string& folder) {
  constexpr int64_t kHead = 30, kTail = 40;
  // Up to 80 characters the name is shown whole. For example, a 100-character name becomes its
  // first 30 characters, the ellipsis and its last 40.
  if (text::Len(folder) <= kHead + kTail + 10) return folder;
  return text::Left(folder, kHead) + "\xE2\x80\xA6" + text::Right(folder, kTail);
}

}  // namespace pkstub::wizard
