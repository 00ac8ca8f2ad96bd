/*
 * Tests the download control placed on a form, against the scripted reader from TransferTest. Each
 * address gets a script of progress, completion or failure steps at set times. LoadRemoteFile
 * returns the byte count or a negative code, and OnMessage events carry texts in the language set
 * by Mod_Global::LanguageCode, where 1 gives the English texts and 0 the German ones. Further
 * sections check the destination rules, the pixels of the drawn animation, and the cache members,
 * which talk to handlers registered in the class registry under the clsids they look up.
 */
#include <cmath>
#include <filesystem>
#include <fstream>

#include "TransferFixture.h"
#include "controls/services/KVHttp.h"
#include "controls/services/Mod_Global.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/gdi/Gdi.h"
#include "platform/registry/Registry.h"

namespace kevor::test {
namespace {

using automation::Variant;
using net::ScriptStep;

class KVHttpTest : public TransferTest {
 protected:
  void SetUp() override {
    // The base setup runs first so the scripted reader exists before the control is placed. The
    // test then creates the download folder C:\\dl and places the control at 4665 by 660 twips
    // with a border.
    TransferTest::SetUp();
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    Mod_Global::LanguageCode = 1;
    dir = "C:\\dl";
    std::filesystem::create_directories(winfs::ToLinux(dir));
    form = std::make_shared<forms::Form>();
    form->Load();
    http = std::make_shared<KVHttp>();
    site = forms::PlaceUserControl(*form, http, "HTTP", 0, 0, 4665, 660);
    http->SetBorder(Variant::boolean(true));
  }
  void TearDown() override {
    // The form is unloaded while the control is still referenced. Font and language are reset
    // before the base teardown, which runs last.
    form->Unload();
    form.reset();
    site.reset();
    http.reset();
    forms::Font::SetFaceOverride("");
    Mod_Global::LanguageCode = 0;
    TransferTest::TearDown();
  }
  // Keeps only the texts of OnMessage events, in the order they came; other events are skipped.
  std::vector<std::string> Messages(const EventLog& log) const {
    std::vector<std::string> out;
    for (const auto& e : log.events)
      if (e.number == KVHttp::evOnMessage) out.push_back(e.args[0].toString());
    return out;
  }
  std::filesystem::path Local(const std::string& winPath) const { return winfs::Resolve(winPath); }

  winfs::ScopedUserBase base;
  std::string dir;
  std::shared_ptr<forms::Form> form;
  std::shared_ptr<KVHttp> http;
  forms::ExtenderRef site;
};

// 126,413 bytes: half arrives after 5 s (12.3 kB/s), the rest after 10 s.
std::vector<ScriptStep> PlanScript() {
  // 63,206 of 126,413 bytes at 5,000 ms is 50%. 126,413 / 1,024 = 123.45 kByte, and 63,206 bytes
  // in 5 s is 12,641 B/s, which is 12.3 kB/s.
  return {ScriptStep::progress(5000, 126413, std::string(63206, 'p')),
          ScriptStep::complete(10000, 126413, std::string(126413 - 63206, 'q'))};
}

TEST_F(KVHttpTest, ResultCodesAndTextsInBothLanguages) {
  reader->Script("http://h/d/plan.emo", PlanScript());
  // A completed read with no bytes still reports "File loaded", then fails with -1 as not found.
  reader->Script("http://h/empty.emo", {ScriptStep::complete(100, 0)});
  reader->Script("http://h/gone.emo", {ScriptStep::fail(100, net::ReadOutcome::HttpError)});
  reader->Script("http://h/cut.emo", {ScriptStep::fail(100, net::ReadOutcome::Truncated)});
  // The announced 3,000,000,000 bytes exceed the default cap of INT32_MAX, so the read ends with
  // -6.
  reader->Script("http://h/huge.emo", {ScriptStep::progress(100, 3000000000, "abc")});
  // The server answers but sends nothing, so the read times out with -2. silent.emo has no script
  // at all and times out as unreachable.
  reader->Script("http://h/slow.emo", {ScriptStep::answer(100)});
  reader->Script("http://h/loop.emo", {ScriptStep::fail(100, net::ReadOutcome::RedirectLoop)});
  reader->Script("http://h/nohost.emo", {ScriptStep::fail(100, net::ReadOutcome::Unreachable)});
  reader->Script("http://h/reset.emo", {ScriptStep::fail(100, net::ReadOutcome::Broken)});
  struct Case {
    std::string local, remote;
    int32_t result;
    std::vector<std::string> english, german;
  };
  const std::string ok = dir + "\\plan.emo";
  // Codes: -3 no destination, -4 empty address, -5 unusable destination, -2 timeouts, -1 transport
  // errors and not found, -6 incomplete or oversized files. The success case returns the byte
  // count.
  const Case cases[] = {
      {"", "", -3, {"ERROR: No destination file specified"}, {"FEHLER: Keine Zieldatei angegeben"}},
      {ok, "", -4, {"ERROR: Invalid URL"}, {"FEHLER: Keine g\u00fcltige URL angegeben"}},
      {dir + "\\missing\\plan.emo", "http://h/d/plan.emo", -5, {"ERROR: Invalid destination file"},
       {"FEHLER: Ung\u00fcltige Zieldatei"}},
      {ok, "http://h/silent.emo", -2,
       {"Requesting file: silent.emo", "Address not reachabel, canceled due to timeout"},
       {"Fordere Datei an: silent.emo", "Adresse nicht erreichbar, wegen Zeit\u00fcberschreitung abgebrochen"}},
      // The server took the connection but sent no headers in time.
      {ok, "http://h/slow.emo", -2,
       {"Requesting file: slow.emo", "The server answered but sent nothing in time, canceled due to timeout"},
       {"Fordere Datei an: slow.emo",
        "Der Server antwortet, sendet aber nichts, wegen Zeit\u00fcberschreitung abgebrochen"}},
      {ok, "http://h/loop.emo", -1, {"Requesting file: loop.emo", "ERROR: The address redirects in a loop"},
       {"Fordere Datei an: loop.emo", "FEHLER: Die Adresse leitet im Kreis weiter"}},
      {ok, "http://h/nohost.emo", -1,
       {"Requesting file: nohost.emo", "ERROR: The address could not be reached"},
       {"Fordere Datei an: nohost.emo", "FEHLER: Die Adresse ist nicht erreichbar"}},
      {ok, "http://h/reset.emo", -1, {"Requesting file: reset.emo", "ERROR: The transfer broke off"},
       {"Fordere Datei an: reset.emo", "FEHLER: Die \u00dcbertragung brach ab"}},
      {ok, "http://h/empty.emo", -1,
       {"Requesting file: empty.emo", "File loaded", "File not found or access denied!"},
       {"Fordere Datei an: empty.emo", "Datei geladen", "Datei nicht gefunden oder Zugriff verweigert!"}},
      {ok, "http://h/gone.emo", -1, {"Requesting file: gone.emo", "File not found or access denied!"},
       {"Fordere Datei an: gone.emo", "Datei nicht gefunden oder Zugriff verweigert!"}},
      {ok, "http://h/cut.emo", -6, {"Requesting file: cut.emo", "ERROR: The file arrived incomplete"},
       {"Fordere Datei an: cut.emo", "FEHLER: Die Datei kam unvollst\u00e4ndig an"}},
      {ok, "http://h/huge.emo", -6, {"Requesting file: huge.emo", "ERROR: The file is larger than accepted"},
       {"Fordere Datei an: huge.emo", "FEHLER: Die Datei ist gr\u00f6\u00dfer als zul\u00e4ssig"}},
      {ok, "http://h/d/plan.emo", 126413,
       {"Requesting file: plan.emo", "Loading: plan.emo (50% von 123.45 kByte bei 12.3 kB/s)", "File loaded"},
       {"Fordere Datei an: plan.emo", "Lade: plan.emo (50% von 123.45 kByte bei 12.3 kB/s)", "Datei geladen"}},
  };
  // The same cases run in English first and then in German. The timeout of 10 is the lowest the
  // control accepts, as PropertiesAndBag shows.
  for (int language : {1, 0}) {
    Mod_Global::LanguageCode = language;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.remote + " -> " + c.local + " language " + std::to_string(language));
      EventLog log(*http);
      http->SetLocalFileName(c.local);
      http->SetRemoteFileName(c.remote);
      http->SetTimeOut(10);
      EXPECT_EQ(http->callId(KVHttp::DispId::LoadRemoteFile).toI4(), c.result);
      EXPECT_EQ(Messages(log), language == 1 ? c.english : c.german);
      // After each case, whatever its outcome, the control is no longer busy.
      EXPECT_FALSE(http->Busy());
    }
  }
}

// The caller's size cap and deadline go with the read; without a deadline
// of its own a download gets the setting's minutes (60 when unset). A
// download past its deadline, or slower than the minimum rate, is cut,
// whatever keeps arriving, and leaves no part of its body.
TEST_F(KVHttpTest, MaxBytesAndDeadlineBoundTheDownload) {
  // A file store lets the deadline setting written below be read by the control.
  winreg::SetStoreFile(winfs::UserBase() / "registry.txt");
  reader->Script("http://h/drip.emo", Drip(100, 5000, 1000));
  reader->Script("http://h/small.emo", {ScriptStep::complete(10, 3, "abc")});
  http->SetLocalFileName(dir + "\\drip.emo");
  http->SetRemoteFileName("http://h/small.emo");
  EXPECT_EQ(http->getId(KVHttp::DispId::MaxBytes).toI4(), 0);
  EXPECT_EQ(http->getId(KVHttp::DispId::Deadline).toI4(), 0);
  EXPECT_EQ(http->LoadRemoteFile(), 3);
  // With MaxBytes and Deadline left at 0, the read gets the largest 32-bit cap and 60 minutes.
  EXPECT_EQ(reader->started().back().maxBytes, INT32_MAX);
  EXPECT_EQ(reader->started().back().deadline, std::chrono::minutes(60));

  winreg::HKEY key = 0;
  ASSERT_EQ(winreg::RegCreateKeyEx(winreg::HKEY_CURRENT_USER, "Software\\KEVOR\\3D Zimmerix", 0, "", 0,
                                   winreg::KEY_ALL_ACCESS, nullptr, &key, nullptr),
            winreg::ERROR_SUCCESS);
  const uint32_t seven = 7;
  // A DWORD of 7 under DownloadDeadline makes the next download's deadline 7 minutes.
  winreg::RegSetValueEx(key, "DownloadDeadline", 0, winreg::REG_DWORD, reinterpret_cast<const uint8_t*>(&seven), 4);
  winreg::RegCloseKey(key);
  EXPECT_EQ(http->LoadRemoteFile(), 3);
  EXPECT_EQ(reader->started().back().deadline, std::chrono::minutes(7));

  // Cut by the deadline (a steady body without a size), by its announced
  // size at the minimum rate (60 s + 200,000 / 2,048 s), or as stalled (a
  // stretch of 60 s below the rate); none leaves a part of its body, the
  // file of the last whole download stays.
  std::vector<ScriptStep> steady, sized;
  // Both scripts send 300 chunks of 4,096 bytes, one per second. steady announces no size (0),
  // while sized announces 200,000.
  for (int i = 1; i <= 300; ++i) {
    steady.push_back(ScriptStep::progress(i * 1000, 0, std::string(4096, 's')));
    sized.push_back(ScriptStep::progress(i * 1000, 200000, std::string(4096, 's')));
  }
  reader->Script("http://h/steady.emo", steady);
  reader->Script("http://h/sized.emo", sized);
  struct Case {
    const char* remote;
    int32_t maxBytes, minutes;
    double seconds;
    const char* message;
  };
  // steady is cut at its 2-minute deadline, 120 s. sized is allowed 60 + 200,000 / 2,048 = 157.66
  // s at the minimum rate, which is less than its 10 minutes. drip, capped at 1,000 bytes, is cut
  // as stalled after 60 s.
  for (const Case& c : {Case{"http://h/steady.emo", 0, 2, 120.0, "ERROR: The download took longer than allowed"},
                        Case{"http://h/sized.emo", 0, 10, 157.66, "ERROR: The download took longer than allowed"},
                        Case{"http://h/drip.emo", 1000, 2, 60.0, "ERROR: The download stalled"}}) {
    SCOPED_TRACE(c.remote);
    EventLog log(*http);
    http->SetRemoteFileName(c.remote);
    http->putId(KVHttp::DispId::MaxBytes, Variant(c.maxBytes));
    http->putId(KVHttp::DispId::Deadline, Variant(c.minutes));
    const double start = Seconds();
    // Seconds() reads the fixture's clock, which the scripted reader advances.
    EXPECT_EQ(http->LoadRemoteFile(), -6);
    EXPECT_NEAR(Seconds() - start, c.seconds, 0.1);
    EXPECT_EQ(reader->started().back().maxBytes, c.maxBytes ? c.maxBytes : INT32_MAX);
    EXPECT_EQ(Messages(log).back(), c.message);
    // The 60 s case is the stalled one; the others are overdue.
    EXPECT_EQ(http->getId(KVHttp::DispId::LastFailure).toI4(),
              static_cast<int32_t>(c.seconds == 60.0 ? KVHttp::Failure::Stalled : KVHttp::Failure::Overdue));
    // drip.emo still holds "abc" from the earlier small.emo download, so no cut download has
    // touched it.
    EXPECT_EQ(winfs::ReadFileBytes(dir + "\\drip.emo"), "abc");
  }
  winreg::SetStoreFile({});
}

TEST_F(KVHttpTest, DownloadWritesTheFileAndReportsProgress) {
  reader->Script("http://h/d/plan.emo", PlanScript());
  const std::string local = dir + "\\plan.emo";
  http->SetLocalFileName(local);
  http->SetRemoteFileName("http://h/d/plan.emo");
  EventLog log(*http);
  EXPECT_EQ(http->LoadRemoteFile(), 126413);
  std::vector<int> numbers;
  for (int n : log.Numbers())
    if (n != KVHttp::evOnMessage) numbers.push_back(n);
  // Apart from the texts, the download raises one progress event and then the stop event.
  EXPECT_EQ(numbers, (std::vector<int>{KVHttp::evOnDownloadProgress, KVHttp::evFeedLoadStop}));
  const auto& progress = log.events[2].args;  // after the requesting and loading texts
  // The progress arguments are the total, the bytes received and the percent: 63,206 of 126,413 is
  // 50.
  EXPECT_EQ(progress[0].toI4(), 126413);
  EXPECT_EQ(progress[1].toI4(), 63206);
  EXPECT_EQ(progress[2].toI4(), 50);
  EXPECT_EQ(http->LastBytesToLoad(), 126413);
  EXPECT_EQ(http->LastBytesReceived(), 126413);
  std::ifstream in(Local(local), std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, std::string(63206, 'p') + std::string(126413 - 63206, 'q'));
  // The timer is still enabled after the download has finished.
  EXPECT_TRUE(http->Timer1Enabled());
}

// The destination stays as it was until a whole new file replaces it; a
// missing one stays missing (the probe's file does not outlive it).
TEST_F(KVHttpTest, AFailedDownloadKeepsTheFileThatWasThere) {
  // reset.emo sends 1,000 of an announced 5,000 bytes, then breaks off.
  reader->Script("http://h/reset.emo", {ScriptStep::progress(100, 5000, std::string(1000, 'x')),
                                        ScriptStep::fail(200, net::ReadOutcome::Broken)});
  reader->Script("http://h/new.emo", {ScriptStep::complete(100, 3, "new")});
  const std::string local = dir + "\\old.emo";
  for (const char* remote : {"http://h/silent", "http://h/reset.emo"}) {
    SCOPED_TRACE(remote);
    // The old content is rewritten before each failing attempt, so each one is checked against
    // "ol".
    std::ofstream(Local(local)) << "ol";
    http->SetLocalFileName(local);
    http->SetRemoteFileName(remote);
    http->SetTimeOut(10);
    EXPECT_LT(http->LoadRemoteFile(), 0);
    std::ifstream in(Local(local), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ol");
  }
  http->SetRemoteFileName("http://h/new.emo");
  EXPECT_EQ(http->LoadRemoteFile(), 3);
  std::ifstream in(Local(local), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");

  std::filesystem::remove(Local(local));
  http->SetRemoteFileName("http://h/silent");
  EXPECT_EQ(http->LoadRemoteFile(), -2);
  // A failed download does not leave a file where none existed.
  EXPECT_FALSE(std::filesystem::exists(Local(local)));
}

TEST_F(KVHttpTest, AFailedFileWriteIsAnInvalidDestination) {
  reader->Script("http://h/d/plan.emo", PlanScript());
  http->SetLocalFileName(dir + "\\sub\\plan.emo");
  std::filesystem::create_directories(Local(dir + "\\sub"));
  http->SetRemoteFileName("http://h/d/plan.emo");
  EventLog log(*http);
  // Deleting the folder during progress makes the final save fail, which is reported as an invalid
  // destination, -5.
  http->advise([&](int n, std::vector<Variant>&) {
    if (n == KVHttp::evOnDownloadProgress) std::filesystem::remove_all(Local(dir + "\\sub"));
  });
  EXPECT_EQ(http->LoadRemoteFile(), -5);
  EXPECT_EQ(Messages(log).back(), "ERROR: Invalid destination file");
}

// A body beyond the memory limit arrives through a spill file: the read's
// Value and the saved file both hold it whole, a failed save leaves no file,
// and no spill file outlives the read result.
TEST_F(KVHttpTest, ALargeBodyArrivesWholeThroughValueAndFile) {
  // The spill threshold is lowered to 4,096 bytes for this test only, so the 150,000-byte body
  // must spill.
  const net::ReadBuffer::ScopedSpillThreshold spill(4096);
  std::string body(150000, '\0');
  // The byte pattern varies along the body, so a lost, doubled or misordered chunk changes the
  // compared string.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 251);
  reader->Script("http://h/big.emo", {ScriptStep::progress(1000, 150000, body.substr(0, 70001)),
                                      ScriptStep::complete(2000, 150000, body.substr(70001))});
  http->SetRemoteFileName("http://h/big.emo");
  for (const bool failSave : {false, true}) {
    SCOPED_TRACE(failSave ? "save fails" : "save succeeds");
    // In the failing round the file goes into a subfolder, which the progress handler removes.
    const std::string local = dir + (failSave ? "\\gone\\big.emo" : "\\big.emo");
    std::filesystem::create_directories(Local(local).parent_path());
    http->SetLocalFileName(local);
    AsyncPropRef kept;
    std::string seenAtCompletion;
    // Listens on the transfer object itself, so it sees the read property at completion and can
    // keep a reference to it past the download.
    const int sink = http->Transfer()->advise([&](int n, std::vector<Variant>& a) {
      auto prop = std::dynamic_pointer_cast<net::AsyncProperty>(a[0].toObject());
      if (n == clsAsyncTransfer::evFileReadProgress && failSave) std::filesystem::remove_all(Local(local).parent_path());
      if (n != clsAsyncTransfer::evFileReadComplete) return;
      // The control has saved the file by now; the bytes are still there.
      kept = prop;
      const auto v = prop->Value().toBytes();
      seenAtCompletion.assign(v.begin(), v.end());
    });
    EXPECT_EQ(http->LoadRemoteFile(), failSave ? -5 : 150000);
    // The listener is removed before the next round so it does not fire twice.
    http->Transfer()->unadvise(sink);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->data().spilled());
    EXPECT_EQ(seenAtCompletion, body);
    std::error_code ec;
    if (failSave) {
      EXPECT_FALSE(std::filesystem::exists(Local(local), ec));
      EXPECT_FALSE(std::filesystem::exists(Local(local + ".part"), ec));
    } else {
      std::ifstream in(Local(local), std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), body);
    }
    const auto later = kept->Value().toBytes();
    EXPECT_EQ(std::string(later.begin(), later.end()), body);
    EXPECT_FALSE(std::filesystem::exists(net::ReadBuffer::SpillFolder(), ec)) << "it spilled beside the destination";
    kept.reset();
    // Once kept is released, C:\\dl holds only big.emo from the successful round; the spill file
    // and the removed "gone" folder are both gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Local(dir)), {}), 1) << "no spill file is left";
  }
}

// The destination may come from a page or a property bag: names off the
// private drives, climbing out or through a planted link are refused before
// anything is deleted, and nothing is written outside.
TEST_F(KVHttpTest, DestinationsOutsideThePrivateDrivesAreInvalid) {
  reader->Script("http://h/d/plan.emo", PlanScript());
  const std::filesystem::path outside = base.path() / "outside";
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "victim") << "keep";
  // A link inside the download folder points outside it, so a path through it must be refused.
  std::filesystem::create_directory_symlink(outside, Local(dir) / "link");
  // Refused names: another drive letter, a host path, climbing with "..", a bare relative name, a
  // path through the link, and a name with an embedded NUL.
  const std::string names[] = {
      "Z:" + (outside / "victim").string(), (outside / "victim").string(), "C:\\..\\..\\outside\\victim",
      "victim", dir + "\\link\\victim", std::string("C:\\dl\\x.emo\0.ini", 16)};
  http->SetRemoteFileName("http://h/d/plan.emo");
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    EventLog log(*http);
    http->SetLocalFileName(name);
    EXPECT_EQ(http->LoadRemoteFile(), -5);
    // Only the error text appears, with no "Requesting file" before it, so the destination is
    // refused before any request is made.
    EXPECT_EQ(Messages(log), std::vector<std::string>{"ERROR: Invalid destination file"});
  }
  std::ifstream in(outside / "victim");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "keep");
  // outside holds only the victim file, so nothing was created there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1);
  EXPECT_FALSE(std::filesystem::exists(Local(dir) / "x.emo"));
}

TEST_F(KVHttpTest, CancelWhileWaitingGivesMinusThree) {
  reader->Script("http://h/d/plan.emo", PlanScript());
  http->SetLocalFileName(dir + "\\plan.emo");
  http->SetRemoteFileName("http://h/d/plan.emo");
  EventLog log(*http);
  http->advise([&](int n, std::vector<Variant>&) {
    // Cancel is called from inside the progress event; LoadRemoteFile then returns -3 with
    // "Canceled by User".
    if (n == KVHttp::evOnDownloadProgress) http->callId(KVHttp::DispId::Cancel);
  });
  EXPECT_EQ(http->LoadRemoteFile(), -3);
  EXPECT_EQ(Messages(log).back(), "Canceled by User");
}

TEST_F(KVHttpTest, CredentialsGoWithTheReadAndTheAddressStaysAsGiven) {
  struct Case {
    std::string user, password, remote;
  };
  const Case cases[] = {
      {"anna", "", "HTTP://Host/plan.emo"},
      {"anna", "p@ss:w/rd", "ftp://host/dir/plan.emo"},
      {"", "", "http://host/plain.emo"},
  };
  http->SetLocalFileName(dir + "\\x.emo");
  http->SetTimeOut(10);
  for (const auto& c : cases) {
    http->SetUserID(c.user);
    http->SetPassword(c.password);
    http->SetRemoteFileName(c.remote);
    http->LoadRemoteFile();
    const auto& rq = reader->started().back();
    // The target goes to the reader as typed, case and scheme included, and user and password pass
    // through unchanged, even when empty.
    EXPECT_EQ(rq.target, c.remote);
    EXPECT_EQ(rq.user, c.user);
    EXPECT_EQ(rq.password, c.password);
  }
}

TEST_F(KVHttpTest, SizeOnlyReportsTheAnnouncedSize) {
  reader->Script("http://h/d/plan.emo", PlanScript());
  http->SetLocalFileName(dir + "\\plan.emo");
  http->SetRemoteFileName("http://h/d/plan.emo");
  // With true, LoadRemoteFile returns the announced size and writes no file.
  EXPECT_EQ(http->callId(KVHttp::DispId::LoadRemoteFile, {Variant::boolean(true)}).toI4(), 126413);
  EXPECT_FALSE(std::filesystem::exists(Local(dir + "\\plan.emo")));
}

TEST_F(KVHttpTest, PropertiesAndBag) {
  http->putId(KVHttp::DispId::TimeOut, Variant(9));
  // A timeout below 10 is raised to 10.
  EXPECT_EQ(http->getId(KVHttp::DispId::TimeOut).toI4(), 10);
  http->SetPassword("secret");
  http->SetUserID("anna");
  http->SetRemoteFileName("http://h/x");
  automation::PropertyBag bag = site->SaveProperties();
  // Password is not written to the bag; a bordered control saves BorderStyle 1.
  EXPECT_FALSE(bag.contains("Password"));
  EXPECT_EQ(bag.ReadProperty("userid").toString(), "anna");
  EXPECT_EQ(bag.ReadProperty("BorderStyle").toI2(), 1);

  automation::PropertyBag saved;
  saved.WriteProperty("timeout", Variant(5));
  saved.WriteProperty("password", Variant("pw"));
  auto loaded = std::make_shared<KVHttp>();
  // The saved bag gives timeout 5 and a password but no border setting, which loads as no border.
  auto loadedSite = forms::PlaceUserControl(*form, loaded, "HTTP2", 0, 0, 3000, 600, &saved);
  EXPECT_EQ(loaded->TimeOut(), 5);
  EXPECT_EQ(loaded->Password(), "pw");
  EXPECT_FALSE(loaded->Border());
  loaded->SetLocalFileName(dir + "\\y.emo");
  loaded->SetRemoteFileName("http://h/silent");
  loaded->LoadRemoteFile();
  // The property keeps the loaded 5, but the transfer object has 10 when the download runs.
  EXPECT_EQ(loaded->Transfer()->TimeOut(), 10);
}

TEST_F(KVHttpTest, ResizeKeepsTheHeightAndAMinimumWidth) {
  // The height is forced to 44 pixels with a border and 40 without, and the width to at least 240.
  site->SetPixelRect({0, 0, 100, 90});
  EXPECT_EQ(site->PixelRect().bottom, 44);
  EXPECT_EQ(site->PixelRect().right, 240);
  http->SetBorder(Variant::boolean(false));
  site->SetPixelRect({0, 0, 500, 90});
  EXPECT_EQ(site->PixelRect().bottom, 40);
  EXPECT_EQ(site->PixelRect().right, 500);
}

// ---------------------------------------------------------------- display

class KVHttpDisplayTest : public KVHttpTest {
 protected:
  // Pixel values are 0x00BBGGRR, matching the (R, G, B) notes below: (255, 50, 50) is 0x3232FF.
  int32_t At(int x, int y) { return http->Surface().Point(x, y); }
  int32_t InfoAt(int x, int y) { return http->InfoBox()->Surface().Point(x, y); }
  int W() { return static_cast<int>(http->Surface().ScaleWidth()); }
};

TEST_F(KVHttpDisplayTest, FramesScrollAndAlternateTheWallColours) {
  // Each frame moves the picture 9 pixels left and draws a new strip at the right edge. The strips
  // alternate between two blues, 0xC00000 and 0xE00000.
  http->DrawFrameAt(0);
  const int w = W();
  const int32_t first = At(w - 7, 5);
  http->DrawFrameAt(0);
  const int32_t second = At(w - 7, 5);
  EXPECT_NE(first, second);
  EXPECT_TRUE((first == 0xC00000 && second == 0xE00000) || (first == 0xE00000 && second == 0xC00000));
  EXPECT_EQ(At(w - 16, 5), first) << "the previous strip moved 9 pixels to the left";
  EXPECT_EQ(At(w - 5, 33), 0xFF8080);
  EXPECT_EQ(At(w - 5, 35), 0x000000);
  // With gray tone on, the same areas are drawn in grays.
  http->SetGraytone(true);
  EXPECT_EQ(At(1, 5), 0xA0A0A0);
  EXPECT_EQ(At(1, 33), 0xE0E0E0);
}

TEST_F(KVHttpDisplayTest, BarColourFollowsItsShareOfTheLargestValue) {
  struct Case {
    float max, v;
    uint32_t top;
  };
  const Case cases[] = {
      {30, 7, 0x3232FF},   // (255, 50, 50)
      {30, 12, 0x32C8FF},  // (255, 200, 50)
      {30, 20, 0x32FFC8},  // (200, 255, 50)
      {30, 25, 0x32FF32},  // (50, 255, 50)
      {20, 10, 0x32FF32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    // Tearing down and setting up again gives each case a fresh control, so the largest value seen
    // starts from that case's first frame.
    TearDown();
    SetUp();
    http->DrawFrameAt(c.max);
    http->DrawFrameAt(c.v);
    const int w = W();
    // The bar is v / max of 30 pixels tall and ends at y 35: 20 of 30 gives 20 pixels, so its top
    // is at y 15.
    const double h = c.v / c.max * 30;
    const int topY = static_cast<int>(std::lround(35 - h));
    EXPECT_EQ(At(w - 8, topY), static_cast<int32_t>(c.top));
    if (c.top == 0x3232FF) {
      EXPECT_EQ(At(w - 11, 39), 0x0000CD);  // front (205, 0, 0)
      EXPECT_EQ(At(w - 4, 30), 0x00009B);   // side (155, 0, 0)
    }
  }
}

TEST_F(KVHttpDisplayTest, InfoStripShowsTheIdleWordEverySeventhFrame) {
  std::vector<int> worded;
  // The idle word is drawn every seventh frame, so 15 frames show it exactly twice, seven frames
  // apart.
  for (int i = 0; i < 15; ++i) {
    http->DrawFrameAt(0);
    bool any = false;
    for (int x = 3; x < 40; ++x)
      for (int y = 29; y < 40; ++y) any |= InfoAt(x, y) == 0xC0C0C0;
    if (any) worded.push_back(i);
  }
  ASSERT_EQ(worded.size(), 2u);
  EXPECT_EQ(worded[1] - worded[0], 7);
  EXPECT_EQ(InfoAt(50, 28), 0xFFFFFF);
  EXPECT_EQ(InfoAt(99, 10), 0xFFFFFF);
}

TEST_F(KVHttpDisplayTest, AFullTransferDrawsAPercentageBar98PixelsWide) {
  // All 100 of 100 bytes arrive before the progress event, so the info strip's bar fills x 0 to
  // 97, 98 pixels.
  reader->Script("http://h/a", {ScriptStep::progress(1000, 100, std::string(100, 'x')),
                                ScriptStep::complete(60000, 100)});
  http->SetLocalFileName(dir + "\\a");
  http->SetRemoteFileName("http://h/a");
  bool checked = false;
  http->advise([&](int n, std::vector<Variant>&) {
    if (n != KVHttp::evOnDownloadProgress) return;
    http->DrawFrameAt(0);
    EXPECT_EQ(InfoAt(0, 39), 0xFF0000);
    EXPECT_EQ(InfoAt(97, 39), 0xFF0000);
    EXPECT_NE(InfoAt(98, 39), 0xFF0000);
    checked = true;
  });
  EXPECT_EQ(http->LoadRemoteFile(), 100);
  EXPECT_TRUE(checked);
}

// ---------------------------------------------------------------- cache

// A stand-in handler that reports a size and records the calls made on it.
class FakeCacheHandler final : public automation::Dispatch, public IEmptyVolumeCache {
 public:
  FakeCacheHandler(std::string name, uint64_t* held, std::vector<std::string>* calls)
      : name_(std::move(name)), held_(held), calls_(calls) {}
  const automation::TypeInfo& typeInfo() const override {
    static const automation::TypeInfo t("FakeCacheHandler");
    return t;
  }
  HRESULT Initialize(winreg::HKEY, std::string_view volume, std::string*, std::string*, uint32_t*) override {
    calls_->push_back(name_ + ".Initialize(" + std::string(volume) + ")");
    return S_OK;
  }
  HRESULT GetSpaceUsed(uint64_t* used, IEmptyVolumeCacheCallBack* cb) override {
    calls_->push_back(name_ + ".GetSpaceUsed");
    if (cb) cb->ScanProgress(*held_, 0, "");
    *used = *held_;
    return S_OK;
  }
  HRESULT Purge(uint64_t toFree, IEmptyVolumeCacheCallBack* cb) override {
    calls_->push_back(name_ + ".Purge(" + std::to_string(toFree) + ")");
    if (cb) cb->PurgeProgress(*held_, toFree, 0, "");
    *held_ = *held_ > 1000 ? 1000 : 0;  // something stays behind
    return S_OK;
  }
  HRESULT Deactivate(uint32_t*) override {
    calls_->push_back(name_ + ".Deactivate");
    return S_OK;
  }

 private:
  std::string name_;
  uint64_t* held_;
  std::vector<std::string>* calls_;
};

class KVHttpCacheTest : public KVHttpTest {
 protected:
  void TearDown() override {
    // Both clsids are unregistered, so tests that come later see no handlers.
    automation::ClassRegistry::instance().unregisterClass(kInternetCacheHandlerClsid);
    automation::ClassRegistry::instance().unregisterClass(kOfflinePagesHandlerClsid);
    KVHttpTest::TearDown();
  }
  void Register(const char* clsid, const std::string& name, uint64_t* held) {
    automation::ClassRegistry::instance().registerClass(
        "Fake." + name, clsid, [this, name, held] { return std::make_shared<FakeCacheHandler>(name, held, &calls); });
  }
  std::vector<std::string> calls;
};

TEST_F(KVHttpCacheTest, WithoutHandlersBothMembersReportNothing) {
  // With no handlers registered, both members return 0 and raise no error.
  EXPECT_EQ(http->callId(KVHttp::DispId::CacheGetSize).toI4(), 0);
  EXPECT_EQ(http->callId(KVHttp::DispId::CacheDeleteFiles).toI4(), 0);
}

TEST_F(KVHttpCacheTest, SumsBothHandlersAndPurgesInOrder) {
  uint64_t internet = 5000, offline = 300;
  Register(kInternetCacheHandlerClsid, "internet", &internet);
  Register(kOfflinePagesHandlerClsid, "offline", &offline);
  winreg::HKEY k = 0;
  // The offline-pages key is created under the local machine root; the handler calls recorded
  // below follow this setup.
  winreg::RegCreateKeyEx(winreg::HKEY_LOCAL_MACHINE, kOfflinePagesKey, 0, "", 0, winreg::KEY_ALL_ACCESS, nullptr, &k,
                         nullptr);
  winreg::RegCloseKey(k);
  EXPECT_EQ(http->CacheGetSize(), 5300);
  calls.clear();
  // The result is the size before the purge, 5,000 + 300. Purging leaves 1,000 of the 5,000 and 0
  // of the 300, so the next size is 1,000.
  EXPECT_EQ(http->CacheDeleteFiles(), 5300) << "the size before the purge";
  // The recorded order after the size query: offline is initialized, both sizes are read, offline
  // is purged before internet, and both are deactivated.
  EXPECT_EQ(calls, (std::vector<std::string>{"offline.Initialize(   )", "internet.GetSpaceUsed", "offline.GetSpaceUsed",
                                              "offline.Purge(5300)", "internet.Purge(5300)", "offline.Deactivate",
                                              "internet.Deactivate"}));
  EXPECT_EQ(http->CacheGetSize(), 1000) << "what remains";
}

TEST_F(KVHttpCacheTest, OneHandlerAloneAndTheOverflowRule) {
  uint64_t internet = 700;
  Register(kInternetCacheHandlerClsid, "internet", &internet);
  EXPECT_EQ(http->CacheGetSize(), 700);
  // 3,000,000,000 does not fit in the 32-bit result, so the delete raises overflow.
  internet = 3000000000ull;
  try {
    http->callId(KVHttp::DispId::CacheDeleteFiles);
    ADD_FAILURE() << "no overflow error";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.number(), automation::kErrOverflow);
  }
  // The purge has already cut the counter to 1,000 by the time the error is raised.
  EXPECT_EQ(internet, 1000u) << "the purge ran before the error";
}

}  // namespace
}  // namespace kevor::test
