// The main program's pictures, drawn by code once per process: the title
// strip, the bars' title pictures, the hand cursor, the window buttons, the
// start picture, the language dialog's heading, flags and buttons.
#pragma once

#include "platform/forms/Control.h"

namespace zimview::ShellPictures {

forms::PictureRef TitleStrip();
forms::PictureRef BarIcon();
forms::PictureRef HandCursor();
forms::PictureRef MinimiseButton();
forms::PictureRef CloseButton();
forms::PictureRef StartPicture();
forms::PictureRef LanguageHeading();
forms::PictureRef GermanFlag();
forms::PictureRef EnglishFlag();
forms::PictureRef ContinueUp();
forms::PictureRef ContinueOver();
forms::PictureRef CloseSymbol();
// The browser navigation pictures Navi(0) to Navi(6).
forms::PictureRef NaviPicture(int index);

}  // namespace zimview::ShellPictures
