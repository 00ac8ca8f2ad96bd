/*
 * Drives the download control through scripted and real HTTP transfers and checks its result
 * codes, message texts, events, written files, stored properties, dial-up state and drawn pixels.
 * The fixture places a fresh control on a form and points the download folder at a Downloads
 * folder under a per-test base folder. The reader the base fixture supplies plays timed progress,
 * completion and failure steps for each scripted URL. The loopback subclass swaps in a CurlReader
 * that talks to a local server. Events are captured with EventLog and filtered by number, and the
 * display tests read pixels back from the control's surface and its info strip after
 * DrawFrameWith.
 */
#include <filesystem>
#include <fstream>
#include <optional>

#include "LoopbackServer.h"
#include "controls/services/tests/TransferFixture.h"
#include "download_control/DownloadFolder.h"
#include "download_control/PublicHTTP.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/Extender.h"
#include "platform/fs/Folders.h"
#include "platform/fs/ReplacingFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/imaging/ImagingControl.h"
#include "platform/net/CurlReader.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/ras/Ras.h"

namespace kvpublic {
namespace {

using automation::Variant;
using kevor::test::EventLog;
using win32::RGB;
using net::ScriptStep;

// Texts the control sends as OnMessage for a refused target name and a refused address. Several
// tests compare against them, so they must match the control's wording byte for byte.
const std::string kInvalidTarget = "FEHLER: Ung\u00fcltige Zieldatei";
const std::string kInvalidUrl = "FEHLER: Keine g\u00fcltige URL angegeben";

// Reads the whole file in binary mode. A file that cannot be opened reads as an empty string
// rather than failing the test here.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A 2 x 2 24-bit BMP: red, green / blue, white.
std::string TinyBmp() {
  // The header is 2 magic bytes plus three 32-bit fields, which makes 14 bytes, and the info
  // header adds 40 more. Pixel data therefore starts at 54, and two padded 8-byte rows bring the
  // file to the 70 bytes the picture tests expect.
  std::string b = "BM";
  auto u32 = [&](uint32_t v) {
    // Writes the value least significant byte first, as the little-endian BMP fields require.
    for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&](uint16_t v) { b += static_cast<char>(v), b += static_cast<char>(v >> 8); };
  u32(70), u32(0), u32(54);
  u32(40), u32(2), u32(2), u16(1), u16(24), u32(0), u32(16), u32(2835), u32(2835), u32(0), u32(0);
  b += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);  // bottom row: blue, white (BGR), padding
  b += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);  // top row: red, green
  return b;
}

// A 1 x 1 GIF.
std::string TinyGif() {
  // The explicit length is needed because the bytes contain NULs. Without it the string would stop
  // at the first zero byte.
  return std::string(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
      35);
}

// Gives each test its own base folder, download folder, form and control, all created in SetUp and
// released in TearDown.
class PublicHTTPTest : public kevor::test::TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    // Fixes the font face for rendered text so pixel checks do not depend on the fonts installed;
    // TheAmountReceivedFitsTheInfoStrip clears this again to measure real text.
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    downloads = base.path() / "Downloads";
    std::filesystem::create_directories(downloads);
    // From here on every target name resolves inside this folder, which is what Downloads() lists.
    SetDownloadFolder(downloads);
    form = std::make_shared<forms::Form>();
    form->Load();
    // The control is created through the class registry by its ProgId, so a broken registration
    // fails every test at the ASSERT below instead of crashing later on a null pointer.
    http = std::dynamic_pointer_cast<PublicHTTP>(
        automation::ClassRegistry::instance().create(PublicHTTP::kProgId));
    ASSERT_TRUE(http);
    site = forms::PlaceUserControl(*form, http, "PublicHTTP1", 0, 0, 5475, 600);
  }
  // Unloads the form while the control is still alive, then drops the references and clears the
  // global download folder and font override so the next test starts from defaults.
  void TearDown() override {
    form->Unload();
    form.reset();
    site.reset();
    http.reset();
    SetDownloadFolder({});
    forms::Font::SetFaceOverride("");
    TransferTest::TearDown();
  }
  // Keeps only OnMessage events and returns their first argument as text, in the order they were
  // raised.
  std::vector<std::string> Messages(const EventLog& log) const {
    std::vector<std::string> out;
    for (const auto& e : log.events)
      if (e.number == PublicHTTP::evOnMessage) out.push_back(e.args[0].toString());
    return out;
  }
  // Sets the remote name before the local name and starts the transfer through its dispatch id, as
  // a script host would. The return is the byte count on success or a negative code: -1 not found,
  // -2 timeout, -3 no target or cancelled, -4 bad address, -5 bad target, -6 incomplete or too
  // large.
  int32_t Load(const std::string& remote, const std::string& local) {
    http->SetRemoteFileName(remote);
    http->SetLocalFileName(local);
    return http->callId(PublicHTTP::DispId::LoadRemoteFile).toI4();
  }
  // Every file anywhere under the test's base folder.
  std::vector<std::string> FilesUnderBase() const {
    // Paths are made relative to the base folder and sorted, so the lists compare equal regardless
    // of the order the iterator returns them in.
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(base.path()))
      if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), base.path()).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> Downloads() const {
    std::vector<std::string> out;
    // Lists only the direct entries of the download folder, of any kind, so a leftover temporary
    // file or link also shows up here.
    for (const auto& e : std::filesystem::directory_iterator(downloads)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  winfs::ScopedUserBase base;
  std::filesystem::path downloads;
  std::shared_ptr<forms::Form> form;
  std::shared_ptr<PublicHTTP> http;
  forms::ExtenderRef site;
};

// 126,413 bytes: half arrives after 5 s (12.3 kB/s), the rest after 10 s.
std::vector<ScriptStep> PlanScript() {
  // The first step delivers 63,206 bytes, the total halved and rounded down. The percentage is
  // 63206 / 126413 = 49.9996 %, shown as 50. The size is 126413 / 1024 = 123.45 kByte. The speed
  // is 63206 / 1024 / 5 = 12.34 kB/s, shown as 12.3.
  return {ScriptStep::progress(5000, 126413, std::string(63206, 'p')),
          ScriptStep::complete(10000, 126413, std::string(126413 - 63206, 'q'))};
}

TEST_F(PublicHTTPTest, ResultCodesAndTexts) {
  reader->Script("http://h/d/plan.emo", PlanScript());
  // A transfer that completes with zero bytes counts as not found, even though "Datei geladen" has
  // already been sent.
  reader->Script("http://h/empty.emo", {ScriptStep::complete(100, 0)});
  reader->Script("http://h/gone.emo", {ScriptStep::fail(100, net::ReadOutcome::HttpError)});
  // 100 of 1000 bytes after 0.1 s gives 10 % of 1000 / 1024 = 0.98 kByte at about 0.98 kB/s, which
  // the progress text rounds to 1.0.
  reader->Script("http://h/short.emo", {ScriptStep::progress(100, 1000, std::string(100, 'x')),
                                        ScriptStep::fail(200, net::ReadOutcome::Truncated)});
  struct Case {
    std::string local, remote;
    int32_t result;
    std::vector<std::string> messages;
  };
  // The address checks accept only http-style addresses: a file URL, a local path, another scheme
  // or a name without a scheme all give -4. An address without a scheme is completed only when
  // credentials are set, as CredentialsTravelAsReadOptions shows. The URL "silent.emo" is never
  // scripted, so it can only end by timing out.
  const Case cases[] = {
      {"", "", -3, {"FEHLER: Keine Zieldatei angegeben"}},
      {"plan.emo", "", -4, {kInvalidUrl}},
      {"plan.emo", "file:///etc/passwd", -4, {kInvalidUrl}},
      {"plan.emo", "C:\\WINDOWS\\win.ini", -4, {kInvalidUrl}},
      {"plan.emo", "h/d/plan.emo", -4, {kInvalidUrl}},
      {"plan.emo", "gopher://h/x", -4, {kInvalidUrl}},
      {"C:\\dir\\", "http://h/d/plan.emo", -5, {kInvalidTarget}},
      {"..", "http://h/d/plan.emo", -5, {kInvalidTarget}},
      {"a/b/\x01.emo", "http://h/d/plan.emo", -5, {kInvalidTarget}},
      {"plan.emo", "http://h/silent.emo", -2,
       {"Fordere Datei an: silent.emo", "Adresse nicht erreichbar, wegen Zeit\u00fcberschreitung abgebrochen"}},
      {"plan.emo", "http://h/empty.emo", -1,
       {"Fordere Datei an: empty.emo", "Datei geladen", "Datei nicht gefunden oder Zugriff verweigert!"}},
      {"plan.emo", "http://h/gone.emo", -1,
       {"Fordere Datei an: gone.emo", "Datei nicht gefunden oder Zugriff verweigert!"}},
      {"plan.emo", "http://h/short.emo", -6,
       {"Fordere Datei an: short.emo", "Lade: short.emo (10% von 0.98 kByte bei 1.0 kB/s)",
        "FEHLER: Die Datei kam unvollst\u00e4ndig an"}},
      {"plan.emo", "http://h/d/plan.emo", 126413,
       {"Fordere Datei an: plan.emo", "Lade: plan.emo (50% von 123.45 kByte bei 12.3 kB/s)", "Datei geladen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remote + " -> " + c.local);
    EventLog log(*http);
    // 10 is the smallest value the property keeps: PropertiesAndBag shows 3 and 5 both reading
    // back as 10. Using it keeps the silent case's timeout as short as possible.
    http->SetTimeOut(10);
    EXPECT_EQ(Load(c.remote, c.local), c.result);
    EXPECT_EQ(Messages(log), c.messages);
    EXPECT_FALSE(http->Busy());
    // Only a successful load may leave a file. Every refused or failed case must leave the folder
    // empty.
    EXPECT_EQ(Downloads(), c.result > 0 ? std::vector<std::string>{"plan.emo"} : std::vector<std::string>{});
    // Clears the file so the next case starts with an empty download folder.
    std::filesystem::remove(downloads / "plan.emo");
  }
}

// The file that was there stays until a whole new one replaces it, in the
// plain and in the picture modes; the broken-off transfer is named.
TEST_F(PublicHTTPTest, AFailedDownloadKeepsTheFileThatWasThere) {
  // A scripted Truncated failure ends with the incomplete-file text; a Broken failure ends with
  // the broken-transfer text checked below.
  const std::vector<ScriptStep> cut = {ScriptStep::progress(100, 1000, std::string(100, 'x')),
                                       ScriptStep::fail(200, net::ReadOutcome::Truncated)};
  const std::vector<ScriptStep> reset = {ScriptStep::progress(100, 5000, std::string(1000, 'x')),
                                         ScriptStep::fail(200, net::ReadOutcome::Broken)};
  reader->Script("http://h/cut.emo", cut);
  reader->Script("http://h/cut.jpg", cut);
  reader->Script("http://h/reset.emo", reset);
  reader->Script("http://h/reset.gif", reset);
  // The .jpg name streams to a picture host and the .gif name is handed over whole, so the
  // keep-the-old-file rule is checked in both picture modes as well as in the plain mode.
  for (const char* name : {"cut.emo", "cut.jpg", "reset.emo", "reset.gif"}) {
    SCOPED_TRACE(name);
    // Writes a file with the same name before the load, so the check below proves a failure
    // neither truncates nor replaces it.
    std::ofstream(downloads / name, std::ios::binary) << "old";
    EventLog log(*http);
    EXPECT_LT(Load(std::string("http://h/") + name, name), 0);
    if (std::string_view(name).starts_with("reset"))
      EXPECT_EQ(Messages(log).back(), "FEHLER: Die \u00dcbertragung brach ab");
    std::ifstream in(downloads / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    // Exactly one entry proves no partial or temporary file was left beside the kept one.
    EXPECT_EQ(Downloads(), std::vector<std::string>{name});
    std::filesystem::remove(downloads / name);
  }
}

TEST_F(PublicHTTPTest, ProgressEventsAndTheWrittenFile) {
  reader->Script("http://h/d/plan.emo", PlanScript());
  EventLog log(*http);
  // The directory part of the local name is dropped, and the file lands in the download folder as
  // plan.emo.
  EXPECT_EQ(Load("http://h/d/plan.emo", "C:\\Programme\\plan.emo"), 126413);
  std::vector<int> numbers;
  for (int n : log.Numbers())
    if (n != PublicHTTP::evOnMessage) numbers.push_back(n);
  // Only one progress event is raised for the single progress step, and a FeedLoadStop event
  // follows even though this is a plain-file transfer.
  EXPECT_EQ(numbers, (std::vector<int>{PublicHTTP::evOnDownloadProgress, PublicHTTP::evFeedLoadStop}));
  const auto& progress = log.events[2].args;  // after the request and progress texts
  // Progress arguments are the announced total, the bytes received so far and the percentage.
  EXPECT_EQ(progress[0].toI4(), 126413);
  EXPECT_EQ(progress[1].toI4(), 63206);
  EXPECT_EQ(progress[2].toI4(), 50);
  EXPECT_EQ(http->LastBytesToLoad(), 126413);
  EXPECT_EQ(http->LastBytesReceived(), 126413);
  EXPECT_EQ(http->TargetPath(), downloads / "plan.emo");
  // The file holds both steps' bytes in order, 'p' then 'q', so no piece was lost or repeated.
  EXPECT_EQ(ReadFile(downloads / "plan.emo"), std::string(63206, 'p') + std::string(126413 - 63206, 'q'));
  EXPECT_TRUE(http->Timer1Enabled());
}

// Whatever the page names, the file lands in the download folder under the
// last part of the name, or is refused.
TEST_F(PublicHTTPTest, TheTargetIsAPlainNameInTheDownloadFolder) {
  // PlainFileName keeps the last part after any slash or backslash and trims surrounding spaces.
  // It returns an empty string for a dot or dot-dot part, for tab or DEL characters, for blanks
  // only, and for a 256-character name.
  const std::pair<std::string, std::string> names[] = {
      {"setup.exe", "setup.exe"},
      {"C:\\WINDOWS\\system32\\evil.dll", "evil.dll"},
      {"../../../../etc/cron.d/job", "job"},
      {"/etc/passwd", "passwd"},
      {"\\\\server\\share\\x.bin", "x.bin"},
      {"Z:\\tmp\\ a b.txt ", "a b.txt"},
      {"a\\..\\..", ""},
      {"dir/.", ""},
      {"x\ty", ""},
      {"nul\x7F", ""},
      {"   ", ""},
      {std::string(256, 'n'), ""},
  };
  for (const auto& [given, plain] : names) {
    SCOPED_TRACE(given);
    EXPECT_EQ(PlainFileName(given), plain);
  }
  reader->Script("http://h/x", {ScriptStep::complete(100, 3, "abc")});
  // Takes a snapshot of every file under the base before loading. After the loads, the only
  // difference must be the two new files inside Downloads.
  auto expected = FilesUnderBase();
  EXPECT_EQ(Load("http://h/x", "C:\\WINDOWS\\system32\\evil.dll"), 3);
  EXPECT_EQ(Load("http://h/x", "../../../../x.dll"), 3);
  expected.push_back("Downloads/evil.dll");
  expected.push_back("Downloads/x.dll");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesUnderBase(), expected);
}

TEST_F(PublicHTTPTest, APlantedLinkIsNotFollowed) {
  const auto outside = base.path() / "outside.txt";
  std::ofstream(outside) << "keep";
  // A link with the target's name already sits in the download folder and points outside it.
  std::filesystem::create_symlink(outside, downloads / "link.emo");
  reader->Script("http://h/x", {ScriptStep::complete(100, 3, "abc")});
  EventLog log(*http);
  // The load is refused with -5 instead of writing through the link, and the file outside keeps
  // its content.
  EXPECT_EQ(Load("http://h/x", "link.emo"), -5);
  EXPECT_EQ(Messages(log), std::vector<std::string>{kInvalidTarget});
  EXPECT_EQ(ReadFile(outside), "keep");
}

// One environment variable set for the life of the object.
class EnvVar {
 public:
  // Saves any earlier value so the destructor can put it back. name_ keeps the caller's pointer,
  // so the name must outlive the object; string literals do.
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    // Restores the earlier value, or removes the variable if there was none before.
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The folder the user's settings name is never the home folder itself nor
// reached through a link, hidden names are refused there, and without a
// private folder of our own nothing is written.
TEST(DownloadFolderTest, NeverHomeNeverThroughALinkNoHiddenNames) {
  namespace fs = std::filesystem;
  // A base folder of its own, since this test does not use the PublicHTTP fixture.
  winfs::ScopedUserBase base;
  const fs::path home = base.path() / "home";
  fs::create_directories(home / ".config");
  std::ofstream(home / ".bashrc") << "keep";
  // An empty XDG_CONFIG_HOME makes the settings come from HOME/.config, following the XDG base
  // directory rules. The trailing slash on HOME checks that "$HOME" still counts as the home
  // folder.
  EnvVar test("KV_TEST", "0"), homeVar("HOME", home.string() + "/"), config("XDG_CONFIG_HOME", "");
  auto setting = [&](const std::string& value) {
    // Replaces the settings file on each call, so every setting below is read on its own.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << value << "\"\n";
  };
  // The fallback folder: Downloads inside the user base, which the two home-folder settings both
  // fall back to.
  const fs::path own = base.path() / "Downloads";
  setting("$HOME");
  EXPECT_EQ(DownloadFolder(), own);
  setting("$HOME/.");
  EXPECT_EQ(DownloadFolder(), own);
  fs::create_directories(home / "Downloads");
  setting("$HOME/Downloads");
  // A real sub-folder of home is accepted.
  EXPECT_EQ(DownloadFolder(), home / "Downloads");
  // Inside an accepted folder, names starting with a dot are refused, also when they arrive as the
  // last part of a longer path.
  EXPECT_FALSE(TargetFile(".bashrc").ok());
  EXPECT_FALSE(TargetFile("C:\\x\\.profile").ok());
  EXPECT_TRUE(TargetFile("a.exe").ok());
  fs::create_directory_symlink(home, base.path() / "link");
  setting(base.path().string() + "/link");
  // The setting reaches home through a directory link, so the fallback folder is used instead.
  EXPECT_EQ(DownloadFolder(), own);

  // Our own folder planted as a link: no folder, no target.
  fs::remove_all(own);
  fs::create_directory_symlink(home, own);
  // When the fallback folder is itself a link, no folder is returned. TargetFile then fails, so
  // nothing can be written through the link into home.
  EXPECT_EQ(DownloadFolder(), fs::path());
  EXPECT_FALSE(TargetFile("a.exe").ok());
  EXPECT_EQ(ReadFile(home / ".bashrc"), "keep");

  // A relative user base gives no folder at all (not "./Downloads").
  EnvVar relative("KV_USER_BASE", "relative/base");
  // Rebuilds the user base from the relative KV_USER_BASE value. DownloadFolder must then answer
  // with an empty path.
  winfs::ScopedUserBase fromEnvironment(winfs::ScopedUserBase::FromEnvironment{});
  EXPECT_EQ(DownloadFolder(), fs::path());
}

TEST_F(PublicHTTPTest, CancelEndsTheTransferAndLeavesNothing) {
  reader->Script("http://h/p.jpg", PlanScript());
  EventLog log(*http);
  // Cancels from inside the first progress event, that is, in the middle of the transfer.
  http->advise([&](int n, std::vector<Variant>&) {
    if (n == PublicHTTP::evOnDownloadProgress) http->callId(PublicHTTP::DispId::Cancel);
  });
  // A user cancel returns -3, the same code as a missing target name.
  EXPECT_EQ(Load("http://h/p.jpg", "p.jpg"), -3);
  EXPECT_EQ(Messages(log).back(), "Abbruch durch Anwender");
  EXPECT_TRUE(Downloads().empty()) << "the part written so far is gone";
}

TEST_F(PublicHTTPTest, CancelWithoutATransferDoesNotStopTheNextOne) {
  reader->Script("http://h/x", {ScriptStep::complete(100, 3, "abc")});
  // A Cancel while idle must not be remembered and end the next transfer.
  http->Cancel();
  EXPECT_EQ(Load("http://h/x", "x"), 3);
}

// With a user name and a password the address gets a lower-case "http://"
// where it had one in any case or none; the credentials go with the read.
TEST_F(PublicHTTPTest, CredentialsTravelAsReadOptions) {
  struct Case {
    std::string user, password, remote, requested;
  };
  const Case cases[] = {
      {"anna", "p@ss", "HTTP:// Host/plan.emo", "http://Host/plan.emo"},
      {"anna", "p@ss", "host/dir/plan.emo", "http://host/dir/plan.emo"},
      {"anna", "p@ss", "https://host/plan.emo", "https://host/plan.emo"},
      {"anna", "", "HTTP://Host/plan.emo", "HTTP://Host/plan.emo"},
      {"", "p@ss", "http://host/plan.emo", "http://host/plan.emo"},
  };
  http->SetTimeOut(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remote);
    EventLog log(*http);
    http->SetUserID(c.user);
    http->SetPassword(c.password);
    Load(c.remote, "plan.emo");
    const auto& rq = reader->started().back();
    EXPECT_EQ(rq.target, c.requested);
    const bool both = !c.user.empty() && !c.password.empty();
    EXPECT_EQ(rq.user, both ? c.user : "");
    EXPECT_EQ(rq.password, both ? c.password : "");
    // No message text may contain the password.
    for (const auto& m : Messages(log)) EXPECT_EQ(m.find("p@ss"), std::string::npos);
  }
}

TEST_F(PublicHTTPTest, PropertiesAndBag) {
  http->putId(PublicHTTP::DispId::TimeOut, Variant(3));
  // A TimeOut below 10 reads back as 10.
  EXPECT_EQ(http->getId(PublicHTTP::DispId::TimeOut).toI4(), 10);
  http->SetPassword("secret");
  http->SetUserID("anna");
  http->putId(PublicHTTP::DispId::Border, Variant::boolean(true));
  automation::PropertyBag bag = site->SaveProperties();
  // The password is never written to the property bag, while the user name and border style are.
  EXPECT_FALSE(bag.contains("Password"));
  EXPECT_EQ(bag.ReadProperty("UserID").toString(), "anna");
  EXPECT_EQ(bag.ReadProperty("BorderStyle").toI2(), 1);
  site->SetPixelRect({0, 0, 100, 90});
  // The control sets its own size: a requested 100 x 90 rectangle ends up 240 x 44.
  EXPECT_EQ(site->PixelRect(), (win32::RECT{0, 0, 240, 44}));

  automation::PropertyBag saved;
  saved.WriteProperty("TimeOut", Variant(5));
  // A Password entry in a saved bag is still read on load, even though saving never writes one.
  saved.WriteProperty("Password", Variant("pw"));
  auto loaded = std::make_shared<PublicHTTP>();
  auto loadedSite = forms::PlaceUserControl(*form, loaded, "PublicHTTP2", 0, 0, 1500, 900, &saved);
  // A stored TimeOut of 5 is also raised to 10 when loaded.
  EXPECT_EQ(loaded->TimeOut(), 10);
  EXPECT_EQ(loaded->Password(), "pw");
  // Placed at 1500 x 900, the control ends up 200 x 40 pixels.
  EXPECT_EQ(loadedSite->PixelRect().right - loadedSite->PixelRect().left, 200);
  EXPECT_EQ(loadedSite->PixelRect().bottom - loadedSite->PixelRect().top, 40);
}

TEST_F(PublicHTTPTest, CacheMembersFindNoHandlers) {
  // Both cache members return 0.
  EXPECT_EQ(http->callId(PublicHTTP::DispId::CacheDeleteFiles).toI4(), 0);
  EXPECT_EQ(http->callId(PublicHTTP::DispId::CacheGetSize).toI4(), 0);
}

// ---------------------------------------------------------------- dial-up

class FakeDialUp final : public ras::DialUpService {
 public:
  // A non-zero value makes EnumConnections fail with that code before it fills in anything.
  ras::DWORD enumResult = ras::ERROR_SUCCESS;
  std::vector<ras::DWORD> states;  // one per connection
  ras::DWORD EnumConnections(ras::RASCONNA* conns, ras::DWORD* cb, ras::DWORD* count) override {
    // DialUpState sizes the first record and the buffer from sizeof(ras::RASCONNA) and 256
    // records; the fake checks both against fixed values.
    EXPECT_EQ(conns[0].dwSize, 412u);
    EXPECT_EQ(*cb, 256u * 412u);
    if (enumResult) return enumResult;
    // Handles start at 1, so the zeroed handle of an unfilled first record never matches a
    // connection.
    for (size_t i = 0; i < states.size(); ++i) conns[i].hrasconn = static_cast<ras::HRASCONN>(i + 1);
    *count = static_cast<ras::DWORD>(states.size());
    return ras::ERROR_SUCCESS;
  }
  ras::DWORD GetConnectStatus(ras::HRASCONN h, ras::RASCONNSTATUSA* status) override {
    // An unfilled first record has handle 0 and gets ERROR_INVALID_HANDLE, which DialUpState turns
    // into 0, so Online reads false.
    if (h == 0 || h > states.size()) return ras::ERROR_INVALID_HANDLE;
    status->rasconnstate = states[h - 1];
    return ras::ERROR_SUCCESS;
  }
};

TEST_F(PublicHTTPTest, OnlineFollowsTheFirstDialUpConnection) {
  // Runs before the fake is installed, so this reads the machine's real dial-up service.
  EXPECT_FALSE(http->getId(PublicHTTP::DispId::Online).toBool()) << "this machine has no dial-up connection";
  struct Case {
    ras::DWORD enumResult;
    std::vector<ras::DWORD> states;
    bool online;
  };
  // Only the first connection counts: a connected second one after a disconnected first reads as
  // offline. A failing enumeration makes DialUpState return 2, which is not 0, so Online reads
  // true.
  const Case cases[] = {
      {ras::ERROR_SUCCESS, {}, false},
      {ras::ERROR_SUCCESS, {ras::RASCS_Connected}, true},
      {ras::ERROR_SUCCESS, {ras::RASCS_Disconnected, ras::RASCS_Connected}, false},
      {ras::ERROR_BUFFER_TOO_SMALL, {}, true},
  };
  auto fake = std::make_shared<FakeDialUp>();
  ras::SetDialUpService(fake);
  for (const auto& c : cases) {
    fake->enumResult = c.enumResult;
    fake->states = c.states;
    // Online returns the automation boolean: -1 for true and 0 for false.
    EXPECT_EQ(http->getId(PublicHTTP::DispId::Online).toI2(), c.online ? -1 : 0);
  }
  // Removes the fake so later tests see the real service again.
  ras::SetDialUpService(nullptr);
}

// ---------------------------------------------------------------- pictures

// A host that feeds the streamed bytes to its imaging control.
class PictureHostTest : public PublicHTTPTest {
 protected:
  void SetUp() override {
    PublicHTTPTest::SetUp();
    imaging = std::make_shared<imaging::ImagingControl>();
    // Registers the imaging control as the picture host through the dispatch interface.
    http->callId(PublicHTTP::DispId::SetLeadBitmap, {Variant(automation::ObjectRef(imaging))});
    http->advise([this](int n, std::vector<Variant>& a) {
      if (n == PublicHTTP::evFeedLoadBytes) {
        // Records the byte count from the second argument and passes the byte array in the first
        // argument to the host's FeedLoad.
        feeds.push_back(a[1].toI4());
        imaging->call("FeedLoad", {a[0]});
      }
    });
  }
  std::shared_ptr<imaging::ImagingControl> imaging;
  std::vector<int32_t> feeds;
};

TEST_F(PictureHostTest, TheModeFollowsTheNameEnding) {
  // The mode is chosen by how the remote name ends, case-insensitively and with no dot needed, as
  // "ajpeg" shows. A query after the ending, as in "a.jpg?x=1", makes the name a plain file.
  const std::pair<std::string, PublicHTTP::Mode> endings[] = {
      {"a.jpg", PublicHTTP::PictureFeed},   {"a.JPEG", PublicHTTP::PictureFeed}, {"ajpeg", PublicHTTP::PictureFeed},
      {"a.Png", PublicHTTP::PictureFeed},   {"a.bmp", PublicHTTP::PictureFeed},  {"a.gif", PublicHTTP::PictureWhole},
      {"a.tiff", PublicHTTP::PlainFile},    {"a.jpg?x=1", PublicHTTP::PlainFile},
  };
  for (const auto& [name, mode] : endings) {
    SCOPED_TRACE(name);
    reader->Script("http://h/" + name, {ScriptStep::complete(100, 1, "x")});
    Load("http://h/" + name, "x");
    EXPECT_EQ(http->DownloadMode(), mode);
    // A picture is accepted up to the largest picture file; a plain file up
    // to the 32-bit maximum.
    EXPECT_EQ(reader->started().back().maxBytes,
              mode == PublicHTTP::PlainFile ? INT32_MAX : static_cast<int64_t>(pictures::kMaxPictureFile));
  }
}

// The picture is written as every replacing save is: the temporary file a
// killed download left beside it is swept.
TEST_F(PictureHostTest, AStreamedPictureReachesTheImagingControlPieceByPiece) {
  const std::string bmp = TinyBmp();
  // A leftover temporary file with the prefix replacing saves use, which the load must sweep away.
  std::ofstream(downloads / (winfs::TempPrefixFor("p.bmp") + "Killed")) << "left by a killed download";
  reader->Script("http://h/p.bmp", {ScriptStep::progress(100, 70, bmp.substr(0, 20)),
                                    ScriptStep::progress(200, 70, bmp.substr(20)), ScriptStep::complete(300, 70)});
  EventLog log(*http);
  EXPECT_EQ(Load("http://h/p.bmp", "p.bmp"), 70);
  // The two progress steps are fed as 20 and 50 bytes, which add up to the 70-byte file.
  EXPECT_EQ(feeds, (std::vector<int32_t>{20, 50})) << "each piece only once";
  std::vector<int> numbers;
  for (int n : log.Numbers())
    if (n != PublicHTTP::evOnMessage && n != PublicHTTP::evOnDownloadProgress) numbers.push_back(n);
  // Start, one bytes event per piece, then stop, in that order.
  EXPECT_EQ(numbers, (std::vector<int>{PublicHTTP::evFeedLoadStart, PublicHTTP::evFeedLoadBytes,
                                       PublicHTTP::evFeedLoadBytes, PublicHTTP::evFeedLoadStop}));
  ASSERT_TRUE(imaging->Picture()) << "the fed bytes decode once the feed stops";
  EXPECT_EQ(imaging->Picture()->PixelWidth(), 2);
  // The host's stop is called exactly once.
  EXPECT_EQ(imaging->StopCount(), 1);
  EXPECT_EQ(ReadFile(downloads / "p.bmp"), bmp);
  EXPECT_EQ(Downloads(), std::vector<std::string>{"p.bmp"});
}

TEST_F(PictureHostTest, AGifIsHandedOverWhole) {
  const std::string gif = TinyGif();
  reader->Script("http://h/p.gif", {ScriptStep::progress(100, 35, gif.substr(0, 10)),
                                    ScriptStep::progress(200, 35, gif.substr(10)), ScriptStep::complete(300, 35)});
  // Gives the host an empty picture, so the bitmap found after the load can only come from the
  // whole GIF.
  imaging->SetPicture(pictures::Picture::Empty());
  EXPECT_EQ(Load("http://h/p.gif", "p.gif"), 35);
  // No bytes are fed in whole-picture mode; the picture arrives in one piece once the load ends.
  EXPECT_TRUE(feeds.empty());
  ASSERT_TRUE(imaging->Picture());
  EXPECT_EQ(imaging->Picture()->Type(), pictures::PICTYPE_BITMAP);
  EXPECT_EQ(imaging->StopCount(), 1);
  EXPECT_FALSE(http->HiddenImage()->Picture()) << "the hidden image is emptied at the end";
  EXPECT_EQ(ReadFile(downloads / "p.gif"), gif);
}

TEST_F(PictureHostTest, AnImagingControlWithoutTheMembersIsHarmless) {
  // Hands over an object without the imaging members as the picture host. Calls into it must not
  // stop the transfer, and the file is still written.
  http->callId(PublicHTTP::DispId::SetLeadBitmap, {Variant(automation::ObjectRef(std::make_shared<PublicHTTP>()))});
  const std::string bmp = TinyBmp();
  reader->Script("http://h/p.bmp", {ScriptStep::progress(100, 70, bmp.substr(0, 20)),
                                    ScriptStep::progress(200, 70, bmp.substr(20)), ScriptStep::complete(300, 70)});
  EXPECT_EQ(Load("http://h/p.bmp", "p.bmp"), 70);
  EXPECT_EQ(ReadFile(downloads / "p.bmp"), bmp);
}

// ---------------------------------------------------------------- loopback server

class PublicHTTPLoopbackTest : public PublicHTTPTest {
 protected:
  void SetUp() override {
    PublicHTTPTest::SetUp();
    // Replaces the scripted reader with a real curl-based reader for these tests.
    net::SetReader(std::make_shared<net::CurlReader>());
  }
  // One server serves the whole suite. It is created before the first test and deleted after the
  // last one.
  static void SetUpTestSuite() { server_ = new nettest::LoopbackServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static nettest::LoopbackServer* server_;
};
// The static member's definition, which the suite hooks above set and clear.
nettest::LoopbackServer* PublicHTTPLoopbackTest::server_ = nullptr;

TEST_F(PublicHTTPLoopbackTest, DownloadsAndFailures) {
  // HTML content served under a .jpg name is rejected with the same -3 code and text as a user
  // cancel.
  server_->Serve("page.jpg", "<!doctype html>\n<Html><body>Not here</body></html>", "text/html");
  struct Case {
    std::string path;
    int32_t result;
    std::string lastMessage;
  };
  // 404, 500, a redirect to a local address and a refused login all give -1 with the not-found
  // text. A redirect loop also gives -1, but with its own text.
  const Case cases[] = {
      {"/file?size=300000", 300000, "Datei geladen"},
      // No announced size: no progress texts, and "Datei geladen" only when
      // the count equals the size; hosts compare the two.
      {"/chunked?size=200000", 200000, "Fordere Datei an: chunked?size=200000"},
      {"/status/404", -1, "Datei nicht gefunden oder Zugriff verweigert!"},
      {"/status/500", -1, "Datei nicht gefunden oder Zugriff verweigert!"},
      {"/truncated", -6, "FEHLER: Die Datei kam unvollst\u00e4ndig an"},
      {"/loop", -1, "FEHLER: Die Adresse leitet im Kreis weiter"},
      {"/to-local", -1, "Datei nicht gefunden oder Zugriff verweigert!"},
      {"/auth", -1, "Datei nicht gefunden oder Zugriff verweigert!"},
      {"/served/page.jpg", -3, "Abbruch durch Anwender"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EventLog log(*http);
    EXPECT_EQ(Load(server_->url(c.path), "download.bin"), c.result);
    ASSERT_FALSE(Messages(log).empty());
    EXPECT_EQ(Messages(log).back(), c.lastMessage);
    if (c.result > 0) {
      // The body must match the server's byte pattern for that size exactly.
      EXPECT_EQ(ReadFile(downloads / "download.bin"), nettest::Pattern(static_cast<size_t>(c.result)));
      std::filesystem::remove(downloads / "download.bin");
    }
    // After the successful case's file is removed, and after every failure, the folder must be
    // empty.
    EXPECT_TRUE(Downloads().empty());
  }
}

// An endless body is cut at the size the caller accepts, in the plain and
// the picture modes; neither the picture's part file nor a spill file stays.
TEST_F(PublicHTTPLoopbackTest, AnEndlessBodyIsCutAtTheAcceptedSize) {
  // Caps accepted bodies at 1 MiB, below the endless body.
  http->SetMaxBytes(1 << 20);
  // The second address ends in ".jpg", so it runs in picture mode while the first runs as a plain
  // file.
  for (const char* path : {"/endless", "/endless?p=.jpg"}) {
    SCOPED_TRACE(path);
    EventLog log(*http);
    // Going over the cap returns -6, the same code as an incomplete file, but with its own text.
    EXPECT_EQ(Load(server_->url(path), "endless.jpg"), -6);
    EXPECT_EQ(Messages(log).back(), "FEHLER: Die Datei ist gr\u00f6\u00dfer als zul\u00e4ssig");
    EXPECT_LE(http->LastBytesReceived(), 1 << 20);
    EXPECT_TRUE(Downloads().empty());
  }
}

TEST_F(PublicHTTPLoopbackTest, CredentialsReachTheServer) {
  http->SetUserID(nettest::LoopbackServer::kUser);
  http->SetPassword(nettest::LoopbackServer::kPassword);
  // The right credentials turn the -1 from the /auth case above into the six bytes "secret".
  EXPECT_EQ(Load(server_->url("/auth"), "secret.txt"), 6);
  EXPECT_EQ(ReadFile(downloads / "secret.txt"), "secret");
}

TEST_F(PublicHTTPLoopbackTest, AStallingServerTimesOut) {
  // A separate server, since its stalled answer is released only at the end of this test.
  nettest::LoopbackServer stalling;
  // Shortens the wait on a quiet socket; the default of 20 ms is set back at the end.
  win::SetFdGrace(std::chrono::milliseconds(1));  // virtual time need not wait long for a quiet socket
  http->SetTimeOut(10);
  EventLog log(*http);
  EXPECT_EQ(Load(stalling.url("/stall-body"), "x.jpg"), -2);
  // The server answered: the message does not call it unreachable.
  EXPECT_EQ(Messages(log).back(), "Der Server antwortet, sendet aber nichts, wegen Zeit\u00fcberschreitung abgebrochen");
  EXPECT_TRUE(Downloads().empty()) << "the 100 bytes that arrived are gone";
  // Lets the stalled request finish so the server can shut down.
  stalling.Release();
  win::SetFdGrace(std::chrono::milliseconds(20));
}

TEST_F(PublicHTTPLoopbackTest, APictureStreamsFromTheServer) {
  server_->Serve("room.bmp", TinyBmp(), "image/bmp");
  auto host = std::make_shared<imaging::ImagingControl>();
  // Sets the picture host by a direct call rather than through the dispatch id.
  http->SetLeadBitmap(host);
  http->advise([&](int n, std::vector<Variant>& a) {
    if (n == PublicHTTP::evFeedLoadBytes) host->call("FeedLoad", {a[0]});
  });
  EXPECT_EQ(Load(server_->url("/served/room.bmp"), "room.bmp"), 70);
  ASSERT_TRUE(host->Picture());
  EXPECT_EQ(host->Picture()->PixelHeight(), 2);
}

// ---------------------------------------------------------------- display

class DisplayTest : public PublicHTTPTest {
 protected:
  // Reads a pixel from the control's own surface; InfoAt reads from the info strip's surface.
  int32_t At(int x, int y) { return http->Surface().Point(x, y); }
  int32_t InfoAt(int x, int y) { return http->InfoBox()->Surface().Point(x, y); }
  int W() { return static_cast<int>(http->Surface().ScaleWidth()); }
};

TEST_F(DisplayTest, TheGraphScrollsAndAlternatesTheWallShades) {
  const int w = W();
  // The surface is 365 pixels wide at the fixture's placement.
  EXPECT_EQ(w, 365);
  http->DrawFrameWith(0);
  const int32_t first = At(w - 7, 5);
  http->DrawFrameWith(0);
  const int32_t second = At(w - 7, 5);
  // Each frame draws a new 9-pixel strip at the right edge in the other of two wall shades, so
  // which one comes first does not matter.
  EXPECT_TRUE((first == RGB(0, 0, 192) && second == RGB(0, 0, 224)) ||
              (first == RGB(0, 0, 224) && second == RGB(0, 0, 192)));
  EXPECT_EQ(At(w - 16, 5), first) << "the previous strip moved 9 pixels to the left";
  EXPECT_EQ(At(w - 5, 33), RGB(128, 128, 255));
  EXPECT_EQ(At(w - 5, 35), RGB(0, 0, 0));
  http->SetGraytone(true);
  // Switching to gray tones redraws the background at once, without waiting for another frame.
  EXPECT_EQ(At(1, 5), RGB(160, 160, 160)) << "the background is redrawn in the other scheme at once";
  EXPECT_EQ(At(1, 33), RGB(224, 224, 224));
  EXPECT_EQ(At(200, 39), RGB(224, 224, 224));
  http->SetInset(true);
  EXPECT_EQ(At(200, 39), RGB(0, 0, 0)) << "the inset line is drawn at once";
  EXPECT_EQ(At(1, 5), RGB(160, 160, 160));
}

// Column heights and their colours: top face, front (less 50), side (less 100).
TEST_F(DisplayTest, TheColumnShowsTheSpeedByHeightAndColour) {
  struct Case {
    float bar, seconds;
    int32_t bytes;
    int h;
    win32::COLORREF top, front, side;
  };
  // DrawColumn rounds the bar value to the height and replaces it with kB/s x 3.5 when the
  // interval gives more than 1 and a different value. For 4096 bytes in 2 s that is 2 x 3.5 = 7,
  // red. For 6144 bytes in 1 s it is 21, which wins over 30 and is green. The colour limits 10, 17
  // and 24 sit below 3.5, 5 and 7 kB/s times 3.5.
  const Case cases[] = {
      {7, 0, 0, 7, RGB(255, 50, 50), RGB(205, 0, 0), RGB(155, 0, 0)},            // 2 kB/s
      {14, 0, 0, 14, RGB(255, 200, 50), RGB(205, 150, 0), RGB(155, 100, 0)},     // 4 kB/s
      {21, 0, 0, 21, RGB(50, 255, 50), RGB(0, 205, 0), RGB(0, 155, 0)},          // 6 kB/s
      {30, 0, 0, 30, RGB(255, 255, 255), RGB(205, 205, 205), RGB(155, 155, 155)},  // 10 kB/s
      {0, 2, 4096, 7, RGB(255, 50, 50), RGB(205, 0, 0), RGB(155, 0, 0)},        // interval alone
      {30, 1, 1024 * 6, 21, RGB(50, 255, 50), RGB(0, 205, 0), RGB(0, 155, 0)},   // interval wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    http->DrawFrameWith(c.bar, c.seconds, c.bytes);
    const int w = W();
    // The probe points fall inside each face: the front is a filled box from x W-14 to W-9 and
    // from y 40-h to 40, the top lies above it, and the side lies to its right.
    EXPECT_EQ(At(w - 8, 35 - c.h), static_cast<int32_t>(c.top));
    EXPECT_EQ(At(w - 12, 39), static_cast<int32_t>(c.front));
    EXPECT_EQ(At(w - 13, 41 - c.h), static_cast<int32_t>(c.front)) << "the front is h pixels high";
    EXPECT_EQ(At(w - 13, 39 - c.h), static_cast<int32_t>(c.top));
    EXPECT_EQ(At(w - 3, 33 - c.h / 2), static_cast<int32_t>(c.side));
  }
  http->DrawFrameWith(0);
  const int32_t wall = At(W() - 3, 28);
  // The column is not drawn after a frame without a speed, so the probe sees one of the wall
  // shades.
  EXPECT_TRUE(wall == RGB(0, 0, 208) || wall == RGB(0, 0, 240)) << "no column outside a notification";
}

TEST_F(DisplayTest, TheInfoStripSaysInaktivWhenIdle) {
  http->DrawFrameWith(0);
  int idle = 0;
  for (int x = 3; x < 60; ++x)
    for (int y = 29; y < 40; ++y) idle += InfoAt(x, y) == RGB(192, 192, 192);
  EXPECT_GT(idle, 20);
  EXPECT_EQ(InfoAt(50, 28), RGB(255, 255, 255));
  EXPECT_EQ(InfoAt(99, 10), RGB(255, 255, 255));
}

// At 50 % the bar reaches x = 49 (98 / 100 x 50); at 100 % x = 98.
TEST_F(DisplayTest, ThePercentBarDuringATransfer) {
  // Two halves arrive at 1 s and 2 s, giving 50 % and 100 %. Completion is held back until 60 s,
  // so both progress events are seen mid-transfer.
  reader->Script("http://h/a", {ScriptStep::progress(1000, 1000, std::string(500, 'x')),
                                ScriptStep::progress(2000, 1000, std::string(500, 'x')),
                                ScriptStep::complete(60000, 1000)});
  std::vector<int> ends;
  http->advise([&](int n, std::vector<Variant>&) {
    if (n != PublicHTTP::evOnDownloadProgress) return;
    // Draws inside the progress event, while the transfer is still under way, and then finds the
    // last pixel of the percent bar on row 39.
    http->DrawFrameWith(0);
    int end = -1;
    for (int x = 0; x < 100; ++x)
      if (InfoAt(x, 39) == RGB(0, 0, 255)) end = x;
    ends.push_back(end);
    EXPECT_NE(InfoAt(3, 5), RGB(0, 0, 0)) << "the speed text is drawn";
  });
  EXPECT_EQ(Load("http://h/a", "a"), 1000);
  EXPECT_EQ(ends, (std::vector<int>{49, 98}));
}

// "Load:   15360.00 kByte" in the real Arial stays inside the strip's 100 pixels.
TEST_F(DisplayTest, TheAmountReceivedFitsTheInfoStrip) {
  // Clears the fixed test face so the real font measures the text.
  forms::Font::SetFaceOverride("");
  // 15360 x 1024 bytes, shown as 15360.00 kByte, the widest amount this check uses.
  const int32_t received = 15360 * 1024;
  reader->Script("http://h/big", {ScriptStep::progress(1000, 20 * 1024 * 1024, std::string(received, 'x')),
                                  ScriptStep::complete(2000, 20 * 1024 * 1024)});
  int rightmost = -1, ink = 0;
  http->advise([&](int n, std::vector<Variant>&) {
    // Measures only the first progress event; rightmost becomes non-negative after that.
    if (n != PublicHTTP::evOnDownloadProgress || rightmost >= 0) return;
    http->DrawFrameWith(0);
    // Samples the strip's background colour away from the text, so any other colour counts as ink.
    const int32_t back = InfoAt(2, 16);
    for (int x = 0; x < 99; ++x)  // the strip's white edge is at 99
      for (int y = 12; y < 27; ++y)
        if (InfoAt(x, y) != back) {
          rightmost = std::max(rightmost, x);
          ++ink;
        }
  });
  Load("http://h/big", "big");
  EXPECT_GT(ink, 50) << "the line is drawn";
  EXPECT_LE(rightmost, 96) << "its end keeps clear of the strip's edge";
}

}  // namespace
}  // namespace kvpublic
