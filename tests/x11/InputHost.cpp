// A form for driving the real X backend from outside (tests/x11/input_test.py):
// two text boxes, one with a tooltip, a list, a button that opens a modal
// dialog with default and cancel buttons, a menu bar, and a pop-up menu on a
// right click. It writes what it shows now to a state file ("key=value"
// lines, replaced as a whole) whenever that changes, and ends when its
// standard input closes. With "full" the main form covers the screen, as the
// main program's window does.
//   x11_input_host STATE_FILE [full]
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/widgets/KVPicMenue.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/Framework.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ToolTips.h"
#include "platform/present/Backend.h"
#include "platform/present/X11Hints.h"
#include "platform/win/WindowSystem.h"

namespace {

using namespace forms;
using win32::HWND;
using win32::RECT;

// A form with two text boxes and two buttons: OK records both texts joined by '/', Cancel records
// "cancel", and both only hide the dialog so it can be shown again.
class Dialog : public Form {
 public:
  std::shared_ptr<TextBox> first, second;
  std::shared_ptr<CommandButton> ok, cancel;
  std::vector<std::string> answers;

 protected:
  void Design() override {
    SetCaption("Dialog");
    SetScaleMode(vbPixels);
    // Move takes twips; at 15 twips a pixel this places the dialog at pixel 200,150 with a size of
    // 260 by 150.
    Move(200 * 15, 150 * 15, 260 * 15, 150 * 15);
    first = Add<TextBox>("First");
    first->SetPixelRect(RECT{10, 10, 200, 30});
    second = Add<TextBox>("Second");
    second->SetPixelRect(RECT{10, 40, 200, 60});
    ok = Add<CommandButton>("OK");
    ok->SetCaption("OK");
    ok->SetPixelRect(RECT{10, 80, 90, 105});
    cancel = Add<CommandButton>("Cancel");
    cancel->SetCaption("Cancel");
    cancel->SetPixelRect(RECT{100, 80, 180, 105});
    ok->Click.connectForSourceLife([this] {
      answers.push_back("ok " + first->Text() + "/" + second->Text());
      Hide();
    });
    cancel->Click.connectForSourceLife([this] {
      answers.push_back("cancel");
      Hide();
    });
    // Makes OK the default button and Cancel the cancel button, so the default and cancel keys
    // work in the dialog.
    SetDefaultButton(ok);
    SetCancelButton(cancel);
  }
};

class Main : public Form {
 public:
  bool full = false;
  std::shared_ptr<TextBox> text1, text2;
  std::shared_ptr<ListBox> list;
  std::shared_ptr<CommandButton> open;
  std::shared_ptr<kevor::KVPicMenue> bar;
  std::shared_ptr<Dialog> dialog;
  Menu popup;
  std::string chosen;

 protected:
  void Design() override {
    SetCaption("Input");
    SetScaleMode(vbPixels);
    // With "full" the form covers the whole screen.
    if (full) Move(0, 0, forms::ScreenWidth(), forms::ScreenHeight());
    else Move(40 * 15, 40 * 15, 440 * 15, 300 * 15);
    // The bag passes the bar's initial properties into PlaceUserControl.
    automation::PropertyBag bag;
    bag.WriteProperty("breit", automation::Variant(int32_t(150)));
    bag.WriteProperty("height", automation::Variant(24.0f));
    bag.WriteProperty("caption", automation::Variant("File"));
    bar = std::make_shared<kevor::KVPicMenue>();
    PlaceUserControl(*this, bar, "FileMenu", 10, 10, 150, 24, &bag);
    // The items are cleared, added and then created, in that order.
    bar->MenueClear();
    for (const char* item : {"Open", "Save", "Quit"}) bar->MenueAdd(item);
    bar->MenueCreate();
    // A click on an item sets chosen to "bar " and the item's index from the event's first
    // argument, then closes the list.
    bar->advise([this](int event, std::vector<automation::Variant>& args) {
      if (event == kevor::KVPicMenue::evOnMenueClick) {
        chosen = "bar " + std::to_string(args[0].toI4());
        bar->MenueHide();
      }
    });
    text1 = Add<TextBox>("Text1");
    text1->SetPixelRect(RECT{10, 50, 200, 70});
    text1->SetToolTipText("Your name");
    text2 = Add<TextBox>("Text2");
    text2->SetPixelRect(RECT{10, 80, 200, 100});
    list = Add<ListBox>("List1");
    list->SetPixelRect(RECT{220, 50, 420, 150});
    // Forty entries overflow the list's 100-pixel height, so it scrolls and listTop changes.
    for (int i = 0; i < 40; ++i) list->AddItem("entry " + std::to_string(i));
    open = Add<CommandButton>("Open");
    open->SetCaption("Dialog...");
    open->SetPixelRect(RECT{10, 120, 110, 145});
    open->Click.connectForSourceLife([this] {
      // The dialog is loaded on the first click and reused afterwards; Show(1) shows it modally.
      if (!dialog) dialog = LoadForm<Dialog>();
      dialog->Show(1);
    });
    for (const char* item : {"One", "Two", "Three", "Four"}) {
      const std::string name = item;
      // Each item's handler keeps its own copy of the name, e.g. "popup Three".
      popup.Add(item).Click.connectForSourceLife([this, name] { chosen = "popup " + name; });
    }
    MouseUp.connectForSourceLife([this](int16_t& button, int16_t&, float& x, float& y) {
      // Only the right button's release opens the pop-up menu, at the pointer's position.
      if (button != vbRightButton) return;
      PopupMenu(popup, x, y);
    });
  }
};

// Gives "left top width height" of a visible window, and "0 0 0 0" for no window or a hidden one.
std::string Rect(HWND h) {
  RECT r{};
  if (h && win::IsWindowVisible(h)) win::GetWindowRect(h, &r);
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.width()) + " " +
         std::to_string(r.height());
}

// Returns the first visible top-level window with the class name checked here, or 0 when none is
// shown.
HWND ShownPopup() {
  for (HWND w : win::GetChildWindows(0))
    if (win::IsWindowVisible(w) && win::GetClassName(w) == "#32768") return w;
  return 0;
}

// Gives "none" for no window, a control's name, "FileMenu" for any window inside the bar, and
// otherwise the window's class name.
std::string NameOf(Main& m, HWND h) {
  if (!h) return "none";
  if (Control* c = Control::FromHwnd(h)) return c->Name();
  for (HWND w = h; w; w = win::GetParent(w))
    if (w == m.bar->hWnd()) return "FileMenu";
  return win::GetClassName(h);
}

std::string State(Main& m) {
  // A sorted map keeps the keys in a fixed order, so equal states give equal text and write() can
  // skip them.
  std::map<std::string, std::string> s;
  s["ready"] = "1";
  s["focus"] = NameOf(m, win::GetFocus());
  const HWND active = win::GetActiveWindow();
  s["active"] = active ? win::GetWindowText(active) : "none";
  s["text1"] = m.text1->Text();
  s["text2"] = m.text2->Text();
  s["listTop"] = std::to_string(m.list->TopIndex());
  s["tooltip"] = ShownToolTip();
  s["barOpen"] = m.bar->ListShown() ? "1" : "0";
  s["chosen"] = m.chosen;
  s["popup"] = Rect(ShownPopup());
  s["xerrors"] = std::to_string(present::X11ErrorsLogged());
  s["form"] = Rect(m.hWnd());
  s["rect.Text1"] = Rect(m.text1->hWnd());
  s["rect.Text2"] = Rect(m.text2->hWnd());
  s["rect.List1"] = Rect(m.list->hWnd());
  s["rect.Open"] = Rect(m.open->hWnd());
  s["rect.FileMenu"] = Rect(m.bar->TitleBox()->hWnd());
  std::string answers;
  if (m.dialog) {
    // Answers are joined with ';', e.g. "ok a/b;cancel".
    for (const auto& a : m.dialog->answers) answers += (answers.empty() ? "" : ";") + a;
    s["dialogShown"] = m.dialog->Visible() ? "1" : "0";
    // The Cancel button's rectangle is written only while the dialog is shown.
    if (m.dialog->Visible()) s["rect.Cancel"] = Rect(m.dialog->cancel->hWnd());
  }
  s["answers"] = answers;
  std::string out;
  for (const auto& [k, v] : s) out += k + "=" + v + "\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Returns 2 for a wrong command line: no arguments, more than two, or a second one other than
  // "full".
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "full")) {
    std::fprintf(stderr, "usage: x11_input_host STATE_FILE [full]\n");
    return 2;
  }
  const std::string path = argv[1];
  std::string error;
  auto backend = present::StartBackend(present::BackendKind::X11, &error);
  // The backend is checked by its name, and the program ends with 1 unless X11 actually started.
  if (std::string(backend->name()) != "x11") {
    std::fprintf(stderr, "x11_input_host: no display: %s\n", error.c_str());
    present::StopBackend();
    return 1;
  }
  auto main = std::make_shared<Main>();
  // Set before Load, because Design reads it.
  main->full = argc == 3;
  main->Load();
  main->Show();

  std::string written;
  // Writes only when the state has changed, first into a ".tmp" file and then renames it over the
  // state file, so a reader never sees half a file.
  const auto write = [&] {
    const std::string now = State(*main);
    if (now == written) return;
    {
      std::ofstream f(path + ".tmp", std::ios::trunc);
      f << now;
    }
    std::rename((path + ".tmp").c_str(), path.c_str());
    written = now;
  };
  // Also inside modal dialogs and menus, whose loops run the timers.
  win::SetTimer(0, 0, 10, [&](HWND, win32::UINT, win32::UINT, win32::DWORD) { write(); });
  // Whatever arrives on standard input is thrown away; end of input or a read error posts the quit
  // message that ends RunMessageLoop.
  win::AddWaitSource(STDIN_FILENO, POLLIN, [](int fd, short) {
    char buf[64];
    if (read(fd, buf, sizeof buf) <= 0) win::PostQuitMessage(0);
  });
  const int rc = win::RunMessageLoop();
  // The dialog is unloaded before the main form, and the backend is stopped only after both are
  // gone.
  if (main->dialog) main->dialog->Unload();
  main->Unload();
  main.reset();
  present::StopBackend();
  return rc;
}
