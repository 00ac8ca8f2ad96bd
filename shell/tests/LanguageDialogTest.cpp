// The language dialog answers the keyboard: Enter continues from any field,
// Escape closes; either way the chosen language is taken.
#include <vector>

#include "ZimFixture.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "shell/frmLanguage.h"

namespace zimtest {
namespace {

// A key as a keyboard sends it: down, its character, up.
void Key(int vk, char32_t c) {
  win::InjectKey(vk, true);
  win::InjectChar(c);
  win::InjectKey(vk, false);
}

TEST_F(ZimTest, LanguageDialogContinuesOnEnterAndClosesOnEscape) {
  const struct {
    bool pickEnglish;
    std::vector<int> keys;
    int32_t code;
  } cases[] = {{true, {win::VK_TAB, win::VK_RETURN}, 1},
               {false, {win::VK_TAB, win::VK_TAB, win::VK_RETURN}, 0},
               {false, {win::VK_RETURN}, 0},
               {true, {win::VK_ESCAPE}, 1}};
  for (const auto& c : cases) {
    forms::ExpectForm<zimview::frmLanguage>(script, [&](zimview::frmLanguage& d) {
      EXPECT_EQ(win::GetWindowText(d.hWnd()), "Sprache w\xC3\xA4hlen - Select language") << "the window's title";
      if (c.pickEnglish) d.Option1[1]->SetValue(true);
      for (int vk : c.keys) Key(vk, vk == win::VK_TAB ? U'\t' : vk == win::VK_RETURN ? U'\r' : char32_t{27});
    });
    zimview::LanguageCode = 7;
    zimview::ChooseLanguage();
    EXPECT_EQ(zimview::LanguageCode, c.code) << c.keys.size() << " keys";
    ASSERT_TRUE(unexpected.empty()) << "the keys left the dialog open: " << unexpected.front();
  }
}

}  // namespace
}  // namespace zimtest
