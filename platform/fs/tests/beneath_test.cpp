/*
 * Tests the checks that keep Windows-style names beneath a root folder, the file operations built
 * on those checks, replacing writes and the private folders of the user base. Each test makes a
 * ScopedUserBase, whose path is the base that drive letters map into (C: to its c folder, D: to
 * d). Hostile names must yield the expected NameFault and no parts. Planted links and FIFOs must
 * be neither followed nor waited on. A killed save must leave the old file in place. A base or
 * drive folder that is linked, or owned by another user, must turn off every mapping.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/base/ScopedEnv.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/Files.h"
#include "platform/fs/tests/FsTestFiles.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/fs/ReplacingFile.h"

namespace stdfs = std::filesystem;
using namespace winfs;
using fstest::Slurp;
using fstest::Touch;

namespace {

mode_t ModeOf(const stdfs::path& p) {
  struct stat st {};
  // lstat does not follow links. A failed lstat returns 07777, a mode no test expects, so a
  // missing file fails the comparison instead of passing by chance.
  return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

using kvbase::ScopedEnv;

}  // namespace

TEST(Beneath, HostileNamesAreRefusedOrKeptBeneathTheRoot) {
  ScopedUserBase base;
  // The root is given in Windows form. Names that repeat it in another case or with forward
  // slashes are still taken as lying beneath it.
  const std::string root = "C:\\KEVOR\\DATA";
  // This is 256 characters, one more than the 255-character part that the case list accepts.
  const std::string longPart(256, 'a');
  // Each case holds a name, the fault expected and, for accepted names only, the parts below the
  // root. Dots and empty parts are dropped, so "./a//./b.txt" gives {"a","b.txt"}. A leading copy
  // of the root is cut off, so "c:/KEVOR/DATA/x" gives {"x"}.
  struct {
    std::string name;
    NameFault fault;
    std::vector<std::string> parts;
  } cases[] = {
      {"a\\b.txt", NameFault::None, {"a", "b.txt"}},
      {"./a//./b.txt", NameFault::None, {"a", "b.txt"}},
      {"C:\\kevor\\data\\Sub/X.txt", NameFault::None, {"Sub", "X.txt"}},
      {"c:/KEVOR/DATA/x", NameFault::None, {"x"}},
      {std::string(255, 'b'), NameFault::None, {std::string(255, 'b')}},
      {"", NameFault::Empty, {}},
      {".\\.", NameFault::Empty, {}},
      {"C:\\KEVOR\\DATA\\", NameFault::Empty, {}},
      {"\\etc\\passwd", NameFault::Absolute, {}},
      {"/etc/passwd", NameFault::Absolute, {}},
      {"\\\\server\\share\\x", NameFault::Absolute, {}},
      {"\\\\?\\C:\\x", NameFault::Absolute, {}},
      {"//?/C:/x", NameFault::Absolute, {}},
      {"..\\x", NameFault::Climbs, {}},
      {"a\\..\\b", NameFault::Climbs, {}},  // refused even where it stays inside
      {"C:\\KEVOR\\DATA\\..\\secret", NameFault::Climbs, {}},
      {"D:\\KEVOR\\DATA\\x", NameFault::OtherDrive, {}},
      {"Z:\\etc\\passwd", NameFault::OtherDrive, {}},
      {"C:x", NameFault::OtherDrive, {}},
      {"C:\\KEVOR\\other\\x", NameFault::Outside, {}},
      {"C:\\KEVOR", NameFault::Outside, {}},
      {"C:\\x", NameFault::Outside, {}},
      {std::string("x.bmp\0.ini", 10), NameFault::Control, {}},
      {"a\nb", NameFault::Control, {}},
      {"a\x7F", NameFault::Control, {}},
      {"a\\" + longPart, NameFault::TooLong, {}},
  };
  // Refused names must also leave parts empty; the root is compared only for accepted ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Beneath b = ResolveBeneath(root, c.name);
    EXPECT_EQ(b.fault, c.fault);
    EXPECT_EQ(b.parts, c.parts);
    // ok() must agree with the fault being None in every case here.
    EXPECT_EQ(b.ok(), c.fault == NameFault::None);
    // The root maps under the base with the drive letter as a lowercase folder and keeps the case
    // given in the root text, KEVOR\DATA, whatever case the name used.
    if (b.ok()) EXPECT_EQ(b.root, base.path() / "c" / "KEVOR" / "DATA");
  }
  // A Linux folder as the root takes relative names only.
  EXPECT_EQ(ResolveBeneathFolder(base.path(), "C:\\x").fault, NameFault::OtherDrive);
  // Backslashes still split a relative name into parts when the root is a Linux folder.
  EXPECT_EQ(ResolveBeneathFolder(base.path(), "x\\y").parts, (std::vector<std::string>{"x", "y"}));
  // An empty root path gives NoRoot before the name is looked at.
  EXPECT_EQ(ResolveBeneathFolder({}, "x").fault, NameFault::NoRoot);
  // A child is checked like a relative name.
  EXPECT_EQ(ResolveBeneath(root, "a").child("..\\b").fault, NameFault::Climbs);
  // child appends the checked parts of the new name to the parent's parts.
  EXPECT_EQ(ResolveBeneath(root, "a").child("b").parts, (std::vector<std::string>{"a", "b"}));
}

// ResolvePrivate takes a full drive name and uses that drive's folder under the base as the root.
// Z: is refused as another drive, a drive-relative "C:x" likewise, a name without a drive is
// Outside, "\tmp\x" is Absolute, any ".." is Climbs, and a bare drive root is Empty.
TEST(Beneath, PrivateNamesLieOnTheBaseDrives) {
  ScopedUserBase base;
  struct {
    const char* name;
    NameFault fault;
    stdfs::path root;
  } cases[] = {
      {"C:\\KEVOR\\x.zuv", NameFault::None, base.path() / "c"},
      {"d:/Katalog/a.bmp", NameFault::None, base.path() / "d"},
      {"Z:\\etc\\passwd", NameFault::OtherDrive, {}},
      {"z:/tmp/x", NameFault::OtherDrive, {}},
      {"C:x.zuv", NameFault::OtherDrive, {}},
      {"KEVOR\\x.zuv", NameFault::Outside, {}},
      {"\\tmp\\x", NameFault::Absolute, {}},
      {"C:\\..\\..\\etc\\passwd", NameFault::Climbs, {}},
      {"C:\\", NameFault::Empty, {}},
  };
  for (const auto& c : cases) {
    // Only accepted names are checked for their root, since refused ones carry none.
    Beneath b = ResolvePrivate(c.name);
    EXPECT_EQ(b.fault, c.fault) << c.name;
    if (b.ok()) EXPECT_EQ(b.root, c.root) << c.name;
  }
}

// A base with a data folder, and a folder outside it that holds a secret.
class Plants : public ::testing::Test {
 protected:
  // The base_ member is built before SetUp runs, so its folder already exists here. data_ is where
  // C:\data maps to.
  void SetUp() override {
    data_ = base_.path() / "c" / "data";
    outside_ = base_.path() / "outside";
    Touch(outside_ / "secret", "secret");
    Touch(data_ / "real.txt", "real");
  }
  // Every name in these tests is resolved beneath C:\data.
  Beneath Name(const std::string& n) const { return ResolveBeneath("C:\\data", n); }
  // Names of the outside folder's entries.
  std::vector<std::string> Outside() const {
    std::vector<std::string> names;
    // Lists only the names, so a test can show that no new entry appeared outside.
    for (const auto& e : stdfs::directory_iterator(outside_)) names.push_back(e.path().filename().string());
    return names;
  }

  ScopedUserBase base_;
  stdfs::path data_, outside_;
};

// Every operation must fail when a folder link sits on the way, including the ones that would
// create entries. Nothing outside may change.
TEST_F(Plants, AFolderLinkLeadsNowhere) {
  stdfs::create_directory_symlink(outside_, data_ / "link");
  EXPECT_FALSE(ReadBeneath(Name("link\\secret")));
  EXPECT_EQ(OpenBeneath(Name("link\\secret"), O_RDONLY), -1);
  EXPECT_FALSE(WriteBeneath(Name("link\\new"), "x"));
  EXPECT_EQ(OpenBeneath(Name("link\\new2"), O_WRONLY | O_CREAT, 0600), -1);
  EXPECT_FALSE(MakeFoldersBeneath(Name("link\\sub\\deeper")));
  EXPECT_FALSE(RemoveBeneath(Name("link\\secret")));
  stdfs::create_directory(outside_ / "empty");
  EXPECT_FALSE(RemoveEmptyFolderBeneath(Name("link\\empty")));
  // The link itself is no empty folder: removal fails and the link stays, as the next check shows.
  EXPECT_FALSE(RemoveEmptyFolderBeneath(Name("link")));
  EXPECT_TRUE(stdfs::is_symlink(data_ / "link"));
  stdfs::remove(outside_ / "empty");
  // The target name reaches the link in another case, and the rename into it must still fail.
  EXPECT_FALSE(RenameBeneath(Name("real.txt"), Name("LINK\\real.txt")));
  EXPECT_FALSE(RenameBeneath(Name("link\\secret"), Name("mine")));
  struct stat st {};
  EXPECT_FALSE(StatBeneath(Name("link\\secret"), &st));
  // Only the planted secret is left outside, so no write, rename or folder creation went through
  // the link.
  EXPECT_EQ(Outside(), std::vector<std::string>{"secret"});
  EXPECT_EQ(Slurp(outside_ / "secret"), "secret");
  EXPECT_EQ(Slurp(data_ / "real.txt"), "real");
}

// A link as the last part is neither read nor opened. Even O_CREAT|O_TRUNC must fail rather than
// truncate the file it points to.
TEST_F(Plants, AFileLinkIsNeitherReadNorWrittenThrough) {
  stdfs::create_symlink(outside_ / "secret", data_ / "f.txt");
  EXPECT_FALSE(ReadBeneath(Name("f.txt")));
  EXPECT_EQ(OpenBeneath(Name("f.txt"), O_WRONLY | O_CREAT | O_TRUNC), -1);
  // Replacing or removing the name replaces or removes the link itself.
  ASSERT_TRUE(WriteBeneath(Name("f.txt"), "mine"));
  // The replacing write puts a regular file in place of the link's own entry, which leaves the
  // secret untouched.
  EXPECT_FALSE(stdfs::is_symlink(data_ / "f.txt"));
  stdfs::create_symlink(outside_ / "secret", data_ / "g.txt");
  EXPECT_TRUE(RemoveBeneath(Name("g.txt")));
  EXPECT_EQ(Slurp(outside_ / "secret"), "secret");
  EXPECT_EQ(Outside(), std::vector<std::string>{"secret"});
}

// In byte order "PLAN" sorts before "Plan" because 'L' (0x4C) is below 'l' (0x6C). A lookup taking
// the first match would therefore pick the link, so these checks show real entries are preferred.
TEST_F(Plants, TheLookupWithoutRegardToCasePrefersRealEntriesToLinks) {
  Touch(data_ / "Plan" / "real.zuv", "plan");
  stdfs::create_directory_symlink(outside_, data_ / "PLAN");  // sorts first
  stdfs::create_symlink(outside_ / "secret", data_ / "REAL.TXT");
  // The folder part finds the real Plan folder, and the file part finds real.zuv inside it.
  EXPECT_EQ(ReadBeneath(Name("plan\\REAL.ZUV")), "plan");
  EXPECT_EQ(ReadBeneath(Name("Real.Txt")), "real");
  // The full Windows name repeats the root in another case and still reaches the real file, not
  // the REAL.TXT link.
  EXPECT_EQ(ReadBeneath(Name("C:\\DATA\\real.TXT")), "real");
  // The mapper of the program's own names skips the links the same way.
  EXPECT_EQ(Resolve("C:\\data\\plan\\Real.zuv"), data_ / "Plan" / "real.zuv");
  EXPECT_EQ(Resolve("C:\\data\\Real.txt"), data_ / "real.txt");
}

// The operations on real entries must work as expected. Names are given in a different case from
// one call to the next and must still reach the same entries.
TEST_F(Plants, OperationsBeneathWorkOnRealEntries) {
  ASSERT_TRUE(MakeFoldersBeneath(Name("New\\Deeper")));
  EXPECT_TRUE(stdfs::is_directory(data_ / "New" / "Deeper"));
  ASSERT_TRUE(WriteBeneath(Name("new\\deeper\\a.bin"), "abc", Flush::ToDisk));
  EXPECT_EQ(Slurp(data_ / "New" / "Deeper" / "a.bin"), "abc");
  EXPECT_EQ(ReadBeneath(Name("NEW\\DEEPER\\A.BIN")), "abc");
  // The limit of 2 bytes is below the file's 3, so the read is refused as a whole instead of being
  // cut short.
  EXPECT_FALSE(ReadBeneath(Name("new\\deeper\\a.bin"), 2));  // over the limit
  // A rename may move a file up to another folder beneath the same root.
  ASSERT_TRUE(RenameBeneath(Name("new\\deeper\\a.bin"), Name("b.bin")));
  EXPECT_EQ(Slurp(data_ / "b.bin"), "abc");
  EXPECT_FALSE(RemoveBeneath(Name("new")));  // a folder is no file
  EXPECT_FALSE(RemoveEmptyFolderBeneath(Name("new")));  // it holds a folder
  EXPECT_FALSE(RemoveEmptyFolderBeneath(Name("b.bin")));  // nor a file
  // The folder is found without regard to case and removed once it is empty.
  EXPECT_TRUE(RemoveEmptyFolderBeneath(Name("NEW\\deeper")));
  EXPECT_FALSE(stdfs::exists(data_ / "New" / "Deeper"));
  EXPECT_TRUE(RemoveBeneath(Name("B.BIN")));
  EXPECT_FALSE(stdfs::exists(data_ / "b.bin"));
  // A FIFO is refused at once instead of waiting for a writer.
  ASSERT_EQ(::mkfifo((data_ / "pipe").c_str(), 0600), 0);
  // Opening a FIFO for reading would block until a writer came, so it is refused as no regular
  // file.
  EXPECT_FALSE(ReadBeneath(Name("pipe")));
  // ReadFileBytes refuses the FIFO in the same way when it is reached through the drive mapping.
  EXPECT_FALSE(ReadFileBytes("C:\\data\\pipe"));
  EXPECT_FALSE(ReadBeneath(Name("new")));  // nor a folder
  // Missing parents are made only when asked for.
  std::string leaf;
  // Without the create flag, the missing folder x makes the call return -1.
  EXPECT_EQ(OpenParentBeneath(Name("x\\y\\z.txt"), &leaf), -1);
  // With the flag, x and y are made and a descriptor of y is returned for the caller to close. The
  // leaf keeps its given case, "Z.txt".
  int dir = OpenParentBeneath(Name("x\\y\\Z.txt"), &leaf, true);
  ASSERT_GE(dir, 0);
  ::close(dir);
  EXPECT_EQ(leaf, "Z.txt");
  EXPECT_TRUE(stdfs::is_directory(data_ / "x" / "y"));
  // Refused names do nothing.
  EXPECT_FALSE(WriteBeneath(Name("..\\escaped"), "x"));
  // The refused name leads to no write, not even at the place it names, one level above the data
  // folder.
  EXPECT_FALSE(stdfs::exists(base_.path() / "c" / "escaped"));
}

// Replacing a file must keep its mode. A new file gets 0666 less the umask. A 255-character name
// must still leave room for the temporary file name.
TEST(ReplacingWrites, KeepTheModeAndTakeLongNames) {
  ScopedUserBase base;
  const stdfs::path dir = base.path() / "c";
  stdfs::create_directories(dir);
  ASSERT_TRUE(WriteFileBytes("C:\\secret.ini", "one"));
  ::chmod((dir / "secret.ini").c_str(), 0600);
  // The second write replaces the file that chmod set to 0600, and the mode survives the
  // replacement.
  ASSERT_TRUE(WriteFileBytes("C:\\secret.ini", "two", Flush::ToDisk));
  EXPECT_EQ(ModeOf(dir / "secret.ini"), 0600u);
  EXPECT_EQ(Slurp(dir / "secret.ini"), "two");
  // A new file: 0666 less the umask, which stays as it was.
  const mode_t mask = ::umask(027);
  ::umask(mask);
  ASSERT_TRUE(WriteFileBytes("C:\\new.ini", "x"));
  EXPECT_EQ(ModeOf(dir / "new.ini"), 0666u & ~ProcessUmask());
  EXPECT_EQ(ProcessUmask(), mask);
  // The temporary name stays short enough for the longest names.
  const std::string longest(255, 'n');
  // 255 characters is the longest name, so the temporary name must be built to fit beside it.
  ASSERT_TRUE(WriteFileBytes("C:\\" + longest, "long"));
  EXPECT_EQ(Slurp(dir / longest), "long");
  // Three entries (secret.ini, new.ini and the long name) show that no temporary file was left
  // behind.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir), {}), 3);
}

// Kills a save before its rename, checks that the old file survives, and checks that a later save
// removes the leftover temporary file but not the temporary file of a writer still at work.
TEST(ReplacingWrites, AKilledSaveLeavesTheOldFileAndTheNextSaveRemovesItsTemporaryFile) {
  ScopedUserBase base;
  const stdfs::path dir = base.path() / "c";
  stdfs::create_directories(dir);
  const stdfs::path house = dir / "house.ZUV";
  ASSERT_TRUE(WriteFileBytes("C:\\house.ZUV", "old house"));
  ::chmod(house.c_str(), 0600);
  const auto temps = [&] {
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(dir))
      if (e.path().filename() != "house.ZUV") names.push_back(e.path().filename());
    return names;
  };

  // Killed between the write and the rename.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReplacingFile f;
    if (f.Open(house) && f.Write("new house, never renamed")) ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The target still holds the old bytes and its 0600 mode, because only the temporary file was
  // written.
  EXPECT_EQ(Slurp(house), "old house");
  EXPECT_EQ(ModeOf(house), 0600u);
  const auto left = temps();
  ASSERT_EQ(left.size(), 1u);
  // The leftover temporary name begins with the target's prefix, which is how a later save finds
  // it. It also already carries the target's 0600 mode.
  EXPECT_TRUE(left[0].starts_with(TempPrefixFor("house.ZUV")));
  EXPECT_EQ(ModeOf(dir / left[0]), 0600u);

  // A writer at work keeps its file while another save cleans up.
  ReplacingFile working;
  ASSERT_TRUE(working.Open(house));
  ASSERT_TRUE(working.Write("the later save"));
  // This save removes the killed child's temporary file but must leave working's file, which is
  // still open, in place.
  ASSERT_TRUE(WriteFileBytes("C:\\house.ZUV", "saved again", Flush::ToDisk));
  EXPECT_EQ(Slurp(house), "saved again");
  EXPECT_EQ(temps(), std::vector<std::string>{working.TempName()});
  // Committing renames working's temporary file over the target, so its content replaces "saved
  // again" and no temporary file is left.
  ASSERT_TRUE(working.Commit(Flush::ToDisk));
  EXPECT_EQ(Slurp(house), "the later save");
  EXPECT_EQ(ModeOf(house), 0600u);
  EXPECT_TRUE(temps().empty());

  // Temporary files of other targets are not touched.
  Touch(dir / (TempPrefixFor("other.ZUV") + "abcdef"));
  ASSERT_TRUE(WriteFileBytes("C:\\house.ZUV", "third"));
  EXPECT_EQ(temps().size(), 1u);
}

// One object replaces one file at a time; once committed it may be used
// again, in the folder it is given then.
TEST(ReplacingWrites, AReusedObjectWritesWhereItIsToldNow) {
  // One object handles one file at a time. A second Open fails until Commit, and after that a new
  // Open uses the folder given then.
  ScopedUserBase base;
  const stdfs::path a = base.path() / "a", b = base.path() / "b";
  stdfs::create_directories(a);
  stdfs::create_directories(b);
  ReplacingFile f;
  ASSERT_TRUE(f.Open(a / "one.ini"));
  EXPECT_FALSE(f.Open(b / "two.ini")) << "the first file waits for its commit";
  ASSERT_TRUE(f.Write("one"));
  ASSERT_TRUE(f.Commit());
  ASSERT_TRUE(f.Open(b / "two.ini"));
  ASSERT_TRUE(f.Write("two"));
  ASSERT_TRUE(f.Commit());
  EXPECT_EQ(Slurp(a / "one.ini"), "one");
  EXPECT_EQ(Slurp(b / "two.ini"), "two");
  EXPECT_FALSE(stdfs::exists(a / "two.ini"));
  // Each folder holds only its own file, so no temporary file was left in either.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(a), {}), 1);
  EXPECT_EQ(std::distance(stdfs::directory_iterator(b), {}), 1);
}

// A replacing write renames only over a regular file (or a link, which is
// replaced): a device-like target keeps its kind, is refused by default and
// written into where the caller asks for that.
TEST(ReplacingWrites, SpecialTargetsAreNeverRenamedOver) {
  // A FIFO, a Unix socket, a folder and links to them must never be renamed over. By default they
  // are refused with ENOTSUP; with SpecialTarget::WriteInto the bytes go into a pipe that has a
  // reader.
  ScopedUserBase base;
  const stdfs::path dir = base.path() / "special";
  stdfs::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  stdfs::create_symlink(dir / "pipe", dir / "link-to-pipe");
  // Binding a Unix socket creates a socket entry in the folder. Its path must fit into sun_path,
  // as the check before the copy makes sure.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = (dir / "sock").string();
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  stdfs::create_directory(dir / "folder");
  stdfs::create_directory_symlink(dir / "folder", dir / "link-to-folder");
  // symlink_status does not follow links, so a link reports its own kind and a replacement of it
  // would show up.
  const auto kind = [](const stdfs::path& p) { return stdfs::symlink_status(p).type(); };
  const auto entries = [&] { return std::distance(stdfs::directory_iterator(dir), {}); };
  const auto before = entries();
  for (const char* name : {"pipe", "link-to-pipe", "sock", "folder", "link-to-folder"}) {
    SCOPED_TRACE(name);
    const auto was = kind(dir / name);
    // errno is cleared so that the ENOTSUP checked next can only come from this call.
    errno = 0;
    EXPECT_FALSE(WriteFileBytes((dir / name).string(), "picture"));
    EXPECT_EQ(errno, ENOTSUP);
    ReplacingFile f;
    EXPECT_FALSE(f.Open(dir / name));
    EXPECT_EQ(kind(dir / name), was);
    // The entry count is unchanged, so a refused write leaves no temporary file.
    EXPECT_EQ(entries(), before) << "no temporary file stays";
  }
  ::close(sock);

  // Written into, as asked: through the link, to the reader of the pipe.
  const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(WriteFileBytes((dir / "link-to-pipe").string(), "picture", Flush::None, SpecialTarget::WriteInto));
  char got[16] = {};
  // The 7 bytes of "picture" arrived through the link, and the pipe and the link kept their kinds.
  EXPECT_EQ(::read(reader, got, sizeof got), 7);
  EXPECT_STREQ(got, "picture");
  ::close(reader);
  EXPECT_EQ(kind(dir / "pipe"), stdfs::file_type::fifo);
  EXPECT_EQ(kind(dir / "link-to-pipe"), stdfs::file_type::symlink);
  // A pipe nobody reads fails at once instead of waiting; a folder is never written into.
  EXPECT_FALSE(WriteFileBytes((dir / "pipe").string(), "picture", Flush::None, SpecialTarget::WriteInto));
  EXPECT_FALSE(WriteFileBytes((dir / "folder").string(), "picture", Flush::None, SpecialTarget::WriteInto));
  EXPECT_EQ(entries(), before);
  // A regular file is still replaced, in either mode.
  EXPECT_TRUE(WriteFileBytes((dir / "plain").string(), "one", Flush::None, SpecialTarget::WriteInto));
  EXPECT_TRUE(WriteFileBytes((dir / "plain").string(), "two"));
  EXPECT_EQ(Slurp(dir / "plain"), "two");
}

// A folder of ours that is too open is tightened to 0700 and accepted. A folder owned by another
// user or reached through a link is refused, and with it the whole user base.
TEST(PrivateFolders, TooOpenIsTightenedForeignOrLinkedIsRefused) {
  ScopedUserBase scratch;
  const stdfs::path open = scratch.path() / "open";
  stdfs::create_directory(open);
  ::chmod(open.c_str(), 0777);
  EXPECT_TRUE(CreatePrivateFolder(open));
  EXPECT_EQ(ModeOf(open), 0700u);

  const stdfs::path foreign = scratch.path() / "foreign";
  stdfs::create_directory(foreign);
  // Hands the folder to another user and group id, so it is no longer owned by the test's user.
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  ::chmod(foreign.c_str(), 0755);
  // The folder is refused, and its 0755 mode is left as it was.
  EXPECT_FALSE(CreatePrivateFolder(foreign));
  EXPECT_EQ(ModeOf(foreign), 0755u);  // left alone

  const stdfs::path linked = scratch.path() / "linked";
  stdfs::create_directory_symlink(open, linked);
  // A link is refused even though it points to the private folder made above.
  EXPECT_FALSE(CreatePrivateFolder(linked));

  // Such a folder as the user base: no base, and no name resolves anywhere.
  for (const auto& bad : {foreign, linked}) {
    // FromEnvironment builds the base from KV_USER_BASE. When that folder fails the check there is
    // no base: the mapping, ResolvePrivate, the config folder and writes all fail.
    ScopedEnv env("KV_USER_BASE", bad.c_str());
    ScopedUserBase fresh{ScopedUserBase::FromEnvironment{}};
    EXPECT_EQ(UserBase(), stdfs::path()) << bad;
    EXPECT_EQ(ToLinux("C:\\x"), stdfs::path());
    EXPECT_EQ(ResolvePrivate("C:\\x").fault, NameFault::NoRoot);
    EXPECT_EQ(ConfigFolder(), stdfs::path());
    EXPECT_FALSE(WriteFileBytes("C:\\x", "x"));
  }
  // An empty base joined with "c" would be a relative path in the working folder; no such folder
  // may have been made.
  EXPECT_FALSE(stdfs::exists("c"));  // nothing relative was made
}

// The base and its drive folders are checked in full once; a later change
// to them is still seen at the next mapping.
TEST(PrivateFolders, AFolderCheckedOnceIsCheckedAgainWhenItChanged) {
  ScopedUserBase scratch;
  const stdfs::path base = scratch.path(), drive = base / "c";
  ASSERT_EQ(ToLinux("C:\\x"), drive / "x");
  ASSERT_EQ(ConfigFolder(), base / "config");

  ::chmod(base.c_str(), 0755);
  ::chmod(drive.c_str(), 0777);
  ::chmod((base / "config").c_str(), 0750);
  // Mapping again tightens the base, the drive folder and the config folder back to 0700.
  EXPECT_EQ(ToLinux("C:\\x"), drive / "x");
  EXPECT_EQ(ConfigFolder(), base / "config");
  EXPECT_EQ(ModeOf(base), 0700u);
  EXPECT_EQ(ModeOf(drive), 0700u);
  EXPECT_EQ(ModeOf(base / "config"), 0700u);

  // A removed drive folder is made again at the next mapping, with mode 0700.
  stdfs::remove_all(drive);  // gone: made again, private
  EXPECT_EQ(ToLinux("C:\\x"), drive / "x");
  EXPECT_EQ(ModeOf(drive), 0700u);

  const stdfs::path elsewhere = base / "elsewhere";
  stdfs::create_directory(elsewhere);
  ::chmod(elsewhere.c_str(), 0700);
  stdfs::remove_all(drive);
  stdfs::create_directory_symlink(elsewhere, drive);  // replaced by a link
  // A drive folder replaced by a link makes the mapping empty, even though the linked folder is
  // private.
  EXPECT_EQ(ToLinux("C:\\x"), stdfs::path());
  stdfs::remove(drive);

  const stdfs::path foreign = base / "config";
  // The config folder now has another owner, so ConfigFolder returns an empty path.
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);  // no longer ours
  EXPECT_EQ(ConfigFolder(), stdfs::path());
}

// Clears KV_USER_BASE, KV_TEST and the XDG folder variables, so HOME alone decides the base. An
// empty or relative HOME yields no base and no drive root, and so does a relative KV_USER_BASE.
TEST(PrivateFolders, NoHomeMeansNoBase) {
  ScopedEnv noBase("KV_USER_BASE", nullptr), noTest("KV_TEST", nullptr), noData("XDG_DATA_HOME", nullptr),
      noConfig("XDG_CONFIG_HOME", nullptr);
  for (const char* home : {"", "relative/home"}) {
    ScopedEnv env("HOME", home);
    ScopedUserBase fresh{ScopedUserBase::FromEnvironment{}};
    EXPECT_EQ(UserBase(), stdfs::path()) << home;
    EXPECT_EQ(DriveRoot('C'), stdfs::path()) << home;
  }
  ScopedEnv relative("KV_USER_BASE", "relative/base");
  ScopedUserBase fresh{ScopedUserBase::FromEnvironment{}};
  EXPECT_EQ(UserBase(), stdfs::path());
}
