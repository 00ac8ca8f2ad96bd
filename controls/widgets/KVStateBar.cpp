/*
 * Builds the status bar from an icon image, a wrapping label and four bevel lines, saves and
 * restores its five properties through the property bag, and exposes them to automation. The
 * setters update the label or image and raise PropertyChanged. Setters whose change can alter the
 * label's size then run LayoutBar, which takes its positions from LayoutStateBar. Design must run
 * before any setter or layout, because those use Label1 and Image1 directly; only the getters fall
 * back to empty values when the parts are absent.
 */
#include "controls/widgets/KVStateBar.h"

#include "controls/widgets/KVStateBarLayout.h"
#include "controls/widgets/WidgetResources.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/automation/Error.h"
#include "platform/forms/Font.h"
#include "platform/pictures/PictureFiles.h"

namespace kevor {

using automation::Args;
using automation::Variant;
using automation::ReadSetting;
using widgets::Try;

KVStateBar::KVStateBar() = default;
KVStateBar::~KVStateBar() = default;

void KVStateBar::Design() {
  Surface().SetScaleMode(forms::vbPixels);
  Surface().SetFont(forms::Font::Create("Arial", 8.25));
  Try([&] { Surface().SetPicture(pictures::LoadPictureFromBytes(widgets::resources::StateBarStrip())); });

  Image1 = std::make_shared<forms::Image>();
  Image1->SetStretch(true);
  Try([&] { Image1->SetPicture(pictures::LoadPictureFromBytes(widgets::resources::Hourglass())); });
  Add(Image1, "Image1");
  // Left at 3, as LayoutStateBar's imageLeft; LayoutBar later centres it vertically.
  Image1->Move(3, 2.0, 32, 32);

  Label1 = std::make_shared<forms::Label>();
  Label1->SetBackStyle(0);
  Label1->SetForeColor(kWhite);
  Label1->SetWordWrap(true);
  Label1->SetAutoSize(true);
  Add(Label1, "Label1");
  // Only a starting box: with AutoSize and WordWrap the label's height follows its text, and
  // LayoutBar resets its width and top.
  Label1->Move(38, 10.0, 384, 13);

  for (int i = 0; i < 4; ++i) {
    Line2[i] = std::make_shared<forms::LineControl>();
    // Indices 0 and 1 are the top and left lines of BevelLines and are white; 2 and 3, bottom and
    // right, are grey.
    Line2[i]->SetBorderColor(i < 2 ? kWhite : kGrey);
    Line2[i]->SetEnabled(false);
    Add(Line2[i], "Line2", i);
  }
}

void KVStateBar::ReadProperties(const automation::PropertyBag& bag) {
  // The Font default is the container's ambient font, so a bag without a Font entry takes that
  // one.
  ReadSetting(bag, "Alignment", Variant(int16_t(0)), [&](const Variant& v) { Label1->SetAlignment(v.toI2()); });
  ReadSetting(bag, "Caption", Variant(""), [&](const Variant& v) { Label1->SetCaption(v.toString()); });
  ReadSetting(bag, "Font", widgets::FromFont(Ambient().Font), [&](const Variant& v) { Label1->SetFont(widgets::ToFont(v)); });
  ReadSetting(bag, "ForeColor", widgets::FromColor(kWhite), [&](const Variant& v) { Label1->SetForeColor(widgets::ToColor(v)); });
  // Unlike the other settings this goes through SetPicture, so it also raises PropertyChanged.
  ReadSetting(bag, "Picture", Variant::nothing(), [&](const Variant& v) { SetPicture(widgets::ToPicture(v)); });
  // One layout after all settings, since font and caption both change the label's wrapped height.
  LayoutBar();
}

void KVStateBar::WriteProperties(automation::PropertyBag& bag) {
  // Each write passes the same default that ReadProperties reads with, so a value equal to its
  // default reads back unchanged.
  Try([&] { bag.WriteProperty("Alignment", Variant(GetAlignment()), Variant(int16_t(0))); });
  Try([&] { bag.WriteProperty("Caption", Variant(GetCaption()), Variant("")); });
  Try([&] { bag.WriteProperty("Font", widgets::FromFont(GetFont()), widgets::FromFont(Ambient().Font)); });
  Try([&] { bag.WriteProperty("ForeColor", widgets::FromColor(GetForeColor()), widgets::FromColor(kWhite)); });
  Try([&] { bag.WriteProperty("Picture", widgets::FromPicture(GetPicture()), Variant::nothing()); });
}

void KVStateBar::Resize() { LayoutBar(); }

void KVStateBar::LayoutBar() {
  const double w = ScaleWidth(), h = ScaleHeight();
  // The icon's size comes from Image1 itself; Design makes it 32 x 32.
  const widgets::StateBarLayout l = widgets::LayoutStateBar(w, h, Image1->Width(), Image1->Height());
  Try([&] { Image1->Move(l.imageLeft, l.imageTop); });
  // The width is set first, keeping the old top, so that the label rewraps and reports its new
  // height.
  Try([&] { Label1->Move(l.labelLeft, Label1->Top(), l.labelWidth); });
  // That height then centres it: a bar 40 high with a 26-pixel two-line label gives a top of 7.
  Try([&] { Label1->Move(l.labelLeft, widgets::LabelTop(h, Label1->Height())); });
  for (int i = 0; i < 4; ++i)
    Try([&] { Line2[i]->SetPoints(l.bevel[i].x1, l.bevel[i].y1, l.bevel[i].x2, l.bevel[i].y2); });
}

int16_t KVStateBar::GetAlignment() const { return Label1 ? Label1->Alignment() : 0; }

void KVStateBar::SetAlignment(int16_t v) {
  Label1->SetAlignment(v);
  PropertyChanged("Alignment");
  // Alignment can change how the text wraps, so the bar is laid out again.
  LayoutBar();
}

std::string KVStateBar::GetCaption() const { return Label1 ? Label1->Caption() : std::string(); }

void KVStateBar::SetCaption(std::string v) {
  // Of the layout only the label's height follows its text: a text that
  // leaves the label's box as it was (a photo's row count) lays out nothing.
  const win32::RECT before = Label1->PixelRect();
  Label1->SetCaption(std::move(v));
  PropertyChanged("Caption");
  if (Label1->PixelRect() != before) LayoutBar();
}

forms::FontRef KVStateBar::GetFont() const { return Label1 ? Label1->GetFont() : nullptr; }

void KVStateBar::SetFontProp(forms::FontRef f) {
  // A null font is refused with kErrObjectNotSet before the label is touched.
  if (!f) throw automation::Error(automation::kErrObjectNotSet);
  Label1->SetFont(std::move(f));
  PropertyChanged("Font");
  LayoutBar();
}

uint32_t KVStateBar::GetForeColor() const { return Label1 ? Label1->ForeColor() : 0; }

void KVStateBar::SetForeColor(uint32_t c) {
  // No relayout follows, since only the text colour changes.
  Label1->SetForeColor(c);
  PropertyChanged("ForeColor");
}

forms::PictureRef KVStateBar::GetPicture() const { return Image1 ? Image1->Picture() : nullptr; }

void KVStateBar::SetPicture(forms::PictureRef p) {
  Image1->SetPicture(std::move(p));
  PropertyChanged("Picture");
}

const automation::TypeInfo& KVStateBar::typeInfo() const {
  using S = KVStateBar;
  // Built once on the first call and shared by every instance; each setter lambda converts the
  // Variant before calling the matching setter.
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("KVStateBar");
    // Font uses the standard font dispatch id rather than one from DispId.
    automation::Members<S>(t)
        .propRef(DispId::Picture, "Picture", [](S& s, Args&) { return widgets::FromPicture(s.GetPicture()); },
                 [](S& s, Args&, const Variant& v) { Try([&] { s.SetPicture(widgets::ToPicture(v)); }); })
        .prop(DispId::ForeColor, "ForeColor", [](S& s, Args&) { return widgets::FromColor(s.GetForeColor()); },
              [](S& s, Args&, const Variant& v) { Try([&] { s.SetForeColor(widgets::ToColor(v)); }); })
        .prop(DispId::Caption, "Caption", [](S& s, Args&) { return Variant(s.GetCaption()); },
              [](S& s, Args&, const Variant& v) { Try([&] { s.SetCaption(v.toString()); }); })
        .prop(DispId::Alignment, "Alignment", [](S& s, Args&) { return Variant(s.GetAlignment()); },
              [](S& s, Args&, const Variant& v) { Try([&] { s.SetAlignment(v.toI2()); }); })
        .propRef(automation::kDispIdFont, "Font", [](S& s, Args&) { return widgets::FromFont(s.GetFont()); },
                 [](S& s, Args&, const Variant& v) { Try([&] { s.SetFontProp(widgets::ToFont(v)); }); });
    return t;
  }();
  return info;
}

}  // namespace kevor
