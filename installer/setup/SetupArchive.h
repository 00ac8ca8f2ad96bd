// The members of a setup archive's data area, written out or read into
// memory; the archive itself is read by ArchiveReader.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/setup_archive/ArchiveReader.h"

namespace pkstub {

// Writes the file an entry describes as the new file `leaf` in the folder
// `dirFd`: the stored member, or the member inflated to exactly `size`
// bytes, streamed through a buffer into the file made exclusively (O_EXCL |
// O_NOFOLLOW, so an entry already there, a link too, is never written
// through) with `mode` and, when given, the last-access and last-write
// `times`. False, with the file removed again, when the member lies outside
// the archive, does not inflate to `size` bytes or cannot be written. An
// entry of size 0 has no content and gives false.
// For the install's record, without reading the file back: `writeTime` gets
// the last-write time the file was left with (seconds since 1970) and
// `checksum` the ContentChecksum of the bytes written.
bool ExtractMemberAt(const ArchiveFile& file, const SetupFileEntry& entry, int dirFd, const std::string& leaf,
                     mode_t mode, const timespec* times = nullptr, int64_t* writeTime = nullptr,
                     uint32_t* checksum = nullptr);
// The same with the content already at hand (read ahead by ReadMemberInto,
// which is where its checksum is best computed).
bool WriteMemberAt(std::span<const uint8_t> content, int dirFd, const std::string& leaf, mode_t mode,
                   const timespec* times = nullptr, int64_t* writeTime = nullptr);
// The content of an entry's member straight into `out`, whose size must be
// the entry's; false when the member lies outside the archive or does not
// inflate to exactly that size.
bool ReadMemberInto(const ArchiveFile& file, const SetupFileEntry& entry, std::span<uint8_t> out);
// The same to a Linux path (what is there is removed first), with the mode
// a new file gets.
bool ExtractMember(const ArchiveFile& file, const SetupFileEntry& entry, const std::string& target);

}  // namespace pkstub
