/*
 * Tests `PackFromArguments`, which turns an argument list into a `PackJob` holding the output path
 * and the built archive bytes. Each result is written out and read back with `ReadSetupArchive`,
 * so the checks cover the archive's fields as the setup sees them. Usage errors are expected to
 * throw `std::invalid_argument`. Missing input files, including a missing response file, are
 * expected to throw `std::runtime_error`.
 */
#include <gtest/gtest.h>

#include "installer/packer/PackerCommandLine.h"
#include "installer/setup/SetupArchive.h"
#include "installer/tests/SampleArchive.h"
#include "installer/tests/TempFolder.h"

namespace {

using installer_test::Pattern;
using installer_test::ReadMember;
using installer_test::TempFolder;

TEST(PackerCommandLine, FilesLandInTheirComponentsWithTheirOptions) {
  TempFolder dir;
  const auto program = Pattern(3000, 1), control = Pattern(40, 2);
  const std::string exe = dir.write("zimview.exe", program).string();
  const std::string ocx = dir.write("kv.ocx", control).string();
  const auto out = dir.path() / "setup.bin";

  // Each `--component` opens a component, and each `--file` belongs to the component opened most
  // recently. Options after a `--file` apply to that file, and the last bare argument is the
  // output path.
  const pkpack::PackJob job = pkpack::PackFromArguments({
      "--title", "Setup", "--maker", "KEVOR", "--setup-id", "ZMX", "--uninstall-info", "--dir-mode", "2",
      "--component", "Programm", "--description", "Das Programm", "--mandatory",
      "--file", exe, "--links", "--app-paths", "--associate", "emo:ZUV:x-application-ZUV",
      "--file", ocx, "--macro", "$WinSysPath", "--register", "--stored",
      "--component", "Extra", "--unselected",
      "--file", exe, "--as", "copy.exe", "--sub", "\\bin",
      out.string()});
  EXPECT_EQ(job.output, out);

  auto file = pkstub::ArchiveFile::Open(dir.write("setup.bin", job.archive));
  ASSERT_TRUE(file);
  const auto a = pkstub::ReadSetupArchive(*file);
  ASSERT_EQ(a.error, pkstub::ArchiveError::None);
  const auto& p = a.profile;
  EXPECT_EQ(p.setupID, "ZMX");
  EXPECT_EQ(p.uninstallInfo, 1);
  EXPECT_EQ(p.dirMode, 2);
  ASSERT_EQ(p.componentCount, 2);
  EXPECT_EQ(p.components[0].mandatory, 1);
  EXPECT_EQ(p.components[0].selected, 1);
  EXPECT_EQ(p.components[1].selected, 0);

  // No `--macro` was given for this file, and the check below expects `$AppPath` as its default.
  const auto& e = p.components[0].files[0];
  EXPECT_EQ(e.name, "zimview.exe");
  EXPECT_EQ(e.dirMacro, "$AppPath");
  // `--links` alone is expected to set all three link flags, hence the sum of 3.
  EXPECT_EQ(e.groupLink + e.desktopLink + e.quickLaunchLink, 3);
  EXPECT_EQ(e.appPaths, 1);
  EXPECT_EQ(e.associate, 1);
  EXPECT_EQ(e.className, "ZUV");
  EXPECT_EQ(e.classDescription, "x-application-ZUV");
  // `fileDate` is a day count, and 36526 is the threshold that the existing comment labels as
  // 2000. A date above it shows the date was taken from the source file rather than left at zero.
  EXPECT_GT(e.fileDate, 36526.0);  // after 2000
  EXPECT_NE(e.writeTime, 0u);

  const auto& o = p.components[0].files[1];
  EXPECT_EQ(o.dirMacro, "$WinSysPath");
  EXPECT_EQ(o.register_, 1);
  // `--stored` turns compression off for this file. `ReadMember` then confirms the stored bytes
  // are the input unchanged.
  EXPECT_EQ(o.compressed, 0);
  EXPECT_EQ(installer_test::ReadMember(*file, o), control);

  // The same source again is the same member.
  const auto& copy = p.components[1].files[0];
  EXPECT_EQ(copy.name, "copy.exe");
  EXPECT_EQ(copy.subFolder, "\\bin");
  // The same source path given twice shares one member, so both entries point at the same
  // position.
  EXPECT_EQ(copy.position, e.position);
  EXPECT_EQ(installer_test::ReadMember(*file, copy), program);
}

TEST(PackerCommandLine, BadUsageIsRefusedWithAMessage) {
  TempFolder dir;
  const std::string f = dir.write("a.txt", Pattern(5, 1)).string();
  // Each case breaks one rule: no output path, a file before any component, an unknown option, an
  // `--associate` value without colon parts, a `--dir-mode` out of range, an extra argument after
  // the output, and an option lacking its value.
  const std::vector<std::vector<std::string>> cases = {
      {"--component", "A", "--file", f},                          // no output
      {"--file", f, "out"},                                       // file before component
      {"--component", "A", "--bogus", "out"},                     // unknown option
      {"--component", "A", "--file", f, "--associate", "emo", "out"},
      {"--component", "A", "--file", f, "--dir-mode", "7", "out"},
      {"--component", "A", "--file", f, "out", "extra"},
      {"--title"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size());
    EXPECT_THROW(pkpack::PackFromArguments(args), std::invalid_argument);
  }
  // A missing input file is a runtime failure rather than a usage error, so it throws a different
  // exception type.
  EXPECT_THROW(pkpack::PackFromArguments({"--component", "A", "--file", (dir.path() / "missing").string(), "out"}),
               std::runtime_error);
}

}  // namespace

namespace {

// The response file mixes CRLF and LF line ends, a `#` comment line and a blank line. A value with
// spaces is expected to stay one argument, since each line is one argument.
TEST(PackerCommandLine, ResponseFileHoldsOneArgumentPerLine) {
  TempFolder dir;
  const std::string exe = dir.write("zimview.exe", Pattern(100, 1)).string();
  std::ofstream(dir.path() / "system.profile") << "# the setup\r\n--title\r\nMit Leerzeichen\r\n\r\n--component\nProgramm\n--file\n"
                                                << exe << "\n";
  // The `@` prefix names a response file whose lines are read as arguments, and the following
  // argument is the output path.
  const auto job = pkpack::PackFromArguments({"@" + (dir.path() / "system.profile").string(), "out.bin"});
  auto file = pkstub::ArchiveFile::Open(dir.write("out.bin", job.archive));
  ASSERT_TRUE(file);
  const auto a = pkstub::ReadSetupArchive(*file);
  EXPECT_EQ(a.profile.title, "Mit Leerzeichen");
  EXPECT_EQ(a.profile.components[0].files[0].name, "zimview.exe");
  EXPECT_THROW(pkpack::PackFromArguments({"@" + (dir.path() / "missing").string(), "out.bin"}), std::runtime_error);
}

}  // namespace
