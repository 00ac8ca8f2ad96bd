// Small text files in the ANSI code page (one-line ini files, listing pages):
// read as UTF-8 lines, written with CR LF line ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winfs {

// Lines ending at CR LF, CR or LF; empty when the file cannot be read.
std::optional<std::vector<std::string>> ReadTextLines(std::string_view path);
// The first line ("" for an empty file); empty when the file cannot be read.
std::optional<std::string> ReadFirstLine(std::string_view path);
// Each line followed by CR LF, in the ANSI code page, replacing the file.
bool WriteTextLines(std::string_view path, const std::vector<std::string>& lines);

}  // namespace winfs
