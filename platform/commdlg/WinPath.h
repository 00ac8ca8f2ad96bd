// Windows-style path texts as the file dialogs handle them ("C:\A\b.txt",
// "\" or "/" between parts). The mapping to Linux stays in winfs.
#pragma once

#include <string>
#include <string_view>

namespace commdlg {

// A drive letter and colon at the start, or a separator.
bool IsAbsolutePath(std::string_view path);
// `name` inside `folder`; an absolute name stands for itself.
std::string CombinePath(std::string_view folder, std::string_view name);
// The folder above; a root ("C:\", "\") stays itself.
std::string ParentFolder(std::string_view path);
// Byte offset of the name after the last separator (or after "X:").
size_t NameOffset(std::string_view path);
// Byte offset of the extension after the name's last point; the length of
// the path when the name has none.
size_t ExtensionOffset(std::string_view path);
// A name a file or folder can have: not empty, "." or "..", no separator,
// control character or any of < > : " | * ?.
bool IsFileName(std::string_view name);
// The folder's path as the program shows it: drive letters and the
// spelling of the existing parts as they are on disk. Empty stays empty.
std::string CanonicalFolder(std::string_view path);

}  // namespace commdlg
