/*
 * Supplies the object settings of the shared catalogue panel: browser mode 1, the object drag
 * text, German and English texts, and false for dragging by any button.
 */
#include "controls/panels/KVTomObject.h"

#include "controls/panels/DragPayload.h"

namespace kevor {
namespace {

const KVTomPanel::Kind kObjects{
    "KVTomObject",
    1,
    &DragPayload::Object,
    false,
    {"3D-Objekte", "3D-Objects"},
    {"Rechts klicken, um das markierte Objekt in den Grundriß zu ziehen",
     "Click right to pull the selected object into the sketch"},
};

}  // namespace

KVTomObject::KVTomObject() : KVTomPanel(kObjects) {}

}  // namespace kevor
