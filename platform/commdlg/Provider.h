// What a common dialog asks of the user and what comes back, and the seam
// that answers it: our own modal dialogs (the default), or a script in tests.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace commdlg {

using namespace win32;

struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.bmp", "*.*"
};

struct FileRequest {
  bool save = false;
  HWND owner = 0;
  std::string title;  // never empty
  std::vector<FileFilter> filters;
  size_t filterIndex = 0;   // from 1; 0 when there are no filters
  std::string initialDir;   // as given (may be empty)
  std::string proposedName; // as given (may be empty)
  DWORD flags = 0;
  std::string defExt;
};

enum class Outcome { Confirmed, Cancelled, Failed };

struct FileAnswer {
  Outcome outcome = Outcome::Cancelled;
  std::string path;        // Windows-style full path when confirmed
  size_t filterIndex = 0;  // the filter chosen last (0: unchanged)
};

struct ColorRequest {
  HWND owner = 0;
  bool preselect = false;  // CC_RGBINIT: start on `initial`
  COLORREF initial = 0;
  std::array<COLORREF, 16> custom{};
  bool fullOpen = false;         // the custom-colour area starts unfolded
  bool preventFullOpen = false;  // and cannot be unfolded
};

struct ColorAnswer {
  Outcome outcome = Outcome::Cancelled;
  COLORREF color = 0;
  std::array<COLORREF, 16> custom{};
};

class DialogProvider {
 public:
  virtual ~DialogProvider();
  virtual FileAnswer ShowFileDialog(const FileRequest& request) = 0;
  virtual ColorAnswer ShowColorDialog(const ColorRequest& request) = 0;
};

// Installs the provider for the calls of CommDlg.h; null restores our own
// modal dialogs. Returns the previous one (null for the own dialogs).
std::shared_ptr<DialogProvider> SetDialogProvider(std::shared_ptr<DialogProvider> provider);
// The provider in use (the own dialogs unless another was installed).
DialogProvider& CurrentDialogProvider();

}  // namespace commdlg
