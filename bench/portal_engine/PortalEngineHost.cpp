// The browser control on the web engine in a real window under a menu of the
// forms layer, for trying it by hand and for bench_portal_hostile:
//   portal_engine_host URL (on a display; closing the window ends it)
// The menu "Seite" drops down from the top-left corner; "Neu laden" loads
// the page again.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/forms/Framework.h"
#include "platform/forms/Label.h"
#include "platform/forms/Menu.h"
#include "platform/present/Backend.h"
#include "platform/webengine/EngineBrowser.h"
#include "platform/win/MessageLoop.h"

namespace {

class Main : public forms::Form {
 public:
  std::shared_ptr<webengine::EngineBrowser> web;
  std::shared_ptr<forms::Label> title;
  forms::Menu menu;
  std::string home;

 protected:
  void Design() override {
    SetCaption("Portal");
    SetScaleMode(forms::vbPixels);
    Move(0, 0, 1000 * 15, 700 * 15);
    title = Add<forms::Label>("Seite");
    title->SetCaption("Seite");
    title->SetPixelRect(win32::RECT{0, 0, 80, 24});
    title->MouseDown.connectForSourceLife([this](int16_t&, int16_t&, float&, float&) { PopupMenu(menu, 0.0, 24.0); });
    menu.Add("Neu laden").Click.connectForSourceLife([this] { web->Refresh(); });
    menu.Add("Zur Startseite").Click.connectForSourceLife([this] { web->Navigate2(home, "Referer: zimmerix"); });
    web = Add<webengine::EngineBrowser>("Browser");
    web->SetPixelRect(win32::RECT{0, 24, 980, 660});
    web->BeforeNavigate2.connectForSourceLife([](const std::string& url, const std::string&, bool&) {
      std::printf("before %s\n", url.c_str());
      std::fflush(stdout);
    });
    web->NavigateError.connectForSourceLife([this](const std::string& url, int32_t status) {
      std::printf("error %d %s: %s\n", status, url.c_str(), web->Notice().c_str());
      std::fflush(stdout);
    });
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: portal_engine_host URL\n");
    return 2;
  }
  std::string error;
  auto backend = present::StartBackend(present::BackendKind::X11, &error);
  if (std::string(backend->name()) != "x11") {
    std::fprintf(stderr, "portal_engine_host: no display: %s\n", error.c_str());
    present::StopBackend();
    return 1;
  }
  auto main = std::make_shared<Main>();
  main->home = argv[1];
  main->Load();
  main->Show();
  if (!main->web->Available()) std::fprintf(stderr, "portal_engine_host: the web engine did not start\n");
  main->web->Navigate2(argv[1], "Referer: zimmerix");
  const int rc = win::RunMessageLoop();
  main->Unload();
  main.reset();
  present::StopBackend();
  return rc;
}
