// KVUNINST.EXE: removes an installed setup; its argument is the uninstall
// manifest.
#include <cstdio>

#include "installer/setup/Startup.h"
#include "installer/uninstall/Uninstaller.h"
#include "platform/forms/MsgBox.h"
#include "platform/present/Backend.h"

namespace {

class MessageBoxUi final : public kvuninst::UninstallUi {
 public:
  bool Confirm(const std::string& question) override {
    return forms::MsgBox(question, forms::vbYesNo | forms::vbQuestion, kTitle) == forms::vbYes;
  }
  void Tell(const std::string& text) override { forms::MsgBox(text, forms::vbInformation, kTitle); }

 private:
  static constexpr const char* kTitle = "Deinstallation";
};

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto backend = present::StartBackend(present::BackendKind::Auto, &error);
  if (std::string(backend->name()) != "sdl") {
    std::fprintf(stderr, "KVUNINST: no display (set DISPLAY or WAYLAND_DISPLAY): %s\n", error.c_str());
    present::StopBackend();
    return 1;
  }
  MessageBoxUi ui;
  const auto result = kvuninst::RunUninstaller(pkstub::JoinCommandLine({argv + 1, argv + argc}), ui);
  present::StopBackend();
  return result.started ? 0 : 1;
}
