// The common dialogs as this platform shows them: our own modal file and
// colour dialogs.
#pragma once

#include "platform/commdlg/Provider.h"

namespace commdlg {

class OwnDialogs final : public DialogProvider {
 public:
  FileAnswer ShowFileDialog(const FileRequest& request) override;
  ColorAnswer ShowColorDialog(const ColorRequest& request) override;
};

}  // namespace commdlg
