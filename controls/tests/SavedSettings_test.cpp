// Every control reads a stored form's bag key by key: a value of the wrong
// type is skipped and the keys after it are still read.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "buttons/HooverButton.h"
#include "controls/panels/KVSFL.h"
#include "controls/panels/TOM.h"
#include "controls/services/KVHttp.h"
#include "controls/widgets/KVPanel.h"
#include "controls/widgets/KVPicMenue.h"
#include "controls/widgets/KVStateBar.h"
#include "controls/widgets/tests/WidgetFixture.h"
#include "download_control/PublicHTTP.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Framework.h"

namespace {

using automation::PropertyBag;
using automation::Variant;

// One control under test: its name for the trace, a factory for a fresh instance, the stored form
// text, and the good keys with the values they must save back as.
struct Case {
  const char* control;
  std::function<std::shared_ptr<forms::UserControl>()> make;
  // The stored form: mistyped values first, good ones read after them.
  const char* stored;
  // Good keys and the values they must save back as.
  std::vector<std::pair<const char*, Variant>> kept;
};

// Wraps make_shared of a concrete control type, so controls of unrelated types can share one
// vector as factories of UserControl.
template <class T>
std::function<std::shared_ptr<forms::UserControl>()> Make() {
  return [] { return std::make_shared<T>(); };
}

const std::vector<Case>& Cases() {
  // Built once, on the first call. Each stored text puts the mistyped values before the good keys.
  // A reader that stopped at the first bad value would therefore lose the kept keys. For example,
  // KVPanel's Value and Min are strings, and only Max = i4:50 must come back, as an int32 of 50.
  static const std::vector<Case> cases = {
      {"KVPanel", Make<kevor::KVPanel>(), "Value = s:\"viel\"\nMin = s:\"wenig\"\nMax = i4:50\n",
       {{"Max", Variant(int32_t{50})}}},
      {"KVPicMenue", Make<kevor::KVPicMenue>(),
       "BackColor = s:\"rot\"\nBreit = s:\"breit\"\nForeColor = s:\"blau\"\nEnabled = s:\"ja\"\n"
       "Font = s:\"Arial\"\nPicture = s:\"bild.bmp\"\nMouseIcon = i4:3\nMousePointer = s:\"Hand\"\n"
       "Caption = s:\"Datei\"\n",
       {{"Caption", Variant("Datei")}}},
      {"KVStateBar", Make<kevor::KVStateBar>(),
       "Alignment = s:\"links\"\nCaption = s:\"Bereit\"\nFont = i4:1\nForeColor = s:\"weiss\"\nPicture = i4:2\n",
       {{"Caption", Variant("Bereit")}}},
      {"KVSFL", Make<kevor::KVSFL>(),
       "BackColor = s:\"weiss\"\nHeaderColor = s:\"grau\"\nBorderStyle = s:\"dick\"\nEnabled = s:\"nie\"\n"
       "HScroll = s:\"ja\"\nMouseIcon = i4:1\nListStyle = i4:1\nSchrift = s:\"Arial\"\nHeaderText = s:\"Name\"\n",
       {{"ListStyle", Variant(int32_t{1})}, {"HeaderText", Variant("Name")}}},
      {"TOM", Make<kevor::TOM>(), "BorderStyle = s:\"dünn\"\nEnabled = b:0\n",
       {{"Enabled", Variant::boolean(false)}}},
      {"KVHttp", Make<kevor::KVHttp>(),
       "BorderStyle = s:\"fest\"\nRemoteFileName = s:\"http://h/a.zip\"\nTimeOut = s:\"lang\"\nUserID = s:\"anna\"\n",
       {{"RemoteFileName", Variant("http://h/a.zip")}, {"UserID", Variant("anna")}}},
      {"PublicHTTP", Make<kvpublic::PublicHTTP>(),
       "BorderStyle = s:\"fest\"\nUserID = s:\"anna\"\nTimeOut = i4:30\n",
       {{"UserID", Variant("anna")}, {"TimeOut", Variant(int32_t{30})}}},
      {"HooverButton", Make<btns::HooverButton>(),
       "BackColor = s:\"grau\"\nMouseIcon = s:\"x\"\nMousePointer = s:\"Hand\"\nPictureUp = i4:1\n"
       "PictureOver = i4:2\nEnabled = s:\"ja\"\nDisabledEdgeColor = s:\"x\"\nForeColor = s:\"x\"\n"
       "DrawEdge = s:\"x\"\nPictureDisabled = i4:3\nCaption = s:\"OK\"\nFontBold = s:\"fett\"\n"
       "EdgeColor = s:\"x\"\nTextMode = i2:1\n",
       {{"Caption", Variant("OK")}, {"TextMode", Variant(int16_t{1})}}},
  };
  return cases;
}

TEST(SavedSettings, EveryControlReadsOnPastMistypedValues) {
  for (const Case& c : Cases()) {
    // Every failure message from this pass names the control.
    SCOPED_TRACE(c.control);
    // Each case starts from a reset framework and the test font face, so no case depends on the
    // control placed before it.
    forms::ResetFramework();
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    auto host = forms::LoadForm<kevor::widgets::test::HostForm>();
    PropertyBag stored;
    // ASSERT_* returns from the whole test, so a failure here or below also skips the cases after
    // this one.
    ASSERT_TRUE(PropertyBag::parse(c.stored, stored));
    forms::ExtenderRef ext;
    // The control gets the stored bag while it is placed, at a fixed position and size. A throw
    // while reading a mistyped value fails here rather than crashing the loop.
    ASSERT_NO_THROW(ext = forms::PlaceUserControl(*host, c.make(), "C1", 5, 5, 120, 240, &stored));
    ASSERT_TRUE(ext);
    // The bag is saved back, so each kept key shows whether it was read after the bad values
    // before it.
    const PropertyBag saved = ext->SaveProperties();
    for (const auto& [key, value] : c.kept) {
      const Variant back = saved.ReadProperty(key);
      // Both the type and the text are compared. HooverButton's TextMode = i2:1 must come back as
      // int16: an int32 1 would give the same text "1" and pass the second check alone.
      EXPECT_EQ(back.type(), value.type()) << key;
      EXPECT_EQ(back.toString(), value.toString()) << key;
    }
    // The control is removed, the host is unloaded and then released, in that order, before the
    // next case resets the framework.
    host->Remove(*ext);
    host->Unload();
    host.reset();
  }
  // Restores the framework and the font face setting after the last case, so that tests run later
  // do not inherit them.
  forms::ResetFramework();
  forms::Font::SetFaceOverride("");
}

}  // namespace
