// The file dialog's list as a person uses it: what each sequence of presses,
// moves, wheel notches, keys and typed letters leaves selected and in view.
#include <sstream>
#include <string>
#include <vector>

#include "platform/commdlg/ListPane.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/tests/FormsFixture.h"

namespace commdlg {
namespace {

class ListPaneTest : public formstest::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    other = host->Add<forms::TextBox>("Other");
    other->SetPixelRect(RECT{200, 150, 290, 170});
  }

  // Twenty names; the list shows a whole number of rows.
  void make() {
    if (list) host->Remove(*list);
    list = host->Add<ListPane>("List");
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back(std::string(1, static_cast<char>('a' + i)) + "name" + std::to_string(i));
    names[19] = "Zimmer.ZUV";
    names[3] = "zelt";
    const int rows = 5;
    list->SetItems(names);
    RECT client{};
    win::GetClientRect(list->hWnd(), &client);
    const int border = list->PixelRect().height() - client.height();
    list->SetPixelRect(RECT{10, 10, 150, 10 + border + rows * list->RowHeight()});
    ASSERT_EQ(list->VisibleRows(), rows);
    list->SetFocus();
  }

  POINT screenOf(int x, int y) const {
    POINT p{x, y};
    win::ClientToScreen(list->hWnd(), &p);
    return p;
  }
  // The scroll column's middle at a client height.
  int column() const {
    RECT client{};
    win::GetClientRect(list->hWnd(), &client);
    return client.right - ListPane::kScrollWidth / 2;
  }

  // Steps separated by '|': p y / r y / m y (left press, release, move in
  // the scroll column), w delta, k vk,
  // c ch, t ms, C (another window takes the capture and lets it go).
  // Returns "selected/top".
  std::string run(const std::string& steps) {
    std::stringstream all(steps);
    std::string step;
    while (std::getline(all, step, '|')) {
      std::stringstream in(step);
      char op = 0;
      int a = 0;
      in >> op;
      switch (op) {
        case 'p':
        case 'r':
        case 'm':
          in >> a;
          if (op == 'm') win::InjectMouseMove(screenOf(column(), a));
          else win::InjectMouseButton(win::MouseButton::Left, op == 'p', screenOf(column(), a));
          break;
        case 'w': in >> a; win::InjectMouseWheel(a, screenOf(20, 20)); break;
        case 'k':
          in >> a;
          win::InjectKey(a, true);
          win::InjectKey(a, false);
          break;
        case 'c': {
          char ch = 0;
          in >> ch;
          win::InjectChar(static_cast<char32_t>(ch));
          break;
        }
        case 't': in >> a; win::AdvanceTime(std::chrono::milliseconds(a)); break;
        case 'C':
          win::SetCapture(other->hWnd());
          win::DoEvents();
          win::ReleaseCapture();
          break;
        default: ADD_FAILURE() << "unknown step " << step;
      }
      win::DoEvents();
    }
    return std::to_string(list->Selected()) + "/" + std::to_string(list->TopIndex());
  }

  std::shared_ptr<forms::TextBox> other;
  std::shared_ptr<ListPane> list;
};

TEST_F(ListPaneTest, MouseKeysAndLettersMoveThroughTheList) {
  // 20 rows, 5 in view: the last top row is 15. The thumb is a quarter of
  // the column: rows*5/20 high, at (height - thumb) * top / 15.
  struct Case {
    const char* name;
    std::string steps;
    std::string expected;  // selected/top
  } cases[] = {
      {"just below the thumb in the upper half pages down", "w -120|p 28|r 28", "-1/8"},
      {"above the thumb in the lower half pages up", "k 35|p 40|r 40", "19/10"},
      {"a held track pages until the thumb reaches the pointer", "p 60|t 400|t 50|t 50|t 50|t 50|r 60", "-1/15"},
      {"the thumb drags to the end", "p 5|m 30|m 80|r 80", "-1/15"},
      {"the thumb drags in between", "p 5|m 35|r 35", "-1/9"},
      {"the capture taken mid-drag ends the drag", "p 5|m 20|C|r 20|m 80", "-1/5"},
      {"a letter finds the first name with it, again the next", "c z|c z", "19/15"},
      {"letters typed together make a prefix", "c z|c i", "19/15"},
      {"a pause starts a new prefix", "c z|t 1500|c b", "1/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make();
    EXPECT_EQ(run(c.steps), c.expected);
  }
}

}  // namespace
}  // namespace commdlg
