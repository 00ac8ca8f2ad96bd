// The dialog class through dispatch, over scripted common dialogs: what it
// passes to the dialog, its defaults in both languages, and what it makes
// of the answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/services/Mod_Global.h"
#include "controls/widgets/APIDialog.h"
#include "platform/commdlg/CommDlg.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/ScriptedDialogs.h"
#include "platform/forms/Framework.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/win/WindowSystem.h"

namespace kevor {
namespace {

using namespace std::string_literals;
using automation::Variant;
namespace id = apidialog_dispid;

// Each test gets a fresh dialog and a scripted provider, installed for the test's life by
// `scoped`. SetUp turns any unexpected modal window into a failure and starts in German; TearDown
// checks that every scripted answer was consumed.
class APIDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::SetUnexpectedModalHandler([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    Mod_Global::LanguageCode = 0;
  }
  void TearDown() override {
    EXPECT_EQ(script->pending(), 0u);
    Mod_Global::LanguageCode = 0;
    win::SetUnexpectedModalHandler(nullptr);
  }
  // Calls a Show method by dispatch id and reads its Boolean result.
  bool show(automation::DispId which) { return dlg->callId(which).toBool(); }
  const commdlg::FileRequest& lastFile() const { return script->fileRequests().back(); }

  std::shared_ptr<APIDialog> dlg = std::make_shared<APIDialog>();
  std::shared_ptr<commdlg::ScriptedDialogs> script = std::make_shared<commdlg::ScriptedDialogs>();
  // Declared after `script`, so it is built from an already constructed provider.
  commdlg::ScopedDialogProvider scoped{script};
};

TEST_F(APIDialogTest, PropertiesAsWrittenAndRead) {
  struct Case {
    std::string in, out;
  } filters[] = {
      {"BMP Windows Bitmap|*.BMP", "BMP Windows Bitmap\0*.BMP\0"s},
      {"ZUV|*.ZUV|", "ZUV\0*.ZUV\0"s},
      {"", "\0"s},
      {"A|*.a|B|*.b", "A\0*.a\0B\0*.b\0"s},
  };
  // Bars become NULs and one NUL ends the string; a trailing bar adds no second NUL, and an empty
  // filter becomes a single NUL.
  for (const auto& c : filters) {
    dlg->putId(id::Filter, Variant(c.in));
    EXPECT_EQ(dlg->getId(id::Filter).toString(), c.out) << c.in;
  }
  // A value with the high bit set reads back as its low byte: 0x8000000F gives 0x0F.
  dlg->putId(id::Color, Variant(int32_t(0x8000000F)));
  EXPECT_EQ(dlg->getId(id::Color).toI4(), 0x0F);
  // Written by the lower-case name, read by id: both reach the same Flags property.
  dlg->put("flags", Variant(int32_t(3086)));
  EXPECT_EQ(dlg->getId(id::Flags).toI4(), 3086);
  EXPECT_EQ(dlg->getId(id::OwnerHwnd).toI4(), 0) << "no owner until set";
}

TEST_F(APIDialogTest, OpenPassesTheSettingsAndTakesThePathUpToItsNul) {
  script->expectFile(commdlg::Chosen("C:\\Daten\\haus.zuv"));
  dlg->putId(id::Flags, Variant(int32_t(3086)));
  dlg->putId(id::OwnerHwnd, Variant(int32_t(0x1234)));
  dlg->putId(id::InitDir, Variant("C:\\Daten"));
  dlg->putId(id::Filter, Variant("ZQB 3D Extended Meshobject (ZUV)|*.ZUV"));
  dlg->putId(id::DlgTitle, Variant("Projekt öffnen"));
  // The proposal is longer than the chosen path, so a result not cut at its NUL would keep the
  // proposal's tail.
  dlg->putId(id::FileName, Variant("a proposed name much longer than the chosen path.zuv"));
  ASSERT_TRUE(show(id::ShowOpen));
  EXPECT_EQ(dlg->getId(id::FileName).toString(), "C:\\Daten\\haus.zuv") << "no tail of the proposed name";

  const commdlg::FileRequest& r = lastFile();
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.owner, 0x1234u);
  EXPECT_EQ(r.flags, 3086u);
  EXPECT_EQ(r.initialDir, "C:\\Daten");
  EXPECT_EQ(r.title, "Projekt öffnen");
  // The one description and pattern pair is split out of the NUL-separated filter.
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].description, "ZQB 3D Extended Meshobject (ZUV)");
  EXPECT_EQ(r.filters[0].patterns, (std::vector<std::string>{"*.ZUV"}));
  EXPECT_EQ(r.proposedName, "a proposed name much longer than the chosen path.zuv");
}

TEST_F(APIDialogTest, EmptyPropertiesTakeDefaultsInTheLanguage) {
  for (int language : {0, 1}) {
    Mod_Global::LanguageCode = language;
    // A fresh dialog for each language and kind, so no property has been written.
    for (auto which : {id::ShowOpen, id::ShowSave}) {
      auto fresh = std::make_shared<APIDialog>();
      script->expectFile(commdlg::CancelledFile());
      fresh->callId(which);
      const commdlg::FileRequest& r = lastFile();
      EXPECT_EQ(r.save, which == id::ShowSave);
      EXPECT_EQ(r.title, language ? "Open file" : "Datei öffnen") << "the save dialog has the same title";
      EXPECT_EQ(r.initialDir, "c:");
      ASSERT_EQ(r.filters.size(), 1u);
      EXPECT_EQ(r.filters[0].description, language ? "All files (*.*)" : "Alle Dateien (*.*)");
    }
  }
  // A filter written empty is a single NUL, which is not empty: no default.
  script->expectFile(commdlg::CancelledFile());
  dlg->putId(id::Filter, Variant(""));
  show(id::ShowOpen);
  EXPECT_TRUE(lastFile().filters.empty());
  EXPECT_EQ(dlg->getId(id::Filter).toString(), "\0"s);
}

// Both names are well over 254 characters, so any fixed-size buffer would cut them.
TEST_F(APIDialogTest, LongNamesPassWholeAndCancelEmptiesTheName) {
  const std::string longProposal = "C:\\" + std::string(300, 'p') + ".zuv";
  const std::string longChoice = "C:\\" + std::string(400, 'c') + ".zuv";
  script->expectFile(commdlg::Chosen(longChoice));
  dlg->putId(id::FileName, Variant(longProposal));
  ASSERT_TRUE(show(id::ShowSave));
  EXPECT_EQ(lastFile().proposedName, longProposal) << "not cut to 254 characters";
  EXPECT_EQ(dlg->getId(id::FileName).toString(), longChoice);

  script->expectFile(commdlg::CancelledFile());
  EXPECT_FALSE(show(id::ShowSave));
  EXPECT_EQ(dlg->getId(id::FileName).toString(), "") << "emptied, although a name was proposed";

  // A failed dialog, like a cancelled one, empties the name and returns false.
  script->expectFile(commdlg::FileAnswer{commdlg::Outcome::Failed, {}, 0});
  dlg->putId(id::FileName, Variant("x.zuv"));
  EXPECT_FALSE(show(id::ShowOpen));
  EXPECT_EQ(dlg->getId(id::FileName).toString(), "");
}

TEST_F(APIDialogTest, ColourDialogStartsUnselectedAndKeepsTheColourOnCancel) {
  std::array<win32::COLORREF, 16> theirs{};
  theirs.fill(0x777777);
  // Two answers are queued: the first picks 0x00336699 and returns custom colours all 0x777777,
  // the second is a default answer and so a cancel.
  script->expectColor(commdlg::ChosenColor(0x00336699, theirs)).expectColor(commdlg::ColorAnswer{});
  dlg->putId(id::Color, Variant(int32_t(0x00FF0000)));
  dlg->putId(id::OwnerHwnd, Variant(int32_t(42)));
  ASSERT_TRUE(show(id::ShowColor));
  EXPECT_EQ(dlg->getId(id::Color).toI4(), 0x00336699);
  const commdlg::ColorRequest& r = script->colorRequests()[0];
  EXPECT_EQ(r.owner, 42u);
  EXPECT_FALSE(r.preselect) << "flags 0 do not preselect the colour";
  EXPECT_FALSE(r.fullOpen);
  EXPECT_EQ(r.initial, 0x00FF0000u);

  EXPECT_FALSE(show(id::ShowColor));
  EXPECT_EQ(dlg->getId(id::Color).toI4(), 0x00336699);
  // The custom colours returned by the first dialog are not carried into the second request.
  for (auto c : script->colorRequests()[1].custom) EXPECT_EQ(c, 0u) << "custom colours start black every time";
}

}  // namespace
}  // namespace kevor

namespace kevor {
namespace {

// Without a script the platform's own dialog comes up, through the modal loop.
TEST(APIDialogOwnDialog, SaveTakesTheTypedNameInTheStartFolder) {
  // The framework is reset before and after, so no forms leak into or out of this test.
  forms::ResetFramework();
  win::SetUnexpectedModalHandler([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
  // A private user base holds the created folder, so the lower-case start folder resolves to it on
  // disk.
  winfs::ScopedUserBase base;
  ASSERT_TRUE(winfs::CreatePrivateFolder(winfs::ToLinux("C:\\Bilder")));
  win::ScriptedResponder script;
  script.install();
  // Runs when the dialog window appears: it checks the title, types a name and accepts as a user
  // would.
  script.expectWindow([](win32::HWND h) {
    auto* d = dynamic_cast<commdlg::FileDialog*>(forms::HandlerOf(h));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Bild speichern");
    d->NameBox()->SetText("ansicht");
    d->Accept();
  });
  APIDialog dlg;
  dlg.SetInitDir("c:\\bilder");
  dlg.SetFilter("BMP Windows Bitmap|*.BMP");
  dlg.SetDlgTitle("Bild speichern");
  dlg.SetFlags(3086);
  EXPECT_TRUE(dlg.ShowSave());
  // The folder takes its case from the disk, and no extension is added although the filter names
  // *.BMP.
  EXPECT_EQ(dlg.FileName(), "C:\\Bilder\\ansicht");
  EXPECT_EQ(script.pending(), 0u);
  forms::ResetFramework();
}

}  // namespace
}  // namespace kevor
