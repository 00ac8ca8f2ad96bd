// The floating 3D-object catalogue: the browser in object mode (".DMO" beside
// each thumbnail); a right-button release over an object offers "OBJECT|"
// and its path, and only the left button drags the panel by its caption.
#pragma once

#include "controls/panels/KVTomPanel.h"

namespace kevor {

class KVTomObject final : public KVTomPanel {
 public:
  KVTomObject();
};

}  // namespace kevor
