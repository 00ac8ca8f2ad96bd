// The floating texture catalogue: the browser in texture mode (".BMP" beside
// each thumbnail); a right-button release over a texture offers
// "TEXTURE|" and its path, and any button drags the panel by its caption.
#pragma once

#include "controls/panels/KVTomPanel.h"

namespace kevor {

class KVTomTextur final : public KVTomPanel {
 public:
  KVTomTextur();
};

}  // namespace kevor
