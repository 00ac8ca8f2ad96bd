// A small archive that uses every feature of the format: texts with German
// letters, all entry flags, stored and compressed members, a member shared
// by two entries, an entry without a member, a component without files and
// a background picture.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "installer/packer/ArchivePacker.h"

namespace installer_test {

// Byte i is seed + 7i + i/13, truncated to 8 bits. For example, seed 1 and i = 13 give 1 + 91 + 1
// = 93. The i/13 term changes the byte-to-byte step every 13 bytes, so the data is not a pure
// arithmetic run.
inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + i / 13);
  return v;
}

// Keeps the member bytes as fields, so tests can compare what they read back against what went in.
struct Sample {
  pkpack::ArchivePacker packer;
  std::vector<uint8_t> program;
  std::vector<uint8_t> control = Pattern(300, 2);
  std::vector<uint8_t> uninstaller = Pattern(2000, 3);
  std::vector<uint8_t> thumbnail = Pattern(64, 4);
  std::vector<uint8_t> picture = Pattern(123, 5);

  Sample() : Sample(Pattern(5000, 1)) {}
  // With these bytes as the program.
  explicit Sample(std::vector<uint8_t> programBytes) : program(std::move(programBytes)) {
    auto& p = packer.profile();
    p.title = "3D-Zimmerix Setup";
    p.maker = "KEVOR";
    p.dirMode = 1;
    p.notes = "Bitte lesen.\r\nZweite Zeile.";
    p.setupID = "ZMX3D";
    p.keepLarger = 1;
    p.uninstallInfo = 1;
    p.browserOffer = 1;
    packer.setPicture(picture);

    const size_t main = packer.addComponent("3D-Zimmerix", "Das Programm", true, true);
    pkpack::SetupFileEntry exe;
    exe.name = "zimview.exe";
    exe.fileDate = 44197.5;
    exe.dirMacro = "$AppPath";
    exe.associate = 1;
    exe.extension = "emo";
    exe.className = "ZUV";
    exe.classDescription = "x-application-ZUV";
    exe.groupLink = exe.desktopLink = exe.quickLaunchLink = 1;
    exe.appPaths = 1;
    exe.linkName = "3D-Zimmerix";
    exe.writeTime = 0x01D6E0A1B2C3D4E5ull;
    exe.accessTime = 0x01D6E0A1B2C3D4F6ull;
    exe.keepIfLarger = 1;
    packer.addFile(main, exe, program);

    pkpack::SetupFileEntry ocx;
    ocx.name = "kevor_zm.ocx";
    ocx.dirMacro = "$WinSysPath";
    ocx.register_ = 1;
    // Stored uncompressed, so the sample holds members of both kinds.
    packer.addFile(main, ocx, control, /*compressed=*/false);

    pkpack::SetupFileEntry uninst;
    uninst.name = "KVUNINST.EXE";
    uninst.dirMacro = "$AppData";
    uninst.subFolder = "KEVOR Installer";
    // `addFile` returns the number of the member it made, and this entry's member is reused
    // further down.
    uninstallerMember = packer.addFile(main, uninst, uninstaller);

    // The string is split after each hex escape because a following letter such as b would
    // otherwise be read as more hex digits.
    const size_t extra = packer.addComponent("Texturen- und Objekte", "M\xC3\xB6" "bel und Fu\xC3\x9F" "b\xC3\xB6" "den", false, false);
    pkpack::SetupFileEntry thn;
    thn.name = "Stuhl.thn";
    thn.subFolder = "\\Database\\objects";
    thn.slideshow = 0;
    packer.addFile(extra, thn, thumbnail);
    // Passing a member number instead of bytes makes a second entry that shares the uninstaller's
    // member.
    packer.addFile(extra, uninst, uninstallerMember);
    pkpack::SetupFileEntry gone;
    gone.name = "alt.dll";
    gone.dirMacro = "$WinSysPath";
    gone.delete_ = 1;
    // Member 0 gives an entry with no member of its own.
    packer.addFile(extra, gone, 0);

    packer.addComponent("Leer", "", true, false);
  }

  // The default initializer runs before the constructor body, so the value assigned in the body is
  // the one that remains.
  int32_t uninstallerMember = 0;
};

}  // namespace installer_test
