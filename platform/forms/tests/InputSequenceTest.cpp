// What each standard control raises for sequences of a person's input:
// presses, moves, releases, double clicks, wheel notches, keys, characters,
// focus changes and held buttons that repeat. Every public event is
// recorded in order with the state it reports, and so is each change of
// the mouse capture.
#include <functional>
#include <sstream>

#include "FormsFixture.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/ScrollBar.h"

namespace formstest {
namespace {

using Log = std::vector<std::string>;

// Truncates a reported coordinate toward zero so the log shows whole numbers, e.g. 75.9 is written
// "75".
std::string Num(float v) { return std::to_string(static_cast<int>(v)); }

// A user control whose constituents are a vertical scroll bar and a list.
class WheelProbe : public UserControl {
 public:
  // Set by Design; the wheel test connects to its Change and later hides it to check that a hidden
  // bar takes no wheel.
  std::shared_ptr<ScrollBar> bar;
  // Stays null until the test points it at its own log, so Resize and Paint record nothing before
  // then. These entries bypass note, so the live flag does not guard them.
  Log *log = nullptr;

  // Returns one function-local static TypeInfo, so every WheelProbe reports the same type, named
  // as the factory below registers it.
  const automation::TypeInfo &typeInfo() const override {
    static automation::TypeInfo info("WheelProbe", "Test.WheelProbe");
    return info;
  }

 protected:
  // The bar sits at x 60..76 over the full 60 pixel height of the probe, with values 0..20.
  void Design() override {
    bar = Add<ScrollBar>("Bar");
    bar->SetPixelRect(RECT{60, 0, 76, 60});
    bar->SetMax(20);
  }
  void Resize() override {
    if (log) log->push_back("Resize");
  }
  void Paint() override {
    if (log) log->push_back("Paint");
  }
};

// Registered during static initialization so that PlaceUserControl can build a fresh WheelProbe
// from the name "Test.WheelProbe" alone.
automation::AutoRegister g_wheelProbe{"Test.WheelProbe", "", [] { return std::make_shared<WheelProbe>(); }};

class InputSequenceTest : public FormsTest {
 public:
  // Holds every noted event and capture change in order. Check clears it after each case's setup,
  // so events raised while a control is built are not compared.
  Log log;
  // The window that run's steps are sent to and whose capture run tracks; each case's setup sets
  // it.
  HWND target = 0;
  // The "Elsewhere" text box made in SetUp; the F and C steps give it the focus or the capture.
  HWND other = 0;
  // Left empty by most cases, and then q logs a bare "now".
  std::function<std::string()> state;  // what 'q' notes

  using State = std::function<std::string()>;
  // Until the test body ends (its objects may be gone when the host unloads).
  bool live = true;
  // Adds the state in brackets only when a state function is given, e.g. "click [3]". Once
  // TearDown has started nothing is added and state functions are not called.
  void note(const std::string &what, const State &state = {}) {
    if (live) log.push_back(state ? what + " [" + state() + "]" : what);
  }
  // live is cleared before the base teardown, because handlers that fire while the host unloads
  // would otherwise read controls that are already gone.
  void TearDown() override {
    live = false;
    FormsTest::TearDown();
  }

  // The state function is copied into every handler, so one recording keeps reporting the same
  // state even if the caller's variable changes later.
  void record(MouseSource &m, State state = {}) {
    auto mouse = [this, state](const char *name) {
      // Logs the button mask, the shift mask and the position, e.g. "down 1 0 8,90"; "move 3 0"
      // means both buttons are held.
      return [this, state, name](int16_t &b, int16_t &s, float &x, float &y) {
        note(std::string(name) + " " + std::to_string(b) + " " + std::to_string(s) + " " + Num(x) + "," + Num(y),
             state);
      };
    };
    m.MouseDown.connectForSourceLife(mouse("down"));
    m.MouseMove.connectForSourceLife(mouse("move"));
    m.MouseUp.connectForSourceLife(mouse("up"));
    m.Click.connectForSourceLife([this, state] { note("click", state); });
    m.DblClick.connectForSourceLife([this, state] { note("dblclick", state); });
  }
  // Key events log only the key code; the shift argument is ignored, so Ctrl shows up as its own
  // keydown 17.
  void recordControl(Control &c, State state = {}) {
    record(c, state);
    c.KeyDown.connectForSourceLife([this, state](int16_t &k, int16_t &) { note("keydown " + std::to_string(k), state); });
    c.KeyUp.connectForSourceLife([this, state](int16_t &k, int16_t &) { note("keyup " + std::to_string(k), state); });
    c.KeyPress.connectForSourceLife([this, state](int16_t &a) { note("keypress " + std::to_string(a), state); });
    c.GotFocus.connectForSourceLife([this, state] { note("gotfocus", state); });
    c.LostFocus.connectForSourceLife([this, state] { note("lostfocus", state); });
  }

  // Steps separated by '|': p/P/r/R x y (left/right press and release), m x y
  // (move), d x y (double click), w delta x y (wheel), k vk (key down and
  // up), K vk (the same with Ctrl held), c ch (character), t ms (time
  // passes), f (the control takes the focus), F (another window takes it),
  // C (another window takes the mouse capture), L (the capture is let go),
  // q (the state now), s w h
  // (the window is sized), u (it is painted).
  Log run(const std::string &steps) {
    std::stringstream all(steps);
    std::string step;
    // Starts from the real capture, so a capture already held when the run begins is not reported
    // as a new one.
    bool captured = win::GetCapture() == target;
    while (std::getline(all, step, '|')) {
      std::stringstream in(step);
      char op = 0;
      int a = 0, b = 0, c = 0;
      in >> op;
      // Only these ops read numbers here; 'c' reads its character in its own case, and f, F, C, L,
      // q and u read nothing.
      if (op == 'p' || op == 'P' || op == 'r' || op == 'R' || op == 'm' || op == 'd' || op == 's')
        in >> a >> b;
      else if (op == 'w')
        in >> a >> b >> c;
      else if (op == 'k' || op == 'K' || op == 't')
        in >> a;
      // Only P and R use the right button. Every other step, d included, presses the left one.
      const auto button = (op == 'P' || op == 'R') ? win::MouseButton::Right : win::MouseButton::Left;
      switch (op) {
        case 'p':
        case 'P': press(target, a, b, button); break;
        case 'r':
        case 'R': release(target, a, b, button); break;
        case 'm': move(target, a, b); break;
        // Two press and release pairs with no time between them, so the second press falls inside
        // the double-click time and each control reports it in its own way.
        case 'd':
          press(target, a, b);
          release(target, a, b);
          press(target, a, b);
          release(target, a, b);
          break;
        case 'w':
          // The client point (b, c) is turned into a screen point first. In the expected logs a
          // delta of -120 moves a scroll bar forward by three, e.g. from 0 to 3.
          win::InjectMouseWheel(a, screenOf(target, b, c));
          win::DoEvents();
          break;
        case 'k':
        case 'K':
          // Ctrl goes down before the key and up after it, so the control sees Ctrl held during
          // both its keydown and its keyup.
          if (op == 'K') win::InjectKey(win::VK_CONTROL, true);
          win::InjectKey(a, true);
          win::InjectKey(a, false);
          if (op == 'K') win::InjectKey(win::VK_CONTROL, false);
          win::DoEvents();
          break;
        case 'C':
          win::SetCapture(other);
          win::DoEvents();
          break;
        case 'L':
          win::ReleaseCapture();
          win::DoEvents();
          break;
        // Adds a line without sending any input, to show the state after the steps before it.
        case 'q': note("now", state); break;
        case 'c': {
          char ch = 0;
          in >> ch;
          // Takes the first non-blank character after the op, so "c a" injects 97.
          win::InjectChar(static_cast<char32_t>(ch));
          win::DoEvents();
          break;
        }
        case 't':
          // Moves the simulated clock, so timers such as a held scroll arrow's repeat fire during
          // the following DoEvents.
          win::AdvanceTime(std::chrono::milliseconds(a));
          win::DoEvents();
          break;
        case 'f':
          win::SetFocus(target);
          win::DoEvents();
          break;
        case 'F':
          win::SetFocus(other);
          win::DoEvents();
          break;
        case 's':
          // Only the size changes; the position and the z order stay as they were.
          win::SetWindowPos(target, 0, 0, 0, a, b, win::SWP_NOMOVE | win::SWP_NOZORDER);
          win::DoEvents();
          break;
        case 'u':
          // Invalidates the whole client area with erasing, then paints it at once instead of
          // waiting for the queue.
          win::InvalidateRect(target, nullptr, TRUE);
          win::UpdateWindow(target);
          break;
        // The loop goes on after an unknown step, so the remaining steps still run and their
        // events are still compared.
        default: ADD_FAILURE() << "unknown step " << step;
      }
      // Checked after every step, so "capture" and "capture ends" appear between the events of the
      // step that caused them.
      if (const bool now = win::GetCapture() == target; now != captured) {
        log.push_back(now ? "capture" : "capture ends");
        captured = now;
      }
    }
    // A further second passes after the last step. The next case's first press then cannot pair
    // with this case's last release into a double click.
    win::AdvanceTime(std::chrono::milliseconds(1000));
    win::DoEvents();
    return log;
  }

  // With no window focused, the first press of every case raises gotfocus. The other text box sits
  // at 200,170, outside every control under test.
  void SetUp() override {
    FormsTest::SetUp();
    win::SetFocus(0);
    auto elsewhere = host->Add<TextBox>("Elsewhere");
    elsewhere->SetPixelRect(RECT{200, 170, 290, 190});
    other = elsewhere->hWnd();
  }
};

// Name is shown through SCOPED_TRACE when an expectation fails, steps is the script for run, and
// expected is the whole log that run must return.
struct Case {
  const char *name;
  std::string steps;
  Log expected;
};

// make rebuilds and reconnects the control for every case, so each case starts from fresh values.
// The log is cleared only after make has run.
void Check(InputSequenceTest &t, const std::vector<Case> &cases, const std::function<void(InputSequenceTest &)> &make) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    make(t);
    t.log.clear();
    EXPECT_EQ(t.run(c.steps), c.expected);
  }
}

TEST_F(InputSequenceTest, ScrollBar) {
  std::shared_ptr<ScrollBar> bar;
  // 16 x 100: arrows 0..15 and 84..99, thumb 16 pixels from 16 + value * 68
  // / 10.
  const std::vector<Case> cases{
      {"arrow held repeats",
       "p 8 90|t 400|t 50|m 30 90|t 50|m 8 90|r 8 90",
       {"change [1]", "gotfocus [1]", "down 1 0 8,90 [1]", "capture", "change [2]", "change [3]", "change [4]",
        "move 1 0 30,90 [4]", "move 1 0 8,90 [4]", "up 1 0 8,90 [4]", "capture ends"}},
      {"track pages until the thumb reaches the pointer",
       "p 8 70|t 400|t 50|t 50|t 50|r 8 70",
       {"change [2]", "gotfocus [2]", "down 1 0 8,70 [2]", "capture", "change [4]", "change [6]", "change [8]",
        "up 1 0 8,70 [8]", "capture ends"}},
      {"thumb drag scrolls then changes",
       "p 8 20|m 8 40|m 8 60|r 8 60",
       {"gotfocus [0]", "down 1 0 8,20 [0]", "capture", "scroll [3]", "move 1 0 8,40 [3]", "scroll [7]",
        "move 1 0 8,60 [7]", "change [7]", "up 1 0 8,60 [7]", "capture ends"}},
      {"a double click is a second press",
       "d 8 5",
       {"gotfocus [0]", "down 1 0 8,5 [0]", "up 1 0 8,5 [0]", "down 1 0 8,5 [0]", "up 1 0 8,5 [0]"}},
      {"wheel steps three small changes", "w -120 8 50|w 240 8 50", {"change [3]", "change [0]"}},
      {"right button raises the mouse events only",
       "P 8 90|R 8 90",
       {"gotfocus [0]", "down 2 0 8,90 [0]", "capture", "up 2 0 8,90 [0]", "capture ends"}},
      {"keys and focus",
       "f|k 40|c a|F",
       {"gotfocus [0]", "keydown 40 [0]", "keyup 40 [0]", "keypress 97 [0]", "lostfocus [0]"}},
      {"the capture taken mid-drag ends the drag with Change",
       "p 8 20|m 8 40|C|r 8 40|L|m 8 60|q",
       {"gotfocus [0]", "down 1 0 8,20 [0]", "capture", "scroll [3]", "move 1 0 8,40 [3]", "change [3]",
        "capture ends", "move 0 0 8,60 [3]", "now [3]"}},
  };
  // The old bar is removed and a new one is made, so every case starts at value 0. The lambdas
  // capture bar by reference and so always read the current one.
  Check(*this, cases, [&](InputSequenceTest& t) {
    if (bar) host->Remove(*bar);
    bar = host->Add<ScrollBar>("Bar");
    bar->SetPixelRect(RECT{10, 10, 26, 110});
    bar->SetMax(10);
    bar->SetLargeChange(2);
    t.target = bar->hWnd();
    // Every mouse, key and focus entry carries the bar's value at the moment it is noted, e.g.
    // "down 1 0 8,90 [1]" after the arrow has already stepped.
    t.recordControl(*bar, [&] { return std::to_string(bar->Value()); });
    auto value = [&bar] { return std::to_string(bar->Value()); };
    t.state = value;
    // Change and Scroll are logged apart from the mouse events, which shows a drag raising Scroll
    // on each move and a single Change at the release.
    bar->Change.connectForSourceLife([&t, value] { t.note("change", value); });
    bar->Scroll.connectForSourceLife([&t, value] { t.note("scroll", value); });
  });
}

// The state reads "text start+length", e.g. "one two three 4+3" once a double click on "two" has
// selected it.
TEST_F(InputSequenceTest, TextBox) {
  std::shared_ptr<TextBox> box;
  const std::vector<Case> cases{
      {"typing and editing keys",
       "f|c a|c b|k 37|c c|k 8|k 46",
       {"gotfocus [one two three 0+0]", "keypress 97 [one two three 0+0]", "change [aone two three 0+0]",
        "keypress 98 [aone two three 1+0]", "change [abone two three 1+0]", "keydown 37 [abone two three 2+0]",
        "keyup 37 [abone two three 1+0]", "keypress 99 [abone two three 1+0]", "change [acbone two three 1+0]",
        "keydown 8 [acbone two three 2+0]", "change [abone two three 1+0]", "keyup 8 [abone two three 1+0]",
        "keydown 46 [abone two three 1+0]", "change [aone two three 1+0]", "keyup 46 [aone two three 1+0]"}},
      {"press places the caret, drag selects, double click takes a word",
       "p 3 5|m 40 5|r 40 5|t 1000|d 20 5",
       {"gotfocus [one two three 0+0]", "down 1 0 3,5 [one two three 0+0]", "capture",
        "move 1 0 40,5 [one two three 0+8]", "up 1 0 40,5 [one two three 0+8]", "click [one two three 0+8]",
        "capture ends", "down 1 0 20,5 [one two three 4+0]", "up 1 0 20,5 [one two three 4+0]",
        "click [one two three 4+0]", "dblclick [one two three 4+3]", "up 1 0 20,5 [one two three 4+3]"}},
      {"right button and wheel on one line",
       "P 20 5|R 20 5|w -120 20 5|F",
       {"gotfocus [one two three 0+0]", "down 2 0 20,5 [one two three 0+0]", "capture",
        "up 2 0 20,5 [one two three 0+0]", "capture ends", "lostfocus [one two three 0+0]"}},
      {"Ctrl with the arrows moves by words",
       "f|K 39|K 39|K 37",
       {"gotfocus [one two three 0+0]", "keydown 17 [one two three 0+0]", "keydown 39 [one two three 0+0]",
        "keyup 39 [one two three 4+0]", "keyup 17 [one two three 4+0]", "keydown 17 [one two three 4+0]",
        "keydown 39 [one two three 4+0]", "keyup 39 [one two three 8+0]", "keyup 17 [one two three 8+0]",
        "keydown 17 [one two three 8+0]", "keydown 37 [one two three 8+0]", "keyup 37 [one two three 4+0]",
        "keyup 17 [one two three 4+0]"}},
  };
  Check(*this, cases, [&](InputSequenceTest& t) {
    if (box) host->Remove(*box);
    box = host->Add<TextBox>("Text");
    box->SetPixelRect(RECT{10, 10, 110, 30});
    box->SetText("one two three");
    // The caret is put at the very start, so typed characters go in front of "one".
    box->SetSelStart(0);
    t.target = box->hWnd();
    auto state = [&] {
      return box->Text() + " " + std::to_string(box->SelStart()) + "+" + std::to_string(box->SelLength());
    };
    t.recordControl(*box, state);
    box->Change.connectForSourceLife([&t, state] { t.note("change", state); });
  });
}

TEST_F(InputSequenceTest, MultiLineTextBoxScrollsWithTheWheel) {
  auto box = host->Add<TextBox>("Text");
  box->SetMultiLine(true);
  box->SetPixelRect(RECT{10, 10, 110, 40});
  box->SetText("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8");
  target = box->hWnd();
  recordControl(*box, [&] { return std::to_string(box->SelStart()); });
  EXPECT_EQ(run("w -120 5 5|p 2 5|r 2 5|t 1000|w 120 5 5|p 2 5|r 2 5"),
            (Log{"gotfocus [9]", "down 1 0 2,5 [9]", "capture", "up 1 0 2,5 [9]", "click [9]", "capture ends",
                 "down 1 0 2,5 [0]", "capture", "up 1 0 2,5 [0]", "click [0]", "capture ends"}));
}

TEST_F(InputSequenceTest, Lists) {
  std::shared_ptr<ListControl> list;
  // Shared by ListBox and ComboBox: both get eight one-letter items, and the state reads
  // "ListIndex extra", with extra adding TopIndex or Text.
  auto fill = [&](InputSequenceTest &t, std::shared_ptr<ListControl> made, std::function<std::string()> extra) {
    if (list) host->Remove(*list);
    list = made;
    list->SetPixelRect(RECT{10, 10, 110, 50});
    for (const char *item : {"a", "b", "c", "d", "e", "f", "g", "h"}) list->AddItem(item);
    t.target = list->hWnd();
    // Captures list by reference, so the state always reads whichever list was made last.
    auto state = [&list, extra] { return std::to_string(list->ListIndex()) + (extra ? " " + extra() : ""); };
    t.recordControl(*list, state);
  };
  const std::vector<Case> listCases{
      {"press picks a row, keys walk",
       "p 5 15|r 5 15|k 40|k 40|k 38|c x",
       {"click [1 0]", "gotfocus [1 0]", "down 1 0 5,15 [1 0]", "capture", "up 1 0 5,15 [1 0]", "capture ends",
        "click [2 0]", "keydown 40 [2 0]", "keyup 40 [2 0]", "click [3 1]", "keydown 40 [3 1]", "keyup 40 [3 1]",
        "click [2 1]", "keydown 38 [2 1]", "keyup 38 [2 1]", "keypress 120 [2 1]"}},
      {"wheel scrolls, a press below the items does nothing",
       "w -120 5 5|p 5 35|r 5 35|w 240 5 5",
       {"click [6 4]", "gotfocus [6 4]", "down 1 0 5,35 [6 4]", "capture", "up 1 0 5,35 [6 4]", "capture ends"}},
      {"right button and double click",
       "P 5 5|R 5 5|d 5 25",
       {"gotfocus [-1 0]", "down 2 0 5,5 [-1 0]", "capture", "up 2 0 5,5 [-1 0]", "capture ends", "click [2 0]",
        "down 1 0 5,25 [2 0]", "up 1 0 5,25 [2 0]", "dblclick [2 0]", "up 1 0 5,25 [2 0]"}},
      {"End, Home and typed first letters pick rows",
       "f|k 35|k 36|c e|t 1500|c b",
       {"gotfocus [-1 0]", "click [7 5]", "keydown 35 [7 5]", "keyup 35 [7 5]", "click [0 0]", "keydown 36 [0 0]",
        "keyup 36 [0 0]", "click [4 2]", "keypress 101 [4 2]", "click [1 1]", "keypress 98 [1 1]"}},
  };
  Check(*this, listCases, [&](InputSequenceTest& t) {
    auto box = host->Add<ListBox>("List");
    // For a list box the extra part is TopIndex, e.g. "[6 4]" after one notch of the wheel.
    fill(t, box, [b = box.get()] { return std::to_string(b->TopIndex()); });
  });
  const std::vector<Case> comboCases{
      {"keys pick the entries",
       "f|k 40|k 40|k 38|c x|F",
       {"gotfocus [-1 ]", "click [0 a]", "keydown 40 [0 a]", "keyup 40 [0 a]", "click [1 b]", "keydown 40 [1 b]",
        "keyup 40 [1 b]", "click [0 a]", "keydown 38 [0 a]", "keyup 38 [0 a]", "keypress 120 [0 a]",
        "lostfocus [0 a]"}},
      {"wheel picks the entries and stops at the ends",
       "w -120 5 5|w -240 5 5|w 1200 5 5",
       {"click [0 a]", "click [2 c]", "click [0 a]"}},
      {"End and Home pick the last and the first entry",
       "f|k 35|k 36",
       {"gotfocus [-1 ]", "click [7 h]", "keydown 35 [7 h]", "keyup 35 [7 h]", "click [0 a]", "keydown 36 [0 a]",
        "keyup 36 [0 a]"}},
      {"press on the text part",
       "p 5 5|r 5 5|P 5 5|R 5 5",
       {"gotfocus [-1 ]", "down 1 0 5,5 [-1 ]", "capture", "up 1 0 5,5 [-1 ]", "capture ends", "down 2 0 5,5 [-1 ]",
        "capture", "up 2 0 5,5 [-1 ]", "capture ends"}},
  };
  // For a combo box the extra part is the text, so "[-1 ]" means no entry is picked and the text
  // is empty.
  Check(*this, comboCases, [&](InputSequenceTest& t) {
    auto box = host->Add<ComboBox>("Combo");
    auto text = [b = box.get()] { return b->Text(); };
    fill(t, box, text);
    box->Change.connectForSourceLife([&t, text] { t.note("change", text); });
  });
}

TEST_F(InputSequenceTest, Buttons) {
  std::shared_ptr<Control> made;
  // The previous control is removed first, so only one button is on the host at a time.
  auto place = [&](InputSequenceTest &t, std::shared_ptr<Control> c, std::function<std::string()> state) {
    if (made) host->Remove(*made);
    made = c;
    made->SetPixelRect(RECT{10, 10, 90, 40});
    t.target = made->hWnd();
    t.recordControl(*made, state);
  };
  const std::vector<Case> commandCases{
      {"press, leave, come back, release",
       "p 5 5|m 100 5|m 6 6|r 6 6",
       {"gotfocus", "down 1 0 5,5", "capture", "move 1 0 100,5", "move 1 0 6,6", "up 1 0 6,6", "click",
        "capture ends"}},
      {"release outside gives no click",
       "p 5 5|m 100 5|r 100 5",
       {"gotfocus", "down 1 0 5,5", "capture", "move 1 0 100,5", "up 1 0 100,5", "capture ends"}},
      {"double click clicks twice",
       "d 5 5",
       {"gotfocus", "down 1 0 5,5", "up 1 0 5,5", "click", "down 1 0 5,5", "up 1 0 5,5", "click"}},
      {"space and return click, other keys do not",
       "f|k 32|k 13|k 65|c a",
       {"gotfocus", "keydown 32", "click", "keyup 32", "keydown 13", "click", "keyup 13", "keydown 65", "keyup 65",
        "keypress 97"}},
  };
  // No state is passed, so the entries have no brackets.
  Check(*this, commandCases, [&](InputSequenceTest& t) {
    auto b = host->Add<CommandButton>("Command");
    place(t, b, {});
  });
  // The look: the top left pixel of the raised edge, or another one.
  const std::vector<Case> commandLooks{
      {"the capture taken while pressed: up again, no click",
       "p 5 5|C|r 5 5|L|q",
       {"gotfocus [down]", "down 1 0 5,5 [down]", "capture", "capture ends", "now [up]"}},
  };
  Check(*this, commandLooks, [&](InputSequenceTest& t) {
    if (made) host->Remove(*made);
    made = host->Add<CommandButton>("Command");
    made->SetPixelRect(RECT{10, 10, 90, 40});
    t.target = made->hWnd();
    // The top left pixel is sampled before any input as the raised look. The state then reports
    // "up" while that pixel still matches and "down" once it differs.
    const COLORREF raised = Shown(t.target, 0, 0);
    t.state = [h = t.target, raised] { return std::string(Shown(h, 0, 0) == raised ? "up" : "down"); };
    t.recordControl(*made, t.state);
  });
  const std::vector<Case> checkCases{
      {"click and space toggle",
       "p 5 5|r 5 5|f|k 32|k 13",
       {"gotfocus [0]", "down 1 0 5,5 [0]", "capture", "up 1 0 5,5 [0]", "click [1]", "capture ends", "click [0]",
        "keydown 32 [0]", "keyup 32 [0]", "keydown 13 [0]", "keyup 13 [0]"}},
      {"double click",
       "d 5 5|P 5 5|R 5 5",
       {"gotfocus [0]", "down 1 0 5,5 [0]", "up 1 0 5,5 [0]", "click [1]", "dblclick [1]", "up 1 0 5,5 [1]",
        "down 2 0 5,5 [1]", "capture", "up 2 0 5,5 [1]", "capture ends"}},
  };
  // The state is the check box's Value, 0 or 1.
  Check(*this, checkCases, [&](InputSequenceTest& t) {
    auto b = host->Add<CheckBox>("Check");
    place(t, b, [c = b.get()] { return std::to_string(c->Value()); });
  });
  // Kept outside the cases so that each case can remove the second option button made by the case
  // before it.
  std::shared_ptr<OptionButton> second;
  const std::vector<Case> optionCases{
      {"click selects, arrows move to the neighbour",
       "p 5 5|r 5 5|k 40|k 38|k 32",
       {"gotfocus [00]", "down 1 0 5,5 [00]", "capture", "up 1 0 5,5 [00]", "click [10]", "capture ends",
        "lostfocus [10]", "second gotfocus", "second click", "keydown 40 [01]", "gotfocus [01]", "click [10]",
        "keyup 38 [10]", "keydown 32 [10]", "keyup 32 [10]"}},
      {"double click",
       "d 5 5",
       {"gotfocus [00]", "down 1 0 5,5 [00]", "up 1 0 5,5 [00]", "click [10]", "dblclick [10]", "up 1 0 5,5 [10]"}},
  };
  Check(*this, optionCases, [&](InputSequenceTest& t) {
    if (made) host->Remove(*made);
    // Reset after its removal, so that place does not remove the same control again.
    made.reset();
    if (second) host->Remove(*second);
    auto b = host->Add<OptionButton>("Option");
    second = host->Add<OptionButton>("Option2");
    second->SetPixelRect(RECT{10, 50, 90, 70});
    // The second button's events are logged without any state, to show where the focus and the
    // choice went.
    second->GotFocus.connectForSourceLife([&t] { t.note("second gotfocus"); });
    second->Click.connectForSourceLife([&t] { t.note("second click"); });
    // The state is two digits, the first button's Value and then the second's, e.g. "10" once the
    // first is chosen.
    place(t, b, [c = b.get(), s = second.get()] { return std::to_string(c->Value()) + std::to_string(s->Value()); });
  });
}

// The expected log shows coordinates at 15 units a pixel (5,5 arrives as 75,75), and "move 3 0"
// with both buttons held.
TEST_F(InputSequenceTest, PictureBox) {
  auto box = host->Add<PictureBox>("Picture");
  box->SetPixelRect(RECT{10, 10, 110, 60});
  target = box->hWnd();
  recordControl(*box);
  box->Paint.connectForSourceLife([&] { note("paint"); });
  box->Resize.connectForSourceLife([&] { note("resize"); });
  EXPECT_EQ(run("p 5 5|P 6 6|m 50 50|R 50 50|m 120 70|r 120 70|d 4 4|f|k 65|c "
                "a|u|s 50 20|u|F"),
            (Log{"gotfocus",
                 "down 1 0 75,75",
                 "paint",
                 "capture",
                 "down 2 0 90,90",
                 "move 3 0 750,750",
                 "up 2 0 750,750",
                 "move 1 0 1800,1050",
                 "up 1 0 1800,1050",
                 "capture ends",
                 "down 1 0 60,60",
                 "up 1 0 60,60",
                 "click",
                 "dblclick",
                 "up 1 0 60,60",
                 "keydown 65",
                 "keyup 65",
                 "keypress 97",
                 "paint",
                 "resize",
                 "paint",
                 "paint",
                 "lostfocus"}));
}

TEST_F(InputSequenceTest, Form) {
  target = host->hWnd();
  record(*host);
  // With KeyPreview on, the form sees the keys while the other text box has the focus. The log
  // holds no keypress for Tab (key 9).
  host->SetKeyPreview(true);
  host->KeyDown.connectForSourceLife([&](int16_t &k, int16_t &) { note("form keydown " + std::to_string(k)); });
  host->KeyPress.connectForSourceLife([&](int16_t &a) { note("form keypress " + std::to_string(a)); });
  host->Paint.connectForSourceLife([&] { note("paint"); });
  host->Resize.connectForSourceLife([&] { note("resize"); });
  EXPECT_EQ(run("p 5 5|P 6 6|m 50 50|R 50 50|m 320 70|r 320 70|d 4 4|F|k 65|c "
                "a|k 9|u|s 250 180|u"),
            (Log{"down 1 0 5,5",   "paint",        "capture",         "down 2 0 6,6",
                 "move 3 0 50,50", "up 2 0 50,50", "move 1 0 320,70", "up 1 0 320,70",
                 "capture ends",   "down 1 0 4,4", "up 1 0 4,4",      "click",
                 "dblclick",       "up 1 0 4,4",   "form keydown 65", "form keypress 97",
                 "form keydown 9", "paint",        "resize",          "paint",
                 "paint"}));
}

// The probe's mouse coordinates also come at 15 units a pixel. One notch of -120 over the probe
// moves its bar from 0 to 3.
TEST_F(InputSequenceTest, UserControlPassesTheWheelToItsScrollBar) {
  auto ext = PlaceUserControl(*host, "Test.WheelProbe", "Probe", 10, 10, 80, 60);
  ASSERT_NE(ext, nullptr);
  auto &probe = static_cast<WheelProbe &>(*ext->Object());
  // Resize and Paint then write straight into the test's log, as "Resize" and "Paint".
  probe.log = &log;
  target = probe.hWnd();
  record(probe);
  probe.bar->Change.connectForSourceLife([&] { note("bar change", [&] { return std::to_string(probe.bar->Value()); }); });
  EXPECT_EQ(run("w -120 5 5|p 5 5|m 30 30|r 30 30|d 4 4|u|s 70 50|u"),
            (Log{"bar change [3]", "Paint", "down 1 0 75,75", "capture", "move 1 0 450,450", "up 1 0 450,450", "click",
                 "capture ends", "dblclick", "up 1 0 60,60", "down 1 0 60,60", "up 1 0 60,60", "click", "Paint",
                 "Resize", "Paint", "Paint"}));
  // With the bar hidden, the same notch raises nothing at all, not even a bar change.
  probe.bar->SetVisible(false);
  log.clear();
  EXPECT_EQ(run("w -120 5 5"), (Log{})) << "a hidden bar takes no wheel";
}

}  // namespace
}  // namespace formstest
