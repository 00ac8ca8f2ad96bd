#include "installer/setup/RuntimeLibrary.h"

#include <sys/stat.h>

#include <string>

#include "installer/setup/Components.h"
#include "installer/setup/SystemFolders.h"
#include "common/setup_archive/TextUtilities.h"
#include "platform/fs/Beneath.h"

namespace pkstub {

const char* const RuntimeLibraryName = "KVRUNTIME.DLL";

namespace {
// Anything shorter is a stub or a broken copy, not the library.
constexpr int64_t kMinLibraryBytes = 1000;
}  // namespace

void EnsureRuntimeLibrary() {
  const std::string installed = AddBackslash(QuerySystemDir()) + RuntimeLibraryName;
  struct stat st {};
  const winfs::Beneath place = winfs::ResolveChosen(installed);
  if (winfs::StatBeneath(place, &st) && S_ISREG(st.st_mode) && st.st_size >= kMinLibraryBytes) return;
  // Only the copy the installer carries in itself: a file lying beside the
  // installer could be anyone's.
  const auto carried = GetHelperResources().runtimeLibrary;
  if (static_cast<int64_t>(carried.size()) > kMinLibraryBytes)
    winfs::WriteBeneath(place, std::string_view(reinterpret_cast<const char*>(carried.data()), carried.size()));
}

}  // namespace pkstub
