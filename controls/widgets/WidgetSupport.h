// Small helpers the widget controls share: carrying on past a failing step,
// pictures and fonts in and out of automation values, and the pixel size of
// a placed control.
#pragma once

#include <memory>
#include <utility>

#include "platform/automation/Settings.h"
#include "platform/automation/Variant.h"
#include "platform/forms/Font.h"
#include "platform/forms/UserControl.h"
#include "platform/pictures/Picture.h"

namespace kevor::widgets {

// Every step of the widgets carries on past a failure: one failing statement
// must not stop the ones after it.
template <class F>
void Try(F&& f) {
  automation::CarryOn(std::forward<F>(f));
}

forms::PictureRef ToPicture(const automation::Variant& v);
automation::Variant FromPicture(const forms::PictureRef& p);
forms::FontRef ToFont(const automation::Variant& v);
automation::Variant FromFont(const forms::FontRef& f);

// An OLE colour out of an automation value (any 32-bit pattern, the system
// colour flag included) and back.
uint32_t ToColor(const automation::Variant& v);
automation::Variant FromColor(uint32_t c);

// The outer size of a placed user control in pixels; its host sees it in
// twips. Nothing happens while the control is not placed.
win32::SIZE OuterSize(const forms::UserControl& uc);
void SetOuterSize(forms::UserControl& uc, int width, int height);

}  // namespace kevor::widgets
