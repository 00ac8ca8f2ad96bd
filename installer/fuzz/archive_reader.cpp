// Archive reader on hostile bytes. The first byte chooses what the rest is:
// even, a whole archive file; odd, an inflated directory, which is wrapped
// into an archive whose data area is the directory itself, so that member
// positions land on real bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "installer/setup/MemoryZlib.h"
#include "installer/setup/SetupArchive.h"
#include "installer/setup/SetupDirectory.h"

namespace {

using namespace pkstub;

std::vector<uint8_t> WrapDirectory(std::span<const uint8_t> directory) {
  std::vector<uint8_t> out(directory.begin(), directory.end());
  const std::vector<uint8_t> packed = Deflate(directory, 1);
  ArchiveTrailer t;
  t.dataSize = static_cast<int32_t>(out.size());
  t.directoryPos = static_cast<int32_t>(out.size() + 1);
  t.directorySize = static_cast<int32_t>(packed.size());
  out.insert(out.end(), packed.begin(), packed.end());
  t.AppendTo(out);
  return out;
}

void ReadEverything(std::span<const uint8_t> bytes) {
  static const int fd = memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0) return;
  if (pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return;
  auto file = ArchiveFile::Open("/proc/self/fd/" + std::to_string(fd));
  if (!file) return;
  const SetupArchive a = ReadSetupArchive(*file);
  if (a.error != ArchiveError::None) return;
  for (const auto& c : a.profile.components)
    for (const auto& f : c.files) ReadMember(*file, f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  if (data[0] & 1) {
    SetupProfile p;
    LoadSetupProfile(rest, p);
    ReadEverything(WrapDirectory(rest));
  } else {
    ReadEverything(rest);
  }
  return 0;
}
