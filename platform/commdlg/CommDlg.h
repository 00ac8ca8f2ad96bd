// The common open, save and colour dialogs: the records callers fill, the
// calls that show the dialogs, and the last error. What the user is shown
// comes from a DialogProvider (Provider.h): our own modal dialogs by default,
// a script in tests.
//
// Texts in the records are UTF-8; sizes and offsets count bytes of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/base/WinTypes.h"

namespace commdlg {

using namespace win32;

// Record sizes the calls accept (lStructSize).
inline constexpr DWORD kOpenFileNameSize = 76;
inline constexpr DWORD kOpenFileNameSizeV5 = 88;
inline constexpr DWORD kChooseColorSize = 36;

// The longest path a file dialog hands back, without its NUL.
inline constexpr size_t kMaxPathLength = 32767;

// OPENFILENAME flags.
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// CHOOSECOLOR flags.
inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;

// Extended errors (CommDlgExtendedError).
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

struct OPENFILENAME {
  DWORD lStructSize = 0;
  HWND hwndOwner = 0;
  HANDLE hInstance = 0;
  // Description and pattern alternating, each ended by a NUL; the list ends
  // at an empty element or at the end of the text. Patterns are separated
  // by ";" ("*.bmp;*.jpg").
  std::string lpstrFilter;
  // Index of the filter shown first, from 1 (0 takes the first); on return
  // the one the user had chosen.
  DWORD nFilterIndex = 0;
  // The file buffer. In: the proposed name, up to its first NUL. Out: the
  // chosen path and a NUL written over the start of the buffer; what stood
  // behind them stays. nMaxFile is its size, NUL included.
  std::string lpstrFile;
  DWORD nMaxFile = 0;
  // Out: the chosen name without its folder, when nMaxFileTitle is not 0.
  std::string lpstrFileTitle;
  DWORD nMaxFileTitle = 0;
  std::string lpstrInitialDir;
  // Empty: "Open" or "Save As".
  std::string lpstrTitle;
  DWORD Flags = 0;
  // Out: offsets into lpstrFile of the name and of its extension (the
  // extension offset points at the NUL when there is none).
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  // Extension appended to a typed name that has none (without the point).
  std::string lpstrDefExt;
};

struct CHOOSECOLOR {
  DWORD lStructSize = 0;
  HWND hwndOwner = 0;
  HANDLE hInstance = 0;
  // In: the colour preselected with CC_RGBINIT. Out: the chosen colour.
  COLORREF rgbResult = 0;
  // The sixteen custom colours, read and written by the dialog; required.
  std::array<COLORREF, 16>* lpCustColors = nullptr;
  DWORD Flags = 0;
};

// Show the dialogs; nonzero when the user confirmed. Zero when the user
// cancelled (CommDlgExtendedError 0) or the call failed (its error code).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
BOOL ChooseColor(CHOOSECOLOR* cc);

// Error of the last call above; 0 after success or a cancel.
DWORD CommDlgExtendedError();

// The language of our own dialogs' texts (the program's own language).
enum class DialogLanguage { English, German };
void SetDialogLanguage(DialogLanguage language);
DialogLanguage GetDialogLanguage();
// The text for the dialogs' language.
inline const char* Say(const char* english, const char* german) {
  return GetDialogLanguage() == DialogLanguage::German ? german : english;
}

}  // namespace commdlg
