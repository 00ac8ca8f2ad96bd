// The program's language: the code, its file "lang.ini", the choice through
// frmLanguage and the version text.
#pragma once

#include <cstdint>
#include <string>

namespace zimview {

// 0 German, 1 English; every test asks for 1, any other value acts as German.
extern int32_t LanguageCode;

inline bool English() { return LanguageCode == 1; }

// The program folder with a trailing "\" and "lang.ini".
std::string LanguageFile();

// -1 when the file is missing or empty; else its first 4 bytes as a
// little-endian 32-bit number (0 when they cannot be read).
int32_t ReadLanguageSetting();
// Replaces the file with the 4 bytes of LanguageCode; failures are ignored.
void WriteLanguageSetting();
// Shows frmLanguage modally, takes the chosen option (German when it cannot
// be read) and writes the file.
void ChooseLanguage();

// "1.25" under every regional setting.
std::string VersionText();

}  // namespace zimview
