/*
 * Keeps the language code in memory and in a four-byte file in the program data folder.
 * ChooseLanguage sets LanguageCode from the dialog and then has WriteLanguageSetting store it;
 * ReadLanguageSetting reads it back later.
 */
#include "shell/modLanguage.h"

#include "platform/fs/Files.h"
#include "platform/text/Format.h"
#include "shell/frmLanguage.h"
#include "shell/modPaths.h"

namespace zimview {

int32_t LanguageCode = 0;

std::string LanguageFile() { return AddBackslash(ProgramDataFolder()) + "lang.ini"; }

int32_t ReadLanguageSetting() {
  const std::string file = LanguageFile();
  const auto len = winfs::FileLen(file);
  // A missing or zero-length file gives -1 before any read is tried.
  if (!len || *len == 0) return -1;
  const auto bytes = winfs::ReadFileBytes(file, 4096);
  if (!bytes) return 0;
  // A file shorter than 4 bytes reads as zeros past its end.
  uint32_t v = 0;
  // Little-endian: the bytes 01 00 00 00 give 1, and a two-byte file holding 01 00 also gives 1.
  for (size_t i = 0; i < 4 && i < bytes->size(); ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>((*bytes)[i])) << (8 * i);
  return static_cast<int32_t>(v);
}

void WriteLanguageSetting() {
  const std::string file = LanguageFile();
  if (winfs::FileExists(file)) winfs::Kill(file);
  const uint32_t v = static_cast<uint32_t>(LanguageCode);
  const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                         static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
  winfs::WriteFileBytes(file, std::string_view(bytes, 4));
}

void ChooseLanguage() {
  auto dialog = std::make_shared<frmLanguage>();
  bool english = false;
  dialog->Load();
  if (dialog->IsLoaded()) {
    dialog->Show(1);
    english = dialog->EnglishChosen();
  }
  // A dialog that failed to load leaves German (0).
  LanguageCode = english ? 1 : 0;
  dialog->Unload();
  WriteLanguageSetting();
}

std::string VersionText() {
  std::string v = text::Format(1.25, "0.00");
  for (char& c : v)
    if (c == ',') c = '.';
  return v;
}

}  // namespace zimview
