/*
 * Each provider call builds a fresh own dialog for the request, held by a shared pointer during
 * the call, and returns whatever that dialog's Run gives back.
 */
#include "platform/commdlg/OwnDialogs.h"

#include "platform/commdlg/ColorDialog.h"
#include "platform/commdlg/FileDialog.h"

namespace commdlg {

FileAnswer OwnDialogs::ShowFileDialog(const FileRequest& request) {
  return std::make_shared<FileDialog>(request)->Run();
}

ColorAnswer OwnDialogs::ShowColorDialog(const ColorRequest& request) {
  return std::make_shared<ColorDialog>(request)->Run();
}

}  // namespace commdlg
