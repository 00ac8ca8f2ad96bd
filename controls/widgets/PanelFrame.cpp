/*
 * Builds and maintains the frame of a floating panel on the panel it is given. Build creates the
 * background, the two caption labels, the close label and the border and separator lines, and
 * wires presses to dragging and the close click to Close. Layout, run on each resize, moves these
 * parts and any list and combo handed in through SetList and SetCombo to the places
 * LayoutPanelFrame gives; Build must come first, since Layout uses the parts directly. SetCaption
 * may widen the panel through FitCaption. Drag hands the panel to the system's move loop and then
 * reports its new screen position through Moved.
 */
#include "controls/widgets/PanelFrame.h"

#include <cmath>

#include "controls/widgets/PanelFrameLayout.h"
#include "controls/widgets/WidgetResources.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Font.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Resources.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/win/Paint.h"
#include "platform/win/WindowSystem.h"

namespace kevor::widgets {

using namespace win32;

namespace {

constexpr double kCaptionHeight = 15;
constexpr double kCloseWidth = 14, kCloseHeight = 16;

// Runs during static initialisation, when the library loads; the comma expression lets the call
// initialise a constant.
const bool g_registered = (RegisterWidgetResources(), true);

}  // namespace

void RegisterWidgetResources() {
  // Adds the resource only when it is absent, so the repeated call from LoadBackground registers
  // it once.
  if (!forms::HasResource("METAL", forms::kRawDataResource, kLibraryName))
    forms::AddResource(kLibraryName, "METAL", resources::Metal());
}

PanelFrame::PanelFrame(forms::UserControl& panel, PanelFrameSpec spec) : panel_(panel), spec_(std::move(spec)) {}

std::shared_ptr<forms::LineControl> PanelFrame::AddLine(forms::Container& into, const char* name, int index,
                                                        uint32_t color) {
  auto line = std::make_shared<forms::LineControl>();
  line->SetBorderColor(color);
  line->SetEnabled(false);  // lines take no mouse input: presses reach what lies under them
  into.Add(line, name, index);
  return line;
}

void PanelFrame::Build() {
  panel_.Surface().SetScaleMode(forms::vbPixels);
  panel_.SetMousePointer(forms::vbArrow);

  WMF = std::make_shared<forms::Image>();
  panel_.Add(WMF, "WMF");

  // The white copy first, so the black one is drawn over it.
  for (int i : {1, 0}) {
    auto label = std::make_shared<forms::Label>();
    label->SetBackStyle(0);
    label->SetFont(forms::Font::Create("Arial", 9));
    label->SetForeColor(i == 0 ? 0x000000 : kWhite);
    label->SetCaption(spec_.captionGerman);
    panel_.Add(label, "Label1", i);
    // Copy 1 lands at (4, 4), one pixel right of and below the black copy at (3, 3); the width of
    // 100 lasts until Layout sets the caption width.
    label->Move(3 + i, 3.0 + i, 100, kCaptionHeight);
    Label1[i] = label;
  }

  Label2 = std::make_shared<forms::Label>();
  Label2->SetBackStyle(0);
  Label2->SetAlignment(2);
  Label2->SetCaption("X");
  Label2->SetFont(forms::Font::Create("MS Sans Serif", 9.75, true));
  Label2->SetToolTipText(kCloseTipGerman);
  Try([&] {
    Label2->SetMouseIcon(pictures::LoadPictureFromBytes(resources::HandCursor()));
    Label2->SetMousePointer(forms::vbCustom);
  });
  panel_.Add(Label2, "Label2");
  // At x 100 only until Layout moves it to closeLeft.
  Label2->Move(100, 3.0, kCloseWidth, kCloseHeight);

  for (int i = 0; i < 4; ++i) Line2[i] = AddLine(panel_, "Line2", i, i < 2 ? kWhite : kGrey);
  // Both separators share the control name Line1; the indices from the spec tell them apart.
  SeparatorGrey = AddLine(panel_, "Line1", spec_.separatorGreyIndex, kGrey);
  SeparatorWhite = AddLine(panel_, "Line1", spec_.separatorWhiteIndex, kWhite);

  // The bare panel drags only with the left button; the background and captions follow
  // spec_.anyButtonDrags.
  panel_.MouseDown.connect(links_, [this](int16_t& b, int16_t&, float&, float&) { Drag(b, false); });
  WMF->MouseDown.connect(links_, [this](int16_t& b, int16_t&, float&, float&) { Drag(b, spec_.anyButtonDrags); });
  for (auto& label : Label1)
    label->MouseDown.connect(links_, [this](int16_t& b, int16_t&, float&, float&) { Drag(b, spec_.anyButtonDrags); });
  Label2->Click.connect(links_, [this] { Close(); });
}

void PanelFrame::LoadBackground() {
  Try([&] {
    RegisterWidgetResources();
    const std::vector<uint8_t> bytes = forms::LoadResData("METAL", forms::kRawDataResource, kLibraryName);
    // Only a decoded picture replaces the current one; a null result leaves the background as it
    // was.
    if (auto picture = pictures::LoadPictureFromBytes(bytes)) WMF->SetPicture(std::move(picture));
  });
}

void PanelFrame::SetList(std::shared_ptr<forms::Control> fl) {
  FL = std::move(fl);
  // The list's design top is kept here and used as the content top in every Layout.
  if (FL) flTop_ = FL->Top();
  if (FL) FL->SetToolTipText(spec_.listTipGerman);
}

void PanelFrame::SetCombo(std::shared_ptr<forms::Control> combo) {
  Combo1 = std::move(combo);
  // Only the combo's top is kept; Layout sets its left and width but leaves its top and height.
  if (Combo1) comboTop_ = Combo1->Top();
}

void PanelFrame::Layout() {
  const double w = panel_.ScaleWidth(), h = panel_.ScaleHeight();
  // Without Label2 the layout uses kCloseWidth.
  const PanelFrameLayout l = LayoutPanelFrame(w, h, Label2 ? Label2->Width() : kCloseWidth, flTop_);
  Try([&] {
    WMF->SetStretch(l.stretchBackground);
    WMF->Move(0, 0.0);
    // The background is sized only when stretched; otherwise only its position is set.
    if (l.stretchBackground) WMF->Move(0, 0.0, l.background.width, l.background.height);
  });
  Try([&] { SeparatorGrey->SetPoints(l.separatorGrey.x1, l.separatorGrey.y1, l.separatorGrey.x2, l.separatorGrey.y2); });
  Try([&] {
    SeparatorWhite->SetPoints(l.separatorWhite.x1, l.separatorWhite.y1, l.separatorWhite.x2, l.separatorWhite.y2);
  });
  for (int i = 0; i < 4; ++i)
    Try([&] { Line2[i]->SetPoints(l.border[i].x1, l.border[i].y1, l.border[i].x2, l.border[i].y2); });
  // Each copy keeps its offset: copy 1 moves to (captionLeft + 1, captionTop + 1).
  for (int i = 0; i < 2; ++i) Try([&] { Label1[i]->Move(l.captionLeft + i, l.captionTop + i, l.captionWidth); });
  Try([&] { Label2->Move(l.closeLeft, l.closeTop); });
  if (FL) Try([&] { FL->Move(l.content.left, l.content.top, l.content.width, l.content.height); });
  if (Combo1) Try([&] { Combo1->Move(l.content.left, comboTop_, l.content.width); });
}

void PanelFrame::SetLanguage(int32_t code) {
  // Only code 1 selects English; any other value sets the German texts again.
  const bool en = code == 1;
  if (Label2) Try([&] { Label2->SetToolTipText(en ? kCloseTipEnglish : kCloseTipGerman); });
  Try([&] { SetCaption(en ? spec_.captionEnglish : spec_.captionGerman); });
  if (FL) Try([&] { FL->SetToolTipText(en ? spec_.listTipEnglish : spec_.listTipGerman); });
}

void PanelFrame::SetCaption(const std::string& text) {
  for (auto& label : Label1)
    if (label) Try([&] { label->SetCaption(text); });
  // Refits after every caption change; the fit only ever widens the panel.
  FitCaption();
}

// A panel too narrow for its caption beside the close symbol grows to fit it.
void PanelFrame::FitCaption() {
  // A frame before Build, or a label without a font, has nothing to measure with and is left as it
  // is.
  if (!Label1[0] || !Label1[0]->GetFont()) return;
  const HWND h = panel_.hWnd();
  const SIZE outer = OuterSize(panel_);
  // Without a window or an outer width there is no size to compare against, so nothing is
  // measured.
  if (!h || outer.cx <= 0) return;
  SIZE text{};
  // Measured on a memory DC: the panel's own DC would make its window's
  // surface now, at a size the fit may change, even for a hidden panel.
  const HDC dc = gdi::CreateCompatibleDC(0);
  if (!dc) return;
  gdi::SelectObject(dc, Label1[0]->GetFont()->Handle());
  const bool measured = gdi::GetTextExtentPoint32(dc, Label1[0]->Caption(), &text);
  gdi::DeleteDC(dc);
  if (!measured) return;
  // Worked: text 90 wide and close 14 need 3 + 90 + 1 + 2 + 14 + 3 = 113; a narrower panel grows
  // to 113 and keeps its height.
  const double need = PanelWidthForCaption(text.cx, Label2 ? Label2->Width() : kCloseWidth);
  // The need is rounded up so the caption is never cut by a fraction of a pixel.
  if (outer.cx < need) SetOuterSize(panel_, static_cast<int>(std::ceil(need)), outer.cy);
}

std::string PanelFrame::Caption() const { return Label1[0] ? Label1[0]->Caption() : std::string(); }

void PanelFrame::PressOnCaptionOrBackground(int16_t button) { Drag(button, spec_.anyButtonDrags); }

void PanelFrame::Drag(int16_t button, bool anyButton) {
  // With anyButton set, every button counts as the left one.
  if (anyButton) button = forms::vbLeftButton;
  if (button != forms::vbLeftButton) return;
  const HWND hwnd = panel_.hWnd();
  if (!hwnd) return;
  // The size pointer shows during the move and returns to the default after the send comes back.
  panel_.SetMousePointer(forms::vbSizePointer);
  POINT cursor{};
  win::GetCursorPos(&cursor);
  // The platform's own move loop runs inside this send until the button is
  // released; other messages are handled meanwhile.
  win::ReleaseCapture();
  // A press posted as a caption hit makes the system move the window itself.
  win::SendMessage(hwnd, win::WM_NCLBUTTONDOWN, win::HTCAPTION, win32::MAKELPARAM(cursor.x, cursor.y));
  panel_.SetMousePointer(forms::vbDefault);
  RECT r{};
  // Moved reports the window's screen top-left after every drag, even an unmoved one; there is no
  // event if the rectangle cannot be read.
  if (!win::GetWindowRect(hwnd, &r)) return;
  Moved(r.left, r.top);
}

}  // namespace kevor::widgets
