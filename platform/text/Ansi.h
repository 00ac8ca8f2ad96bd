// Conversions between the program's UTF-8 text and the Western European ANSI
// code page (Windows-1252), used wherever bytes are stored or sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// UTF-8 to Windows-1252. Characters the code page lacks become '?'; invalid
// UTF-8 bytes are taken as Windows-1252 bytes already.
std::string ToAnsi(std::string_view utf8);
// Windows-1252 to UTF-8. The five unassigned bytes map to U+0081 etc.
std::string FromAnsi(std::string_view ansi);
// Code of one Unicode character in Windows-1252, or -1.
int AnsiCode(char32_t c);
char32_t AnsiToUnicode(uint8_t b);

// UTF-8 decoding and encoding of single characters. Invalid sequences decode
// byte by byte as Windows-1252 so that no input is lost.
std::u32string ToU32(std::string_view utf8);
std::string FromU32(std::u32string_view s);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace text
