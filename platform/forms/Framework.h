// The control framework in one include, and its reset for test fixtures.
#pragma once

#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Container.h"
#include "platform/forms/Control.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/DrawSurface.h"
#include "platform/forms/Extender.h"
#include "platform/forms/FileLists.h"
#include "platform/forms/Font.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/Menu.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Resources.h"
#include "platform/forms/Scale.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/Shape.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"
#include "platform/forms/ToolTips.h"
#include "platform/forms/UserControl.h"

namespace forms {

// Runs pending destructions, forgets tooltips, drags and the screen pointer,
// and resets the window system on a fresh virtual clock.
void ResetFramework();

}  // namespace forms
