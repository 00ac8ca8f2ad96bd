// The walking benchmarks' own presentation: the SDL backend on $DISPLAY and
// only the software rasteriser among the 3D devices, as the peer has.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/present/Backend.h"
#include "platform/present/SdlBackend.h"
#include "platform/rm/DeviceCatalog.h"

namespace bench {

// The started backend, or null (and a message on stderr).
inline std::shared_ptr<present::Backend> StartSoftwareSdl() {
  std::string error;
  auto started = present::StartBackend(present::BackendKind::Sdl, &error);
  if (!dynamic_cast<present::SdlBackend*>(started.get())) {
    std::fprintf(stderr, "no SDL backend: %s\n", error.c_str());
    return nullptr;
  }
  std::vector<rm::DeviceCandidate> devices;
  for (const auto& d : rm::DeviceCatalog::Devices())
    if (!d.hardware) devices.push_back(d);
  rm::DeviceCatalog::Inject(devices);
  return started;
}

}  // namespace bench
