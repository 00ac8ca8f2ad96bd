// The order in which a form's code hears about keys and the focus: with key
// preview the form before the control, down before press before up; the
// control losing the focus before the next one gets it, for Tab and for a
// click alike.
#include "FormsFixture.h"

namespace formstest {
namespace {

using Log = std::vector<std::string>;

class FocusOrderTest : public FormsTest {
 protected:
  std::shared_ptr<TextBox> field(const char* name, int top) {
    auto t = host->Add<TextBox>(name);
    t->SetPixelRect(RECT{10, top, 150, top + 20});
    return t;
  }
  // Records the key and focus events of a control under its name.
  void watch(Control& c) {
    const std::string name = c.Name();
    c.KeyDown.connectForSourceLife([this, name](int16_t& code, int16_t& shift) {
      log.push_back(name + " down " + std::to_string(code) + "/" + std::to_string(shift));
    });
    c.KeyPress.connectForSourceLife([this, name](int16_t& ascii) { log.push_back(name + " press " + std::to_string(ascii)); });
    c.KeyUp.connectForSourceLife([this, name](int16_t& code, int16_t&) { log.push_back(name + " up " + std::to_string(code)); });
    c.GotFocus.connectForSourceLife([this, name] { log.push_back(name + " got"); });
    c.LostFocus.connectForSourceLife([this, name] { log.push_back(name + " lost"); });
  }
  void watchForm() {
    host->KeyDown.connectForSourceLife([this](int16_t& code, int16_t& shift) {
      log.push_back("form down " + std::to_string(code) + "/" + std::to_string(shift));
    });
    host->KeyPress.connectForSourceLife([this](int16_t& ascii) { log.push_back("form press " + std::to_string(ascii)); });
  }
  // A key as a keyboard sends it: down, its character, up.
  static void key(int vk, char32_t ch, bool shift = false) {
    if (shift) win::InjectKey(win::VK_SHIFT, true);
    win::InjectKey(vk, true);
    if (ch) win::InjectChar(ch);
    win::InjectKey(vk, false);
    if (shift) win::InjectKey(win::VK_SHIFT, false);
    win::DoEvents();
  }
  Log log;
};

TEST_F(FocusOrderTest, KeysReachThePreviewingFormFirstThenTheControlDownPressUp) {
  auto text = field("Text1", 10);
  text->SetFocus();
  win::DoEvents();
  watch(*text);
  watchForm();

  key('A', U'a');
  EXPECT_EQ(log, (Log{"Text1 down 65/0", "Text1 press 97", "Text1 up 65"})) << "without preview the form hears nothing";

  log.clear();
  host->SetKeyPreview(true);
  key('A', U'A', true);
  // Shift's own key comes first; the letter's down carries the shift state.
  EXPECT_EQ(log, (Log{"form down 16/1", "Text1 down 16/1", "form down 65/1", "Text1 down 65/1", "form press 65",
                      "Text1 press 65", "Text1 up 65", "Text1 up 16"}));

  log.clear();
  host->KeyPress.connectForSourceLife([](int16_t& ascii) {
    if (ascii == 'x') ascii = 0;
  });
  key('X', U'x');
  EXPECT_EQ(log, (Log{"form down 88/0", "Text1 down 88/0", "form press 120", "Text1 up 88"}))
      << "a character the form cancels never reaches the control";
  EXPECT_EQ(text->Text(), "aA");
}

TEST_F(FocusOrderTest, TheOldControlLosesTheFocusBeforeTheNewOneGetsIt) {
  auto a = field("A", 10);
  auto b = field("B", 40);
  auto c = field("C", 70);
  a->SetFocus();
  win::DoEvents();
  watch(*a);
  watch(*b);
  watch(*c);

  key(win::VK_TAB, U'\t');
  EXPECT_EQ(log, (Log{"A lost", "B got", "B up 9"}))
      << "Tab moves the focus without a KeyDown of its own; its release reaches B";

  log.clear();
  press(c->hWnd(), 5, 5);
  release(c->hWnd(), 5, 5);
  EXPECT_EQ(log, (Log{"B lost", "C got"}));

  log.clear();
  c->SetFocus();
  win::DoEvents();
  EXPECT_TRUE(log.empty()) << "the focus given to where it is already moves nothing";

  log.clear();
  key(win::VK_TAB, U'\t', true);
  EXPECT_EQ(log, (Log{"C down 16/1", "C lost", "B got", "B up 9", "B up 16"}));
}

}  // namespace
}  // namespace formstest
