/*
 * Reads a whole file, converts its bytes from the ANSI code page to UTF-8 and splits them into
 * lines. Writing does the reverse: each line is converted to ANSI, followed by CR LF, and the
 * whole text is written with one call.
 */
#include "platform/fs/TextFile.h"

#include "platform/fs/Files.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"

namespace winfs {

std::optional<std::vector<std::string>> ReadTextLines(std::string_view path) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  return text::SplitLines(text::FromAnsi(*bytes));
}

std::optional<std::string> ReadFirstLine(std::string_view path) {
  auto lines = ReadTextLines(path);
  if (!lines) return std::nullopt;
  return lines->empty() ? std::string() : lines->front();
}

bool WriteTextLines(std::string_view path, const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += text::ToAnsi(l) + "\r\n";
  return WriteFileBytes(path, out);
}

}  // namespace winfs
