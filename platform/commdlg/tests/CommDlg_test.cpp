// The record side of the common dialogs: what a dialog is asked, what comes
// back into the caller's record, and the errors, with scripted answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/commdlg/CommDlg.h"
#include "platform/commdlg/ScriptedDialogs.h"
#include "platform/win/Modal.h"

namespace commdlg {
namespace {

using namespace std::string_literals;

class CommDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reports of unexpected modal windows are collected instead of failing the test, so a test can
    // count them. TearDown removes the handler again.
    win::SetUnexpectedModalHandler([this](const std::string& what) { unexpected.push_back(what); });
  }
  void TearDown() override { win::SetUnexpectedModalHandler(nullptr); }

  // A record with the expected struct size and a file buffer whose capacity is nMaxFile, 260 by
  // default.
  static OPENFILENAME Record(std::string file = {}, DWORD size = 260) {
    OPENFILENAME o;
    o.lStructSize = kOpenFileNameSize;
    o.lpstrFile = std::move(file);
    o.nMaxFile = size;
    return o;
  }

  // The scoped member is declared after script, so script already exists when the scoped member
  // installs it. When the fixture is destroyed, the previous provider is put back.
  std::shared_ptr<ScriptedDialogs> script = std::make_shared<ScriptedDialogs>();
  ScopedDialogProvider scoped{script};
  std::vector<std::string> unexpected;
};

TEST_F(CommDlgTest, RequestCarriesTheRecordsSettings) {
  script->expectFile(CancelledFile()).expectFile(CancelledFile());
  // The buffer holds a proposal, trailing blanks, a NUL and stale text. Only the trimmed part
  // before the NUL should reach the request.
  OPENFILENAME o = Record("proposal.zuv   \0old tail"s);
  o.hwndOwner = 77;
  // Three full description and pattern pairs plus a lone description. The second pattern list
  // should be split at the semicolon, with the blank dropped.
  o.lpstrFilter = "Projects (ZUV)\0*.ZUV\0Pictures\0*.bmp; *.jpg\0Broken\0"s;
  o.nFilterIndex = 2;
  o.lpstrInitialDir = "c:\\projekte";
  o.Flags = 3086;
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";

  ASSERT_EQ(script->fileRequests().size(), 1u);
  const FileRequest& r = script->fileRequests()[0];
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.owner, 77u);
  EXPECT_EQ(r.title, "Open");
  ASSERT_EQ(r.filters.size(), 2u) << "a description without its pattern is left out";
  EXPECT_EQ(r.filters[1].description, "Pictures");
  EXPECT_EQ(r.filters[1].patterns, (std::vector<std::string>{"*.bmp", "*.jpg"}));
  EXPECT_EQ(r.filterIndex, 2u);
  EXPECT_EQ(r.initialDir, "c:\\projekte");
  EXPECT_EQ(r.proposedName, "proposal.zuv") << "up to the NUL, trailing blanks dropped";
  EXPECT_EQ(r.flags, 3086u);

  // The same record is used again, now with an index past the two filters and its own title.
  o.nFilterIndex = 9;
  o.lpstrTitle = "Speichern";
  EXPECT_FALSE(GetSaveFileName(&o));
  EXPECT_TRUE(script->fileRequests()[1].save);
  EXPECT_EQ(script->fileRequests()[1].title, "Speichern");
  EXPECT_EQ(script->fileRequests()[1].filterIndex, 1u) << "an index beyond the list takes the first";
}

TEST_F(CommDlgTest, ChosenPathIsWrittenOverTheBufferWithOffsets) {
  // The answer is shorter than the text already in the buffer, and it reports filter 2.
  script->expectFile(Chosen("C:\\Daten\\haus.zuv", 2));
  OPENFILENAME o = Record("a much longer proposed file name.zuv");
  o.lpstrFilter = "A\0*.a\0B\0*.zuv\0"s;
  o.nMaxFileTitle = 64;
  o.lpstrDefExt = "bmp";
  o.Flags = OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST;
  ASSERT_TRUE(GetSaveFileName(&o));
  // Only the path and its NUL are written. The old text is 36 characters and the new path 17 plus
  // a NUL, so the old text shows again from offset 18 on.
  EXPECT_EQ(o.lpstrFile, "C:\\Daten\\haus.zuv\0osed file name.zuv"s) << "what stood behind stays";
  EXPECT_EQ(o.lpstrFileTitle, "haus.zuv\0"s);
  // The offset 9 lies just after "C:\Daten\". The offset 14 lies just after the dot of "haus.zuv"
  // at index 13.
  EXPECT_EQ(o.nFileOffset, 9u);
  EXPECT_EQ(o.nFileExtension, 14u);
  EXPECT_EQ(o.nFilterIndex, 2u);
  EXPECT_EQ(o.Flags, OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST);

  script->expectFile(Chosen("C:\\noext"));
  o.lpstrDefExt.clear();
  ASSERT_TRUE(GetOpenFileName(&o));
  // "C:\noext" is 8 characters long, so its NUL is at 8.
  EXPECT_EQ(o.nFileExtension, 8u) << "no extension: the offset of the NUL";
  EXPECT_EQ(o.Flags, OFN_PATHMUSTEXIST) << "the output bit is cleared without a default extension";
}

TEST_F(CommDlgTest, FailuresLeaveTheBufferAndSayWhy) {
  // "C:\" plus twenty x is 23 characters and needs 24 with its NUL. A buffer of 22 is too small,
  // and one of 24 fits exactly.
  struct Case {
    const char* what;
    FileAnswer answer;
    DWORD size;
    DWORD error;
  } cases[] = {
      {"too long for the buffer", Chosen("C:\\" + std::string(20, 'x')), 22, FNERR_BUFFERTOOSMALL},
      {"fits exactly with its NUL", Chosen("C:\\" + std::string(20, 'x')), 24, 0},
      {"a NUL inside", Chosen("C:\\a\0b"s), 260, FNERR_INVALIDFILENAME},
      {"longer than any path", Chosen("C:\\" + std::string(kMaxPathLength, 'x')), 70000, FNERR_INVALIDFILENAME},
      {"an empty path", Chosen(""), 260, FNERR_INVALIDFILENAME},
      {"the dialog could not be shown", FileAnswer{Outcome::Failed, {}, 0}, 260, CDERR_DIALOGFAILURE},
  };
  // Each case queues its own answer and uses a fresh record holding "keep", so a failure can be
  // told apart from a write.
  for (const auto& c : cases) {
    script->expectFile(c.answer);
    OPENFILENAME o = Record("keep", c.size);
    EXPECT_EQ(GetOpenFileName(&o), c.error == 0 ? TRUE : FALSE) << c.what;
    EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
    if (c.error) {
      EXPECT_EQ(o.lpstrFile, "keep") << c.what;
    }
  }

  // These three calls fail the record checks before any dialog: a wrong size, a zero-length buffer
  // and a null record. The request count then still equals the number of cases.
  OPENFILENAME bad = Record();
  bad.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileName(&bad));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  OPENFILENAME noBuffer = Record({}, 0);
  EXPECT_FALSE(GetOpenFileName(&noBuffer));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  EXPECT_FALSE(GetOpenFileName(nullptr));
  EXPECT_EQ(script->fileRequests().size(), std::size(cases)) << "records that fail the checks show nothing";
}

TEST_F(CommDlgTest, ColourDialogRequestAndAnswer) {
  // Slot 3 of the caller's array should show up in the request. Slot 0 of the scripted answer
  // should come back into the same array through lpCustColors.
  std::array<COLORREF, 16> custom{};
  custom[3] = 0x123456;
  CHOOSECOLOR cc;
  cc.lStructSize = kChooseColorSize;
  cc.rgbResult = 0x8000000F;
  cc.lpCustColors = &custom;
  std::array<COLORREF, 16> chosenCustom{};
  chosenCustom[0] = 0xABCDEF;
  // Two colour steps are queued: a confirmation first, then a default answer, which is a cancel.
  script->expectColor(ChosenColor(0xFF00FF00, chosenCustom)).expectColor(ColorAnswer{});

  ASSERT_TRUE(ChooseColor(&cc));
  const ColorRequest& r = script->colorRequests()[0];
  EXPECT_FALSE(r.preselect) << "flags 0 preselect nothing";
  EXPECT_FALSE(r.fullOpen);
  EXPECT_EQ(r.custom[3], 0x123456u);
  EXPECT_EQ(cc.rgbResult, 0x0000FF00u) << "only red, green and blue come back";
  EXPECT_EQ(custom[0], 0xABCDEFu);

  // With all three flags, the request should start on the last result and not start unfolded.
  cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_PREVENTFULLOPEN;
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, 0x0000FF00u) << "a cancel leaves the colour";
  EXPECT_EQ(custom[0], 0xABCDEFu);
  EXPECT_TRUE(script->colorRequests()[1].preselect);
  EXPECT_EQ(script->colorRequests()[1].initial, 0x0000FF00u);
  EXPECT_FALSE(script->colorRequests()[1].fullOpen) << "prevented wins over full open";

  // A null custom array and a short struct size each fail the record checks, each with its own
  // extended error.
  cc.lpCustColors = nullptr;
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  cc.lpCustColors = &custom;
  cc.lStructSize = 40;
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(CommDlgTest, UnexpectedDialogIsReportedAndCancelled) {
  // Only a colour step is queued, so the file call finds the wrong kind at the front. It is
  // reported with its title and cancelled, and the colour step stays pending.
  script->expectColor(ColorAnswer{});
  OPENFILENAME o = Record("x");
  EXPECT_FALSE(GetOpenFileName(&o));
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_NE(unexpected[0].find("Open"), std::string::npos);
  EXPECT_EQ(script->pending(), 1u);
}

}  // namespace
}  // namespace commdlg
