// The browser control in a real window under a menu of the program's forms
// layer, for the hostile-page harness (bench_portal_hostile):
//   portal_hostile_host URL
// The menu "Seite" drops down from the top-left corner; its item "Neu laden"
// loads the page again. The notice strip's text is printed on stdout.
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

 protected:
  void Design() override {
    SetCaption("Portal hostile host");
    SetScaleMode(forms::vbPixels);
    Move(0, 0, 1000 * 15, 720 * 15);
    title = Add<forms::Label>("Seite");
    title->SetCaption("Seite");
    title->SetPixelRect(win32::RECT{0, 0, 80, 24});
    title->MouseDown.connect([this](int16_t&, int16_t&, float&, float&) { PopupMenu(menu, 0.0, 24.0); });
    menu.Add("Neu laden").Click.connect([this] { web->Refresh(); });
    menu.Add("Zur Startseite").Click.connect([this] { web->Navigate2(home, "Referer: zimmerix"); });
    web = Add<webengine::EngineBrowser>("Browser");
    web->SetPixelRect(win32::RECT{0, 24, 980, 680});
    web->NavigateError.connect([this](const std::string& url, int32_t status) {
      std::printf("error %d %s: %s\n", status, url.c_str(), web->Notice().c_str());
      std::fflush(stdout);
    });
    web->DocumentComplete.connect([](const std::string& url) {
      std::printf("complete %s\n", url.c_str());
      std::fflush(stdout);
    });
  }

 public:
  std::string home;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: portal_hostile_host URL\n");
    return 2;
  }
  std::string error;
  auto backend = present::StartBackend(present::BackendKind::Sdl, &error);
  if (std::string(backend->name()) != "sdl") {
    std::fprintf(stderr, "portal_hostile_host: no display: %s\n", error.c_str());
    present::StopBackend();
    return 1;
  }
  auto main = std::make_shared<Main>();
  main->home = argv[1];
  main->Load();
  main->Show();
  if (!main->web->Available()) std::fprintf(stderr, "portal_hostile_host: the web engine did not start\n");
  main->web->Navigate2(argv[1], "Referer: zimmerix");
  const int rc = win::RunMessageLoop();
  main->Unload();
  main.reset();
  present::StopBackend();
  return rc;
}
