#include "installer/setup/RuntimeLibrary.h"

#include <string>

#include "installer/setup/SystemFolders.h"
#include "installer/setup/TextUtilities.h"
#include "platform/fs/Files.h"

namespace pkstub {

const char* const RuntimeLibraryName = "KVRUNTIME.DLL";

namespace {
// Anything shorter is a stub or a broken copy, not the library.
constexpr int64_t kMinLibraryBytes = 1000;
}  // namespace

void EnsureRuntimeLibrary() {
  const std::string installed = AddBackslash(QuerySystemDir()) + RuntimeLibraryName;
  if (winfs::FileLen(installed).value_or(0) >= kMinLibraryBytes) return;
  const std::string carried = AddBackslash(InstallerFolder()) + RuntimeLibraryName;
  if (winfs::FileLen(carried).value_or(0) > kMinLibraryBytes) winfs::FileCopy(carried, installed);
}

}  // namespace pkstub
