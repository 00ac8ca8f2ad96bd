/*
 * Implements the open, save and colour calls over records the caller fills. Each call clears the
 * shared last error, checks its record and turns it into a request. It passes the request to the
 * current DialogProvider, then writes the answer back into the record. Failures set g_lastError
 * and return FALSE; a cancel returns FALSE and leaves the error at 0. The file path is written
 * into the caller's buffers only after every size check has passed, so a refused answer leaves
 * them unchanged.
 */
#include "platform/commdlg/CommDlg.h"

#include "platform/commdlg/Filters.h"
#include "platform/commdlg/Provider.h"
#include "platform/commdlg/WinPath.h"
#include "platform/text/Strings.h"

namespace commdlg {

namespace {

// Shared by all three calls and read through CommDlgExtendedError.
DWORD g_lastError = 0;

BOOL Fail(DWORD code) {
  g_lastError = code;
  return FALSE;
}

// The text of a buffer up to its first NUL.
std::string UpToNul(const std::string& buffer) { return buffer.substr(0, buffer.find('\0')); }

// Writes `text` and a NUL over the start of a buffer of `size` bytes; the
// rest of what the buffer held stays behind them.
void WriteOver(std::string& buffer, const std::string& text) {
  // A buffer shorter than the text and its NUL grows. Otherwise bytes behind stay: writing "x.y"
  // over "longname.txt" gives "x.y\0name.txt".
  if (buffer.size() < text.size() + 1) buffer.resize(text.size() + 1);
  buffer.replace(0, text.size(), text);
  buffer[text.size()] = '\0';
}

FileRequest RequestOf(const OPENFILENAME& ofn, bool save) {
  FileRequest r;
  r.save = save;
  r.owner = ofn.hwndOwner;
  r.title = ofn.lpstrTitle.empty() ? (save ? Say("Save As", "Speichern unter") : Say("Open", "Öffnen")) : ofn.lpstrTitle;
  r.filters = ParseFilter(ofn.lpstrFilter);
  // A missing or out-of-range index falls back to 1; with 3 filters, an index of 0 or 5 becomes 1.
  if (!r.filters.empty()) r.filterIndex = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= r.filters.size() ? ofn.nFilterIndex : 1;
  r.initialDir = ofn.lpstrInitialDir;
  // The platform ignores blanks after a proposed name.
  r.proposedName = text::RTrim(UpToNul(ofn.lpstrFile.substr(0, ofn.nMaxFile)));
  r.flags = ofn.Flags;
  r.defExt = ofn.lpstrDefExt;
  return r;
}

bool ExtensionDiffers(const std::string& path, const std::string& defExt) {
  if (defExt.empty()) return false;
  // When there is no extension, the offset is the path's end, so the tail is empty and differs
  // from any non-empty defExt.
  const size_t ext = ExtensionOffset(path);
  return text::LCase(path.substr(ext)) != text::LCase(defExt);
}

BOOL ShowFile(OPENFILENAME* ofn, bool save) {
  g_lastError = 0;
  if (!ofn) return Fail(CDERR_INITIALIZATION);
  // Both record sizes are accepted.
  if (ofn->lStructSize != kOpenFileNameSize && ofn->lStructSize != kOpenFileNameSizeV5) return Fail(CDERR_STRUCTSIZE);
  if (ofn->nMaxFile == 0) return Fail(CDERR_INITIALIZATION);

  const FileRequest request = RequestOf(*ofn, save);
  const FileAnswer answer = CurrentDialogProvider().ShowFileDialog(request);
  if (answer.outcome == Outcome::Failed) return Fail(CDERR_DIALOGFAILURE);
  if (answer.outcome == Outcome::Cancelled) return FALSE;

  // A path the record cannot describe is refused rather than cut.
  const std::string& path = answer.path;
  if (path.empty() || path.size() > kMaxPathLength || path.find('\0') != std::string::npos)
    return Fail(FNERR_INVALIDFILENAME);
  // A 10-byte path needs nMaxFile of at least 11 for its NUL.
  if (path.size() + 1 > ofn->nMaxFile) return Fail(FNERR_BUFFERTOOSMALL);
  const size_t nameAt = NameOffset(path);
  // The name and its NUL must fit in nMaxFileTitle, but only when the title buffer is requested.
  if (ofn->nMaxFileTitle != 0 && path.size() - nameAt + 1 > ofn->nMaxFileTitle) return Fail(FNERR_BUFFERTOOSMALL);

  WriteOver(ofn->lpstrFile, path);
  if (ofn->nMaxFileTitle != 0) WriteOver(ofn->lpstrFileTitle, path.substr(nameAt));
  // The length limit of 32767 keeps both offsets inside a WORD.
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  ofn->nFileExtension = static_cast<WORD>(ExtensionOffset(path));
  // An index the request did not offer leaves the caller's value in place.
  if (answer.filterIndex >= 1 && answer.filterIndex <= request.filters.size())
    ofn->nFilterIndex = static_cast<DWORD>(answer.filterIndex);
  // Cleared first, so a bit left over from the caller is not reported.
  ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
  if (ExtensionDiffers(path, ofn->lpstrDefExt)) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  return TRUE;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return ShowFile(ofn, false); }

BOOL GetSaveFileName(OPENFILENAME* ofn) { return ShowFile(ofn, true); }

BOOL ChooseColor(CHOOSECOLOR* cc) {
  g_lastError = 0;
  if (!cc) return Fail(CDERR_INITIALIZATION);
  if (cc->lStructSize != kChooseColorSize) return Fail(CDERR_STRUCTSIZE);
  if (!cc->lpCustColors) return Fail(CDERR_INITIALIZATION);

  ColorRequest request;
  request.owner = cc->hwndOwner;
  request.preselect = (cc->Flags & CC_RGBINIT) != 0;
  request.initial = cc->rgbResult & 0x00FFFFFFu;
  request.custom = *cc->lpCustColors;
  request.preventFullOpen = (cc->Flags & CC_PREVENTFULLOPEN) != 0;
  // CC_PREVENTFULLOPEN wins over CC_FULLOPEN.
  request.fullOpen = (cc->Flags & CC_FULLOPEN) != 0 && !request.preventFullOpen;

  const ColorAnswer answer = CurrentDialogProvider().ShowColorDialog(request);
  if (answer.outcome == Outcome::Failed) return Fail(CDERR_DIALOGFAILURE);
  // A cancel writes nothing back, and the caller's custom colours stay as they were.
  if (answer.outcome == Outcome::Cancelled) return FALSE;
  cc->rgbResult = answer.color & 0x00FFFFFFu;
  *cc->lpCustColors = answer.custom;
  return TRUE;
}

namespace {
DialogLanguage& Language() {
  // Defaults to English until SetDialogLanguage is called.
  static DialogLanguage l = DialogLanguage::English;
  return l;
}
}  // namespace

void SetDialogLanguage(DialogLanguage language) { Language() = language; }
DialogLanguage GetDialogLanguage() { return Language(); }

DWORD CommDlgExtendedError() { return g_lastError; }

}  // namespace commdlg
