// PKSTUB: the self-extracting installer. The archive behind the program (or
// the archive file named on the command line) is installed through the
// wizard. KVSETUP carries it and starts it with the archive named.
#include <cstdio>
#include <span>

#include "common/desktop/ProjectAssociation.h"
#include "installer/pkstub/StartupPipe.h"
#include "installer/setup/Components.h"
#include "installer/setup/Startup.h"
#include "installer/wizard/Sequence.h"
#include "platform/present/Backend.h"
#include "platform/shell/Termination.h"

extern "C" {
extern const uint8_t kv_res_setupkit_begin[], kv_res_setupkit_end[];
extern const uint8_t kv_res_zlibcontrol_begin[], kv_res_zlibcontrol_end[];
}

int main(int argc, char** argv) {
  pkstub::CloseStartupPipe();
  pkstub::SetHelperResources({
      std::span(kv_res_setupkit_begin, kv_res_setupkit_end),
      std::span(kv_res_zlibcontrol_begin, kv_res_zlibcontrol_end),
      {},
  });
  // The windows' class is the setup's own, not the name of the (removed)
  // file the program was started from.
  present::SetIdentity({"KEVOR Setup", "kvsetup", 48, kevor::ProductIconPixels(48)});
  std::string error;
  auto backend = present::StartBackend(present::BackendKind::Auto, &error);
  if (std::string(backend->name()) != "x11") {
    std::fprintf(stderr, "PKSTUB: no display (set DISPLAY): %s\n", error.c_str());
    present::StopBackend();
    return 1;
  }
  // A logout, Ctrl+C or kill ends the setup as Cancel does: the pages
  // close, a begun install is rolled back, and the exit tells of the signal.
  shellapi::QuitOnEndSignals();
  pkstub::wizard::FormsStartupUi ui;
  int rc = pkstub::RunInstaller(pkstub::JoinCommandLine({argv + 1, argv + argc}), ui,
                                      [] { pkstub::wizard::RunPageSequence(); });
  pkstub::wizard::CloseSharedWindows();
  present::StopBackend();
  if (const int sig = shellapi::EndSignal()) rc = 128 + sig;
  return rc;
}
