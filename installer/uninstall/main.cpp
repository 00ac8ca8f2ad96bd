// KVUNINST.EXE: removes an installed setup; its argument is the uninstall
// manifest.
#include <cstdio>

#include "installer/setup/Startup.h"
#include "installer/uninstall/Uninstaller.h"
#include "platform/forms/MsgBox.h"
#include "platform/present/Backend.h"
#include "platform/shell/Termination.h"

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
  if (std::string(backend->name()) != "x11") {
    std::fprintf(stderr, "KVUNINST: no display (set DISPLAY): %s\n", error.c_str());
    present::StopBackend();
    return 1;
  }
  // A logout, Ctrl+C or kill closes the question and ends a desktop tool
  // that runs; what was removed by then stays removed, and a second run
  // finishes the rest.
  shellapi::QuitOnEndSignals();
  MessageBoxUi ui;
  const auto result = kvuninst::RunUninstaller(pkstub::JoinCommandLine({argv + 1, argv + argc}), ui);
  present::StopBackend();
  if (const int sig = shellapi::EndSignal()) return 128 + sig;
  return result.complete ? 0 : 1;
}
