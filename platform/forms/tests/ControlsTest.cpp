/*
 * Drives the forms controls with simulated mouse, keyboard and clipboard input and a virtual
 * clock, using the FormsTest fixture. Each test builds controls on the fixture's host form and
 * connects handlers that record into a log or a counter. It then injects input with helpers such
 * as click, press, release and move, and compares the events and the final state with expected
 * values. The tests cover windowless hit-testing, capture, label autosizing, option groups, lists,
 * scroll bars, text boxes, aligned boxes, timers, deferred unload, drag and drop, tooltips,
 * pointers, resources and file lists.
 */
#include <filesystem>
#include <fstream>

#include "FormsFixture.h"

namespace formstest {
namespace {

using Log = std::vector<std::string>;

TEST_F(FormsTest, WindowlessControlsGetTheMouseUnlessDisabled) {
  auto label = host->Add<Label>("Label1");
  label->SetPixelRect(RECT{20, 20, 80, 40});
  Log log;
  // The label is windowless and placed at 20,20, so the click at 25,27 on the form reaches it as
  // 5,7, and the form's own MouseDown does not fire for that click.
  label->MouseDown.connectForSourceLife([&](int16_t& b, int16_t&, float& x, float& y) {
    log.push_back("label down " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  });
  label->Click.connectForSourceLife([&] { log.push_back("label click"); });
  host->MouseDown.connectForSourceLife([&](int16_t&, int16_t&, float& x, float&) { log.push_back("form down " + std::to_string(int(x))); });
  click(host->hWnd(), 25, 27);

  auto image = host->Add<Image>("Image1");
  image->SetStretch(true);
  image->SetPixelRect(RECT{100, 20, 140, 60});
  image->SetEnabled(false);
  // The disabled image lies under 110,30 but does not take the press, so only the form logs it, at
  // x 110 in its own coordinates.
  click(host->hWnd(), 110, 30);
  EXPECT_EQ(log, (Log{"label down 5,7", "label click", "form down 110"}));
}

// A pop-up that takes the capture during a press also takes its release:
// the next click on the control must still give the mouse back.
TEST_F(FormsTest, APressWhoseReleaseWentElsewhereDoesNotKeepTheCapture) {
  auto box = host->Add<PictureBox>("Box");
  box->SetPixelRect(RECT{10, 10, 110, 110});
  auto other = host->Add<PictureBox>("Other");
  other->SetPixelRect(RECT{150, 10, 250, 110});
  // Kept as a connection so the second half can disconnect it; while connected, a right press
  // moves the capture to Other.
  auto popUp = box->MouseDown.connect([&](int16_t& b, int16_t&, float&, float&) {
    if (b == vbRightButton) win::SetCapture(other->hWnd());  // as a pop-up menu does
  });
  press(box->hWnd(), 20, 20, win::MouseButton::Right);
  // The right release goes to Other, so Box never sees the end of its own press.
  release(other->hWnd(), 20, 20, win::MouseButton::Right);
  win::ReleaseCapture();
  click(box->hWnd(), 30, 30);
  EXPECT_EQ(win::GetCapture(), HWND{}) << "the left click released what it captured";

  // Two buttons held: releasing one keeps the capture for the other.
  popUp.disconnect();
  press(box->hWnd(), 20, 20);
  press(box->hWnd(), 20, 20, win::MouseButton::Right);
  release(box->hWnd(), 20, 20, win::MouseButton::Right);
  EXPECT_EQ(win::GetCapture(), box->hWnd());
  release(box->hWnd(), 20, 20);
  EXPECT_EQ(win::GetCapture(), HWND{});
}

TEST_F(FormsTest, LabelSizesItselfToItsText) {
  auto label = host->Add<Label>("Label1");
  label->SetPixelRect(RECT{0, 0, 30, 5});
  label->SetAutoSize(true);
  label->SetCaption("Hello");
  EXPECT_EQ(label->PixelRect(), (RECT{0, 0, 25, 11})) << "five 5-pixel characters, one 11-pixel line";
  label->SetWordWrap(true);
  label->SetCaption("aaa bbb ccc");
  EXPECT_EQ(label->PixelRect().width(), 25) << "the width stays";
  // 'aaa bbb' needs 35 pixels, more than 25, so each 15-pixel word gets its own 11-pixel line.
  EXPECT_EQ(label->PixelRect().height(), 33) << "three wrapped lines";
  label->SetWidth(40);
  // At 40 pixels 'aaa bbb' fits in 35, which leaves 'ccc' on a second line: 2 × 11 = 22.
  EXPECT_EQ(label->PixelRect().height(), 22) << "wrapped again at the new width";
  label->Move(0, 0, 60);
  // At 60 pixels all eleven characters take 55, so they fit on one line, and the width set by Move
  // is kept.
  EXPECT_EQ(label->PixelRect(), (RECT{0, 0, 60, 11}));
  label->SetUseMnemonic(false);
  label->SetWordWrap(false);
  label->SetCaption("&OK");
  EXPECT_EQ(label->PixelRect().width(), 15) << "no access key: the ampersand is shown";
}

// A count going up keeps the label's box: the new text must still show.
TEST_F(FormsTest, ALabelWhoseTextKeepsItsBoxShowsTheNewText) {
  // Reads the label's pixels from the form's window row by row, so two labels at different places
  // compare by content alone.
  auto pixels = [&](Label& l) {
    std::vector<COLORREF> out;
    const RECT r = l.PixelRect();
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(Shown(host->hWnd(), x, y));
    return out;
  };
  auto counter = host->Add<Label>("Counter");
  auto fresh = host->Add<Label>("Fresh");
  counter->SetPixelRect(RECT{0, 0, 60, 5});
  fresh->SetPixelRect(RECT{0, 40, 60, 45});
  counter->SetAutoSize(true);
  fresh->SetAutoSize(true);
  // The test font draws every character as the same box: the gap moves.
  counter->SetCaption("Row 18");
  const RECT box = counter->PixelRect();
  const auto before = pixels(*counter);
  // Both captions have six characters, so autosize keeps the box and only the place of the gap
  // changes; the check needs the label repainted even though its size stays the same.
  counter->SetCaption("Ro w18");
  // Fresh gets the text without an earlier caption, which gives the pixels the counter must match.
  fresh->SetCaption("Ro w18");
  ASSERT_EQ(counter->PixelRect(), box) << "the same box";
  const auto after = pixels(*counter);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, pixels(*fresh)) << "as a label given that text at once";
}

TEST_F(FormsTest, OptionButtonsFormOneGroupPerContainer) {
  auto a = host->Add<OptionButton>("Option1");
  // The duplicate name is accepted, and both buttons still form one group with the host as their
  // container.
  auto b = host->Add<OptionButton>("Option1");
  auto frame = host->Add<Frame>("Frame1");
  frame->SetPixelRect(RECT{0, 100, 200, 180});
  auto c = frame->Add<OptionButton>("Option2");
  a->SetPixelRect(RECT{0, 0, 80, 20});
  int clicks = 0;
  b->Click.connectForSourceLife([&] { ++clicks; });
  a->SetValue(true);
  c->SetValue(true);
  // b is moved only after the values are set, so the click at 5,5 lands inside its new place at
  // 0,30.
  b->SetPixelRect(RECT{0, 30, 80, 50});
  click(b->hWnd(), 5, 5);
  EXPECT_FALSE(a->Value());
  EXPECT_TRUE(b->Value());
  EXPECT_TRUE(c->Value()) << "another container is another group";
  EXPECT_EQ(clicks, 1);
  click(b->hWnd(), 5, 5);
  EXPECT_EQ(clicks, 1) << "selecting the selected one changes nothing";

  auto check = host->Add<CheckBox>("Check1");
  check->SetPixelRect(RECT{100, 0, 180, 20});
  int checks = 0;
  check->Click.connectForSourceLife([&] { ++checks; });
  click(check->hWnd(), 5, 5);
  EXPECT_EQ(check->Value(), 1);
  check->SetValue(0);
  EXPECT_EQ(checks, 2) << "code that changes Value clicks too";
}

TEST_F(FormsTest, ComboAndListSelectionsRaiseClick) {
  auto combo = host->Add<ComboBox>("Combo1");
  combo->SetStyle(vbComboDropdownList);
  combo->SetPixelRect(RECT{0, 0, 100, 20});
  combo->SetSorted(true);
  // Once sorted, the list reads Alpha, beta, gamma, so index 2 below is 'gamma'.
  for (const char* s : {"beta", "Alpha", "gamma"}) combo->AddItem(s);
  EXPECT_EQ(combo->List(0), "Alpha");
  int clicks = 0;
  combo->Click.connectForSourceLife([&] { ++clicks; });
  combo->SetListIndex(2);
  EXPECT_EQ(combo->Text(), "gamma");
  EXPECT_EQ(clicks, 1);
  // A dropdown-list combo accepts only text from its list, so setting 'delta' throws.
  EXPECT_THROW(combo->SetText("delta"), automation::Error);

  win::ScriptedResponder responder;
  responder.install();
  // The responder answers the drop-down by picking 'beta', which is index 1 in the sorted list.
  responder.expectMenuText("beta");
  press(combo->hWnd(), 10, 10);
  release(combo->hWnd(), 10, 10);
  EXPECT_EQ(combo->ListIndex(), 1);
  EXPECT_EQ(clicks, 2);

  auto list = host->Add<ListBox>("List1");
  list->SetPixelRect(RECT{0, 40, 100, 100});
  for (const char* s : {"one", "two", "three"}) list->AddItem(s);
  Log log;
  list->Click.connectForSourceLife([&] { log.push_back("click " + list->Text()); });
  list->DblClick.connectForSourceLife([&] { log.push_back("dbl"); });
  // y 13 falls on the second line, 'two'; the second press at the same spot raises DblClick and no
  // second Click.
  press(list->hWnd(), 5, 13);
  release(list->hWnd(), 5, 13);
  press(list->hWnd(), 5, 13);
  release(list->hWnd(), 5, 13);
  EXPECT_EQ(log, (Log{"click two", "dbl"}));
  // Removing 'one' moves 'two' from index 1 to 0 and the selection with it; removing 'two' itself
  // then leaves nothing selected.
  list->RemoveItem(0);
  EXPECT_EQ(list->ListIndex(), 0) << "the selection stays on its item";
  list->RemoveItem(0);
  EXPECT_EQ(list->ListIndex(), -1);
}

TEST_F(FormsTest, ScrollBarStepsAndRefusesValuesOutsideItsRange) {
  auto vs = host->Add<ScrollBar>("VS", true);
  vs->SetPixelRect(RECT{0, 0, 16, 100});
  vs->SetMax(10);
  vs->SetLargeChange(3);
  Log log;
  vs->Change.connectForSourceLife([&] { log.push_back(std::to_string(vs->Value())); });
  // With Max 10 and LargeChange 3, the value goes from 0 to 1 by the down arrow, from 1 to 4 by
  // the track, and from 4 to 3 by the up arrow.
  click(vs->hWnd(), 8, 95);   // down arrow
  click(vs->hWnd(), 8, 80);   // track below the thumb
  click(vs->hWnd(), 8, 5);    // up arrow
  EXPECT_EQ(log, (Log{"1", "4", "3"}));
  EXPECT_THROW(vs->SetValue(11), automation::Error);
  // Value 3 lies above the new Max of 2, so it is pulled in to 2.
  vs->SetMax(2);
  EXPECT_EQ(vs->Value(), 2) << "a smaller range pulls the value in";

  auto hs = host->Add<ScrollBar>("HS", false);
  hs->SetPixelRect(RECT{20, 0, 120, 16});
  hs->SetMin(10);
  // Min 10 above Max 0 makes a reversed range, in which the right arrow lowers the value from 10
  // to 9.
  hs->SetMax(0);
  hs->SetValue(10);
  click(hs->hWnd(), 95, 8);  // right arrow
  EXPECT_EQ(hs->Value(), 9) << "a reversed range steps towards Max";
}

TEST_F(FormsTest, TextBoxTypingHonoursLockedAndMaxLength) {
  auto text = host->Add<TextBox>("Text1");
  text->SetPixelRect(RECT{0, 0, 100, 20});
  text->SetMaxLength(3);
  int changes = 0;
  text->Change.connectForSourceLife([&] { ++changes; });
  text->SetFocus();
  // The loop skips the array's terminating zero, and 'd' is refused as a fourth character under
  // MaxLength 3.
  for (char32_t c : U"abcd") if (c) win::InjectChar(c);
  win::DoEvents();
  EXPECT_EQ(text->Text(), "abc");
  win::InjectKey(win::VK_BACK, true);
  win::InjectKey(win::VK_BACK, false);
  win::InjectChar(U'ü');
  win::DoEvents();
  EXPECT_EQ(text->Text(), "abü");
  EXPECT_EQ(text->SelStart(), 3) << "counted in characters";
  // Three typed letters, one Backspace and the 'ü' make five Change events.
  EXPECT_EQ(changes, 5);
  text->SetLocked(true);
  win::InjectKey(win::VK_BACK, true);
  win::InjectChar(U'z');
  win::DoEvents();
  EXPECT_EQ(text->Text(), "abü");
  text->SetText("abü");
  EXPECT_EQ(changes, 5) << "the same text is no change";
}

TEST_F(FormsTest, TextBoxClipboardKeys) {
  auto text = host->Add<TextBox>("Text1");
  text->SetPixelRect(RECT{0, 0, 100, 20});
  text->SetFocus();
  auto ctrl = [](char key) {
    win::InjectKey(win::VK_CONTROL, true);
    win::InjectKey(key, true);
    win::InjectKey(key, false);
    win::InjectKey(win::VK_CONTROL, false);
    win::DoEvents();
  };
  auto clip = [] {
    win::OpenClipboard(0);
    const auto t = win::GetClipboardText();
    win::CloseClipboard();
    return t.value_or("<none>");
  };
  auto setClip = [](const std::string& t) {
    win::OpenClipboard(0);
    win::EmptyClipboard();
    win::SetClipboardText(t);
    win::CloseClipboard();
  };
  struct Case {
    const char* what;
    std::string text;
    int32_t selStart, selLength, maxLength;
    bool locked;
    std::string clipBefore;
    char key;
    std::string wantText, wantClip;
  };
  // Each row sets the text, selection, MaxLength, Locked and the clipboard, presses Ctrl with the
  // key, and checks text and clipboard. For example, 'cut' removes ' world' from position 5 for 6
  // characters, and MaxLength 5 lets only 'xyz' of 'xyz123' join 'ab'.
  const Case cases[] = {
      {"copy", "hello world", 6, 5, 0, true, "", 'C', "hello world", "world"},
      {"copy of nothing", "hello", 2, 0, 0, false, "keep", 'C', "hello", "keep"},
      {"cut", "hello world", 5, 6, 0, false, "", 'X', "hello", " world"},
      {"no cut when locked", "hello world", 0, 5, 0, true, "keep", 'X', "hello world", "keep"},
      {"paste over the selection", "hello world", 0, 5, 0, false, "bye", 'V', "bye world", "bye"},
      {"paste up to MaxLength", "ab", 2, 0, 5, false, "xyz123", 'V', "abxyz", "xyz123"},
      {"one line in a single-line box", "", 0, 0, 0, false, "one\r\ntwo", 'V', "one", "one\r\ntwo"},
      {"no paste when locked", "ab", 2, 0, 0, true, "xyz", 'V', "ab", "xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Locked is set only after the text and selection are in place, so it applies to the keystroke
    // alone.
    text->SetLocked(false);
    text->SetMaxLength(c.maxLength);
    text->SetText(c.text);
    text->SetSelStart(c.selStart);
    text->SetSelLength(c.selLength);
    text->SetLocked(c.locked);
    setClip(c.clipBefore);
    ctrl(c.key);
    EXPECT_EQ(text->Text(), c.wantText);
    EXPECT_EQ(clip(), c.wantClip);
  }
  text->SetText("select all");
  ctrl('A');
  EXPECT_EQ(text->SelText(), "select all");
  int16_t typed = 0;
  text->KeyPress.connectForSourceLife([&](int16_t& k) { typed = k; });
  // KeyPress is connected only now, so the second Ctrl+A checks that selecting all types no
  // character.
  ctrl('A');
  EXPECT_EQ(typed, 0) << "no character is typed";
}

// Aligned picture boxes share the form's edges in the order they were
// added and follow its size.
TEST_F(FormsTest, AlignedPictureBoxesKeepToTheEdgesOfTheirForm) {
  struct Box {
    int16_t align;
    RECT design;
    RECT at300x200, at400x300;
  };
  // At 300 by 200 the top box keeps its height of 20 and the bottom one its height of 30; the left
  // box, 40 wide, and the right one, 50 wide, fill the 150 pixels between them.
  const Box boxes[] = {
      {vbAlignTop, {5, 5, 50, 25}, {0, 0, 300, 20}, {0, 0, 400, 20}},
      {vbAlignBottom, {5, 5, 50, 35}, {0, 170, 300, 200}, {0, 270, 400, 300}},
      {vbAlignLeft, {5, 5, 45, 50}, {0, 20, 40, 170}, {0, 20, 40, 270}},
      {vbAlignRight, {5, 5, 55, 50}, {250, 20, 300, 170}, {350, 20, 400, 270}},
  };
  std::vector<std::shared_ptr<PictureBox>> placed;
  for (const Box& b : boxes) {
    auto p = host->Add<PictureBox>("P" + std::to_string(b.align));
    p->SetPixelRect(b.design);
    p->SetAlign(b.align);
    placed.push_back(p);
  }
  for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i]->PixelRect(), boxes[i].at300x200) << i;
  std::vector<RECT> seenInResize;
  host->Resize.connectForSourceLife([&] { seenInResize.push_back(placed[0]->PixelRect()); });
  // 400 * 15 by 300 * 15 resizes the form so that the expected boxes span 400 by 300 pixels, at 15
  // units to a pixel.
  host->Move(0, 0, 400 * 15, 300 * 15);
  for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i]->PixelRect(), boxes[i].at400x300) << i;
  EXPECT_EQ(seenInResize, (std::vector<RECT>{boxes[0].at400x300})) << "aligned before the form's Resize";
  // A top box of height 30 moves the top of the side boxes from 20 to 30.
  placed[0]->SetHeight(30);
  EXPECT_EQ(placed[2]->PixelRect(), (RECT{0, 30, 40, 270})) << "a taller top box pushes the side ones down";
  // With the bottom box hidden, the right box reaches down to 300.
  placed[1]->SetVisible(false);
  EXPECT_EQ(placed[3]->PixelRect(), (RECT{350, 30, 400, 300})) << "a hidden box leaves its edge free";
  EXPECT_THROW(placed[0]->SetAlign(5), automation::Error);
}

TEST_F(FormsTest, TimerTicksOnTheVirtualClockAndMayStopItself) {
  Timer timer;
  timer.SetInterval(100);
  int ticks = 0;
  timer.TimerEvent().connectForSourceLife([&] {
    if (++ticks == 3) timer.SetEnabled(false);
  });
  // Ticks fall at 100 and 200 ms, so 250 ms gives two; in the next second the third tick disables
  // the timer, and no more ticks follow.
  win::AdvanceTime(std::chrono::milliseconds(250));
  EXPECT_EQ(ticks, 2);
  win::AdvanceTime(std::chrono::milliseconds(1000));
  EXPECT_EQ(ticks, 3);
  auto owned = std::make_unique<Timer>();
  owned->SetInterval(10);
  // The handler destroys the Timer that raised it; the weak pointer in the timer callback keeps
  // the handler state alive until the handler returns.
  owned->TimerEvent().connectForSourceLife([&] { owned.reset(); });
  win::AdvanceTime(std::chrono::milliseconds(50));
  EXPECT_EQ(owned, nullptr) << "a timer destroyed from its own tick";
}

TEST_F(FormsTest, UnloadingAnArrayElementInItsOwnEventWaitsForTheEventToReturn) {
  ControlArray<CommandButton> buttons(*host, "Cmd");
  // Element 0 is supplied by the test; Load(1) makes element 1 from it, copying its caption.
  auto first = buttons.Add(0, std::make_shared<CommandButton>());
  first->SetCaption("first");
  first->SetPixelRect(RECT{0, 0, 50, 20});
  auto second = buttons.Load(1);
  EXPECT_EQ(second->Caption(), "first");
  second->SetVisible(true);
  second->Move(0, 30.0);
  const HWND h = second->hWnd();
  bool windowDuringClick = false;
  second->Click.connectForSourceLife([&] {
    // Unload runs inside the element's own Click: the window must outlive the handler and be
    // destroyed once the click returns.
    buttons.Unload(1);
    windowDuringClick = win::IsWindow(h) != 0;
  });
  second.reset();
  click(h, 5, 5);
  EXPECT_TRUE(windowDuringClick);
  EXPECT_FALSE(win::IsWindow(h));
  EXPECT_EQ(host->FindControl("Cmd", 1), nullptr);
  EXPECT_EQ(buttons.UBound(), 0);
}

TEST_F(FormsTest, DragAndDropReportsTheSourceToTheTargetUnderThePointer) {
  auto source = host->Add<PictureBox>("Panel");
  source->SetPixelRect(RECT{0, 0, 40, 40});
  source->SetTag(Variant("COLOR|255"));
  auto target = host->Add<PictureBox>("View");
  target->SetBorderStyle(0);
  target->SetScaleMode(vbPixels);
  target->SetPixelRect(RECT{100, 0, 180, 80});
  Log log;
  target->DragOver.connectForSourceLife([&](Control& src, float x, float y, int16_t state) {
    log.push_back("over " + src.Name() + " " + std::to_string(state));
  });
  target->DragDrop.connectForSourceLife([&](Control& src, float x, float y) {
    log.push_back("drop " + src.Tag().toString() + " at " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  });
  source->MouseDown.connectForSourceLife([&](int16_t&, int16_t&, float&, float&) { source->Drag(vbBeginDrag); });
  press(source->hWnd(), 10, 10);
  EXPECT_TRUE(IsDragging());
  // The target spans x 100 to 180. Entering at 110 gives state 0, moving within it to 111 gives 2,
  // leaving to 60 gives 1, and 120 enters again with 0.
  move(host->hWnd(), 110, 10);
  move(host->hWnd(), 111, 12);
  move(host->hWnd(), 60, 10);
  move(host->hWnd(), 120, 30);
  // The drop at form point 120,30 reaches the pixel-scaled, borderless target as 20,30.
  release(host->hWnd(), 120, 30);
  EXPECT_FALSE(IsDragging());
  EXPECT_EQ(log, (Log{"over Panel 0", "over Panel 2", "over Panel 1", "over Panel 0", "drop COLOR|255 at 20,30"}));

  // Cancelled: no drop.
  log.clear();
  source->Drag(vbBeginDrag);
  // The move to 121,30 gives state 2, and the cancel that follows adds no drop.
  move(host->hWnd(), 121, 30);
  source->Drag(vbCancel);
  EXPECT_EQ(log, (Log{"over Panel 0", "over Panel 2"})) << "entered where the pointer stands";

  // Begun without a held button (the palettes start it at a release), the
  // drag drops at the next click, and the form stays the active window, so
  // that a question shown next is owned by it.
  ASSERT_EQ(win::GetActiveWindow(), host->hWnd());
  log.clear();
  source->Drag(vbBeginDrag);
  press(host->hWnd(), 120, 30);
  release(host->hWnd(), 120, 30);
  EXPECT_FALSE(IsDragging());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "drop COLOR|255 at 20,30");
  EXPECT_EQ(win::GetActiveWindow(), host->hWnd());
}

TEST_F(FormsTest, ToolTipsShowAfterARestAndPassToConstituents) {
  auto button = host->Add<CommandButton>("Beenden");
  button->SetPixelRect(RECT{10, 10, 40, 30});
  button->SetToolTipText("Programm beenden");
  move(button->hWnd(), 5, 5);
  EXPECT_EQ(ShownToolTip(), "");
  // Advancing by exactly the delay fires the timer that TrackToolTip armed on the move.
  win::AdvanceTime(std::chrono::milliseconds(kToolTipDelayMs));
  EXPECT_EQ(ShownToolTip(), "Programm beenden");
  // A press hides the tip and records the button without arming a new delay.
  press(button->hWnd(), 5, 5);
  EXPECT_EQ(ShownToolTip(), "");
  release(button->hWnd(), 5, 5);

  auto frame = host->Add<Frame>("Frame1");
  frame->SetPixelRect(RECT{100, 100, 200, 180});
  frame->SetToolTipText("frame tip");
  // Inner has no tooltip text of its own, so the frame's text shows over it.
  auto inner = frame->Add<PictureBox>("Inner");
  inner->SetPixelRect(RECT{10, 20, 50, 50});
  move(inner->hWnd(), 5, 5);
  win::AdvanceTime(std::chrono::milliseconds(kToolTipDelayMs));
  EXPECT_EQ(ShownToolTip(), "frame tip");
  // The show timer started along with the tip hides it after kToolTipShowMs.
  win::AdvanceTime(std::chrono::milliseconds(kToolTipShowMs));
  EXPECT_EQ(ShownToolTip(), "");
}

TEST_F(FormsTest, NoToolTipUnderAModalDialogOrOnADisabledControl) {
  auto button = host->Add<CommandButton>("Beenden");
  button->SetPixelRect(RECT{10, 10, 40, 30});
  button->SetToolTipText("Programm beenden");
  // The pointer comes to rest on the button, then a modal dialog opens
  // (leaving its owner disabled) before the tooltip is due.
  move(button->hWnd(), 5, 5);
  // Show finds the form disabled when the delay ends and clears the remembered window, so the next
  // move over the same button arms a new delay.
  win::EnableWindow(host->hWnd(), FALSE);
  win::AdvanceTime(std::chrono::milliseconds(kToolTipDelayMs));
  EXPECT_EQ(ShownToolTip(), "");
  win::EnableWindow(host->hWnd(), TRUE);
  move(button->hWnd(), 6, 5);
  win::AdvanceTime(std::chrono::milliseconds(kToolTipDelayMs));
  EXPECT_EQ(ShownToolTip(), "Programm beenden") << "a rest after the dialog shows it";
  HideToolTip();

  // HideToolTip keeps the button remembered, so the pointer visits the form first to make the next
  // move over the button arm a new delay.
  move(host->hWnd(), 100, 100);
  move(button->hWnd(), 7, 5);
  // Disabled before the delay ends, the button fails the enabled check in Show.
  button->SetEnabled(false);
  win::AdvanceTime(std::chrono::milliseconds(kToolTipDelayMs));
  EXPECT_EQ(ShownToolTip(), "");
}

TEST_F(FormsTest, PointersComeFromTheControlOrTheWholeProgram) {
  auto pic = host->Add<PictureBox>("Pic");
  pic->SetPixelRect(RECT{0, 0, 50, 50});
  pictures::IconSet cursor;
  cursor.cursor = true;
  // A 16 by 16 cursor image with its hot spot at 3,4, which the shown cursor must carry.
  cursor.images.push_back(pictures::IconImage{pictures::Image(16, 16, pictures::Argb(0, 0, 0)), 32, POINT{3, 4}});
  pic->SetMouseIcon(pictures::Picture::FromIcon(cursor));
  pic->SetMousePointer(vbCustom);
  move(pic->hWnd(), 10, 10);
  const auto* image = win::GetCursorImage(win::GetShownCursor());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->hotSpot, (POINT{3, 4}));

  pic->SetMousePointer(vbSizePointer);
  move(pic->hWnd(), 11, 10);
  EXPECT_EQ(win::GetStockCursorId(win::GetShownCursor()), win::IDC_SIZEALL);
  // The screen-wide pointer overrides the control's own; vbDefault brings the control's pointer
  // back.
  SetScreenMousePointer(vbHourglass);
  EXPECT_EQ(win::GetStockCursorId(win::GetShownCursor()), win::IDC_WAIT);
  SetScreenMousePointer(vbDefault);
  EXPECT_EQ(win::GetStockCursorId(win::GetShownCursor()), win::IDC_SIZEALL);
}

TEST_F(FormsTest, RawResourcesAreFoundByNameWithoutRegardToCase) {
  AddResource("KEVOR_ZM", "METAL", {1, 2, 3});
  EXPECT_EQ(LoadResData("metal"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(LoadResData("Metal", kRawDataResource, "kevor_zm").size(), 3u);
  EXPECT_THROW(LoadResData("TL01"), automation::Error);
  // Looking the resource up under type 2 does not find it.
  EXPECT_FALSE(HasResource("METAL", 2));
  ClearResources();
}

TEST_F(FormsTest, FileListMatchesPatternsAndSortsByName) {
  // The process id keeps the directory apart from other runs.
  const auto dir = std::filesystem::temp_directory_path() / ("kv_forms_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sub");
  for (const char* n : {"b.THN", "a.thn", "c.bmp", "noext"}) std::ofstream(dir / n) << "x";
  auto files = host->Add<FileListBox>("File1");
  files->SetPath(dir.string());
  EXPECT_EQ(files->ListCount(), 4);
  // '*.THN' matches 'a.thn' and 'b.THN' alike, and the list sorts them by name, 'a' first.
  files->SetPattern("*.THN");
  ASSERT_EQ(files->ListCount(), 2);
  EXPECT_EQ(files->List(0), "a.thn");
  EXPECT_EQ(files->List(1), "b.THN");
  files->SetPattern("");
  EXPECT_EQ(files->Pattern(), "*.*");
  auto dirs = host->Add<DirListBox>("Dir1");
  dirs->SetPath(dir.string());
  ASSERT_EQ(dirs->ListCount(), 1);
  EXPECT_EQ(dirs->List(0), dir.string() + "\\Sub");
  std::filesystem::remove_all(dir);

  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // 'a.b.c' matches '*.c' by its last extension, '*.thn; *.BMP' is a list whose items are tried
  // with spaces and case ignored, and an empty name matches nothing.
  for (const auto& c : {Case{"x.THN", "*.thn", true}, Case{"x.thnx", "*.thn", false}, Case{"abc", "a?c", true},
                        Case{"a.b.c", "*.c", true}, Case{"x.bmp", "*.thn; *.BMP", true}, Case{"", "*.thn", false}})
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

}  // namespace
}  // namespace formstest
