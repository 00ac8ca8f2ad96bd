// The walking benchmarks' own presentation: the X11 backend on $DISPLAY and
// only the software rasteriser among the 3D devices, as the peer has.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/present/Backend.h"
#include "platform/present/X11Backend.h"
#include "platform/rm/DeviceCatalog.h"
#include "platform/win/Input.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowSystem.h"

namespace bench {

// The started backend, or null (and a message on stderr).
inline std::shared_ptr<present::Backend> StartSoftwarePresent() {
  std::string error;
  auto started = present::StartBackend(present::BackendKind::X11, &error);
  if (!dynamic_cast<present::X11Backend*>(started.get())) {
    std::fprintf(stderr, "no X11 backend: %s\n", error.c_str());
    return nullptr;
  }
  std::vector<rm::DeviceCandidate> devices;
  for (const auto& d : rm::DeviceCatalog::Devices())
    if (!d.hardware) devices.push_back(d);
  rm::DeviceCatalog::Inject(devices);
  return started;
}

// The furnishing question of a project's load answered with Return, from a
// timer that fires inside the question's modal loop (a window other than
// `main` active).
inline void AnswerQuestionWithReturn(win::HWND main, win::UINT timerId) {
  win::SetTimer(0, timerId, 50, [main](win::HWND, win::UINT, win::UINT id, win::DWORD) {
    if (win::GetActiveWindow() == main || !win::GetActiveWindow()) return;
    win::InjectKey(win::VK_RETURN, true);
    win::InjectKey(win::VK_RETURN, false);
    win::KillTimer(0, id);
  });
}

}  // namespace bench
