/*
 * Supplies the texture settings of the shared catalogue panel: browser mode 0, the texture drag
 * text, German and English texts, and true for dragging by any button.
 */
#include "controls/panels/KVTomTextur.h"

#include "controls/panels/DragPayload.h"

namespace kevor {
namespace {

const KVTomPanel::Kind kTextures{
    "KVTomTextur",
    0,
    &DragPayload::Texture,
    true,
    {"Texturen", "Textures"},
    {"Rechts klicken, um die markierte Textur auf das Objekt zu ziehen",
     "Click right to push the selected texture on the object"},
};

}  // namespace

KVTomTextur::KVTomTextur() : KVTomPanel(kTextures) {}

}  // namespace kevor
