// Dragging a control onto another: Drag starts it (the pointer shows the
// source's DragIcon), moves raise DragOver on the control or form under the
// pointer (entering, over, leaving), and releasing the button raises
// DragDrop there with the source control. Drag with vbEndDrag drops at the
// pointer, vbCancel ends without a drop.
#pragma once

#include "platform/forms/Control.h"

namespace forms {

void BeginDrag(Control& source);
void EndDrag(Control& source, bool drop);
bool IsDragging();
Control* DragSource();

// Forgets a running drag (test fixtures).
void ResetDrag();

}  // namespace forms
