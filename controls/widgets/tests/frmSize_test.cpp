// The size dialog as the 3D control uses it: filled with the object's
// values, shown, and read back only after Apply.
#include <optional>

#include "controls/services/Mod_Global.h"
#include "controls/services/tests/DialogFixture.h"
#include "controls/widgets/frmSize.h"
#include "platform/win/Window.h"

namespace kevor::test {
namespace {

// Defaulted equality lets whole results be compared, including against std::nullopt through
// std::optional.
struct ObjectSize {
  double width, depth, height, above, rotation;
  bool operator==(const ObjectSize&) const = default;
};

// The host's steps: fill, show, then read with StrToDouble unless closed.
std::optional<ObjectSize> EditSize(const char* const shown[5]) {
  // Mirrors the host. Fills the five fields, shows the dialog, and gives nothing when Tag is "0"
  // after it closes; otherwise it parses every field with StrToDouble, whether or not it changed.
  auto f = std::make_shared<frmSize>();
  f->Load();
  f->Text1->SetText(shown[0]);
  f->Text2->SetText(shown[1]);
  f->Text3->SetText(shown[2]);
  f->Text4->SetText(shown[3]);
  f->Text5->SetText(shown[4]);
  f->Show(1);
  win::DoEvents();
  if (f->Tag() == "0") {
    f->Unload();
    return std::nullopt;
  }
  ObjectSize s{Mod_Global::StrToDouble(f->Text1->Text()), Mod_Global::StrToDouble(f->Text2->Text()),
               Mod_Global::StrToDouble(f->Text3->Text()), Mod_Global::StrToDouble(f->Text4->Text()),
               Mod_Global::StrToDouble(f->Text5->Text())};
  f->Unload();
  return s;
}

// Width, depth, height, height above the floor start and rotation, as the host would show them.
const char* const kShown[5] = {"120.0", "60.0", "75.0", "0.0", "90.0"};

using SizeTest = DialogTest;

// Apply returns the edited fields; "125,5" must parse as 125.5, so a comma is accepted as the
// decimal mark. Close and the Beenden symbol both return nothing, even though a field was edited.
TEST_F(SizeTest, ApplyGivesTheValuesCloseAndTheCloseSymbolChangeNothing) {
  answer<frmSize>([&](frmSize& f) {
    EXPECT_EQ(f.Text1->Text(), "120.0");
    f.Text1->SetText("125,5");
    f.Text5->SetText("45.0");
    click(*f.Command3);
  });
  // Only Text1 and Text5 were edited; the other three keep their shown values 60, 75 and 0.
  EXPECT_EQ(EditSize(kShown), (ObjectSize{125.5, 60, 75, 0, 45}));

  for (bool symbol : {false, true}) {
    answer<frmSize>([&](frmSize& f) {
      f.Text1->SetText("999");
      click(symbol ? *f.frame.Beenden : *f.Command2);
    });
    EXPECT_EQ(EditSize(kShown), std::nullopt);
  }
}

// The titles, the first three labels and the buttons follow LanguageCode. The two Label5 captions
// stay German in both languages. Dragging the title strip moves the window.
TEST_F(SizeTest, TextsByLanguageAndTheTitleDrags) {
  struct Texts {
    const char *title, *width, *depth, *height, *close, *apply;
  } texts[] = {
      {"Objektgröße verändern", "Breite des Objektes in cm:", "Tiefe des Objektes in cm:", "Höhe des Objektes in cm:",
       "Schließen", "Übernehmen"},
      {"Change object dimensions", "Width of object in cm:", "Depth of object in cm:", "Height of object in cm:",
       "Close", "Apply"},
  };
  for (int language : {0, 1}) {
    Mod_Global::LanguageCode = language;
    const Texts& t = texts[language];
    answer<frmSize>([&](frmSize& f) {
      EXPECT_EQ(f.frame.Label2->Caption(), t.title);
      EXPECT_EQ(win::GetWindowText(f.hWnd()), t.title) << "the window's title";
      EXPECT_EQ(f.Label1->Caption(), t.width);
      EXPECT_EQ(f.Label3->Caption(), t.depth);
      EXPECT_EQ(f.Label4->Caption(), t.height);
      EXPECT_EQ(f.Label5[0]->Caption(), "Höhe über Etagenbeginn cm:") << "German in both languages";
      EXPECT_EQ(f.Label5[1]->Caption(), "Objektdrehung in Grad:");
      EXPECT_EQ(captionOf(f.Command2), t.close);
      EXPECT_EQ(captionOf(f.Command3), t.apply);
      const double left = f.Left();
      drag(f.frame.Picture1->hWnd(), POINT{f.frame.Label2->PixelRect().left + 2, 8}, 20, 0);
      // A 20-pixel drag moves Left by 300, so Left is measured at 15 units per pixel.
      EXPECT_EQ(f.Left(), left + 20 * 15);
      click(*f.Command2);
    });
    // Runs the dialog for the queued callback; it closes via Command2, so the result is empty and
    // ignored.
    EditSize(kShown);
  }
}

}  // namespace
}  // namespace kevor::test

namespace kevor::test {
namespace {

// Client area and control positions are fixed in pixels; the two buttons sit side by side on the
// bottom row, 184 to 209.
TEST_F(SizeTest, DesignInPixels) {
  answer<frmSize>([&](frmSize& f) {
    EXPECT_EQ(f.ScaleWidth(), 241);
    EXPECT_EQ(f.ScaleHeight(), 211);
    EXPECT_EQ(f.frame.Beenden->PixelRect(), (RECT{223, 1, 244, 22}));
    EXPECT_EQ(f.Text1->PixelRect(), (RECT{159, 36, 240, 57}));
    EXPECT_EQ(f.Text5->PixelRect(), (RECT{159, 148, 240, 169}));
    EXPECT_EQ(f.Label5[1]->PixelRect().top, 151);
    EXPECT_EQ(f.Command2->PixelRect(), (RECT{39, 184, 139, 209}));
    EXPECT_EQ(f.Command3->PixelRect(), (RECT{141, 184, 241, 209}));
    click(*f.Command2);
  });
  EditSize(kShown);
}

}  // namespace
}  // namespace kevor::test

namespace kevor::test {
namespace {

// The keyboard: the first field has the focus, Tab goes on to the next,
// Enter applies and Escape closes.
TEST_F(SizeTest, KeysMoveThroughTheFieldsApplyAndClose) {
  // Presses and releases the key, then pumps messages so the dialog reacts before the next check.
  const auto key = [](int vk) {
    win::InjectKey(vk, true);
    win::InjectKey(vk, false);
    win::DoEvents();
  };
  answer<frmSize>([&](frmSize& f) {
    EXPECT_EQ(win::GetFocus(), f.Text1->hWnd());
    key(win::VK_TAB);
    EXPECT_EQ(win::GetFocus(), f.Text2->hWnd());
    f.Text2->SetText("61");
    key(win::VK_RETURN);
  });
  // Only Text2 changed (to "61") before Enter, so Enter applies as Apply does and the rest keep
  // kShown's values.
  EXPECT_EQ(EditSize(kShown), (ObjectSize{120, 61, 75, 0, 90}));
  answer<frmSize>([&](frmSize& f) {
    f.Text1->SetText("999");
    key(win::VK_ESCAPE);
  });
  // Escape discards the edit to Text1 just as Close does.
  EXPECT_EQ(EditSize(kShown), std::nullopt);
}

}  // namespace
}  // namespace kevor::test
