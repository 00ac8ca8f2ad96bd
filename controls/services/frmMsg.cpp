#include "controls/services/frmMsg.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <string_view>
#include <vector>

#include "controls/services/Mod_Global.h"
#include "platform/forms/BoxStop.h"
#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Numbers.h"
#include "platform/win/Paint.h"
#include "platform/win/WindowSystem.h"

namespace kevor {

namespace {

constexpr double kTwips = forms::kTwipsPerPixel;
constexpr uint32_t kBack = 0xF0E0E0;
constexpr double kStopHeight = 24;  // the stop check above the buttons

double N(double v) { return text::RoundHalfEven(v); }

HoverButtonDesign MessageButton(const char* caption, bool disabledEdge) {
  HoverButtonDesign d;
  d.caption = caption;
  d.backColor = 0xE0E0E0;
  if (disabledEdge) d.disabledEdgeColor = 0;
  return d;
}

// Pixels of a text in the font of a windowed control.
double TextWidthIn(const forms::Control& c, std::string_view text) {
  if (!c.GetFont()) return 0;
  const win32::HDC dc = win::GetDC(c.hWnd());
  if (!dc) return 0;
  gdi::SelectObject(dc, c.GetFont()->Handle());
  win32::SIZE size{};
  const bool ok = gdi::GetTextExtentPoint32(dc, text, &size);
  win::ReleaseDC(c.hWnd(), dc);
  return ok ? size.cx : 0;
}

// A text box shows no tab. The lines with a tab form a table: the text after
// each line's first tab starts as near as blanks allow to one pixel column,
// right of the widest text before a tab (its trailing blanks left out) and
// one blank.
std::string AlignTabs(const std::string& text, const std::function<double(std::string_view)>& width) {
  std::vector<std::string> lines;
  for (size_t at = 0;;) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  const auto label = [](const std::string& line) {
    std::string l = line.substr(0, line.find('\t'));
    while (!l.empty() && l.back() == ' ') l.pop_back();
    return l;
  };
  double column = 0;
  for (const auto& line : lines)
    if (line.find('\t') != std::string::npos) column = std::max(column, width(label(line) + " "));
  std::string out;
  for (const auto& line : lines) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      out += line;
      continue;
    }
    // At least one blank; then the count whose end lies nearest the column.
    std::string l = label(line) + ' ';
    while (true) {
      const double now = width(l), next = width(l + ' ');
      if (next <= now || std::abs(next - column) >= std::abs(now - column)) break;
      l += ' ';
    }
    std::string rest = line.substr(tab + 1);
    std::replace(rest.begin(), rest.end(), '\t', ' ');
    out += l + rest;
  }
  return out;
}

}  // namespace

frmMsg::frmMsg() { DialogFrame::SetupForm(*this, kBack, 5280, 2985); }

void frmMsg::Design() {
  frame.Build(*this, 4935, true);

  Text1 = Add<forms::TextBox>("Text1");
  Text1->SetBorderStyle(0);
  Text1->SetMultiLine(true);
  Text1->SetLocked(true);
  Text1->SetBackColor(kBack);

  Label1 = Add<forms::Label>("Label1");
  Label1->SetVisible(false);
  Label1->SetBackStyle(0);
  Label1->SetUseMnemonic(false);
  Label1->SetWordWrap(true);
  Label1->SetAutoSize(true);

  if (forms::BoxStopOffered()) {
    Stop = Add<forms::CheckBox>("Stop");
    Stop->SetBackColor(kBack);
  }

  Image1 = Add<forms::Image>("Image1");
  Image1->Move(135 / kTwips, 480 / kTwips, 480 / kTwips, 480 / kTwips);
  for (int style : {kMsgStop, kMsgQuestion, kMsgWarning, kMsgInformation}) {
    auto img = std::make_shared<forms::Image>();
    img->SetVisible(false);
    Add(img, "Image2", style);
    img->SetPicture(DialogPictures::Icon(style));
    Image2[style] = img;
  }

  const double w = 1500 / kTwips, h = 375 / kTwips, top = ScaleHeight() - h - 5;
  Command1 = PlaceHoverButton(*this, "Command1", (ScaleWidth() - w) / 2, top, w, h, MessageButton("OK", false).Bag());
  Command2 = PlaceHoverButton(*this, "Command2", ScaleWidth() / 2 + 2, top, w, h, MessageButton("Nein", true).Bag(),
                              false);
  Command3 = PlaceHoverButton(*this, "Command3", ScaleWidth() / 2 - w - 2, top, w, h, MessageButton("Ja", true).Bag(),
                              false);

  // Tab goes through the buttons as they stand, left to right; the copy of
  // the message is no stop (a click selects in it).
  if (Command3) Command3->SetTabIndex(0);
  if (Command2) Command2->SetTabIndex(1);
  if (Command1) Command1->SetTabIndex(2);
  Text1->SetTabIndex(3);
  Text1->SetTabStop(false);

  OnHoverClick(Command1, [this] { Command1_Click(); });
  OnHoverClick(Command2, [this] { Command2_Click(); });
  OnHoverClick(Command3, [this] { Command3_Click(); });
  OnHoverClick(frame.Beenden, [this] { Unload(); });
  // Escape closes the box as its close symbol does.
  SetCancelButton(frame.Beenden, [this] { Unload(); });
  frame.Picture1->Resize.connectForSourceLife([this] { Picture1_Resize(); });
  Resize.connectForSourceLife([this] { DialogFrame::Centre(*this); });
  Activate.connectForSourceLife([this] { FocusOnShow(); });
  Loaded.connectForSourceLife([this] { Form_Load(); });
}

void frmMsg::Form_Load() {
  DialogFrame::Centre(*this);
  if (Mod_Global::LanguageCode == 1) {
    SetHoverCaption(Command1, "OK");
    SetHoverCaption(Command2, "No");
    SetHoverCaption(Command3, "Yes");
  }
  if (Stop)
    Stop->SetCaption(Mod_Global::LanguageCode == 1 ? "Show &no more boxes of this page"
                                                   : "&Keine weiteren Meldungen dieser Seite anzeigen");
}

void frmMsg::Picture1_Resize() {
  if (frame.Beenden)
    CarryOn([&] { frame.Beenden->Move(frame.Picture1->ScaleWidth() - frame.Beenden->Width() - 2, 1); });
}

void frmMsg::Command1_Click() { Unload(); }

void frmMsg::Command2_Click() {
  SetTag("7");
  Hide();
}

void frmMsg::Command3_Click() {
  SetTag("6");
  Hide();
}

// The focus asked for while the box was still hidden is given once it shows.
void frmMsg::FocusOnShow() {
  if (focus_) CarryOn([&] { focus_->SetFocus(); });
  focus_.reset();
}

// The frame's width and height in twips (outer size less the inner).
std::pair<double, double> frmMsg::FrameSize() {
  double bw = 0, bh = 0;
  CarryOn([&] {
    SetScaleMode(forms::vbTwips);
    bw = N(Width() - ScaleWidth());
    bh = N(Height() - ScaleHeight());
    SetScaleMode(forms::vbPixels);
  });
  return {bw, bh};
}

// The caller's picture, else the style's own icon; false for neither.
bool frmMsg::ShowIcon(const forms::PictureRef& picture, int32_t style) {
  const bool styled = style == kMsgStop || style == kMsgStopOk || style == kMsgQuestion || style == kMsgWarning ||
                      style == kMsgInformation || style == kMsgQuestionNo;
  if (picture) {
    Image1->SetPicture(picture);
  } else if (styled) {
    const int key = style == kMsgStopOk ? kMsgStop : style == kMsgQuestionNo ? kMsgQuestion : style;
    Image1->SetPicture(Image2[key]->Picture());
    Image1->SetVisible(true);
  }
  return picture != nullptr || styled;
}

// The message wraps at most 400 pixels wide; the box takes its size around
// it and places it with the icon.
void frmMsg::LayOutMessage(const std::string& message, bool hasIcon) {
  const std::pair<double, double> frameSize = FrameSize();
  const double bw = frameSize.first, bh = frameSize.second;
  const double lw = std::min(N(Surface().TextWidth(message) + 80), 400.0);
  Label1->SetWidth(lw);
  Label1->SetCaption(message);
  win::DoEvents();

  const double buttonH = Command1 ? Command1->Height() : 375 / kTwips;
  const double h = N(buttonH + Label1->Height() + 45 + (Stop ? kStopHeight : 0));
  const double w = std::max(N(Label1->Width() + 80) + (hasIcon ? 40 : 0), 400.0);
  CarryOn([&] { Move(Left(), Top(), bw + w * kTwips, bh + h * kTwips); });

  if (hasIcon) {
    Label1->Move((ScaleWidth() - 40 - Label1->Width()) / 2 + 40, 30);
    Image1->Move((Label1->Left() - Image1->Width()) / 2, Label1->Top());
  } else {
    Label1->Move((ScaleWidth() - Label1->Width()) / 2, 30);
  }
}

// A question keeps Yes and No with a picture of the caller's too: as OK
// alone it could only be answered "no". The first button takes the focus
// and Enter.
void frmMsg::PlaceButtons(int32_t style) {
  const double buttonH = Command1 ? Command1->Height() : 375 / kTwips;
  const double top = ScaleHeight() - buttonH - 5;
  if (Stop) Stop->Move(10, top - kStopHeight, ScaleWidth() - 20, 20);
  if (style == kMsgQuestion || style == kMsgQuestionNo) {
    if (Command1) Command1->SetVisible(false);
    if (Command3 && Command2) {
      CarryOn([&] { Command3->Move(ScaleWidth() / 2 - Command2->Width() - 2, top); });
      CarryOn([&] { Command2->Move(ScaleWidth() / 2 + 2, top); });
    }
    if (Command3) Command3->SetVisible(true);
    if (Command2) Command2->SetVisible(true);
    focus_ = style == kMsgQuestion ? Command3 : Command2;
  } else {
    if (Command1) CarryOn([&] { Command1->Move((ScaleWidth() - Command1->Width()) / 2, top); });
    focus_ = Command1;
  }
  if (focus_ == Command3) SetDefaultButton(Command3, [this] { Command3_Click(); });
  else if (focus_ == Command2) SetDefaultButton(Command2, [this] { Command2_Click(); });
  else SetDefaultButton(Command1, [this] { Command1_Click(); });
  SetKeyPress(Command1, [this] { Command1_Click(); });
  SetKeyPress(Command2, [this] { Command2_Click(); });
  SetKeyPress(Command3, [this] { Command3_Click(); });
  if (focus_ && focus_->SetFocus()) focus_.reset();
}

void frmMsg::SetInfo(const std::string& message, const forms::PictureRef& picture, const std::string& title,
                     int32_t style) {
  frame.Label2->SetCaption(title.empty() ? "KEVOR Lomtra" : title);
  // The window's own name too, for the desktop's task list (no title bar shows it).
  SetCaption(frame.Label2->Caption());

  LayOutMessage(message, ShowIcon(picture, style));
  PlaceButtons(style);

  // The visible, selectable copy of the message; tabbed lines as a table.
  // The text box keeps a pixel above its lines: one more below keeps all of
  // them in view, so nothing scrolls the first one away.
  Text1->SetText(AlignTabs(Label1->Caption(), [this](std::string_view t) { return TextWidthIn(*Text1, t); }));
  Text1->Move(Label1->Left(), Label1->Top(), Label1->Width(), Label1->Height() + 1);

  DialogFrame::Centre(*this);
}

}  // namespace kevor
