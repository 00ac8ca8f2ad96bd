/*
 * Lists the 3D devices callers can choose from and picks one by identifier. Probe builds the real
 * list once, with the hardware entry first when EGL reports a hardware driver and then the
 * software entry. A list set through Inject is used instead until Restore clears it. Find searches
 * a copy of whichever list is current.
 */
#include "platform/rm/DeviceCatalog.h"

#include <optional>

#include "platform/rm/EglContext.h"

namespace rm {

const GUID DeviceCatalog::kHalGuid{0x6b5a1e10, 0x4c2d, 0x4f51, {0x9a, 0x3e, 0x21, 0x7c, 0x55, 0x0d, 0x48, 0x01}};
const GUID DeviceCatalog::kRgbGuid{0x6b5a1e10, 0x4c2d, 0x4f51, {0x9a, 0x3e, 0x21, 0x7c, 0x55, 0x0d, 0x48, 0x02}};

namespace {

std::vector<DeviceCandidate> Probe() {
  std::vector<DeviceCandidate> list;
  if (EglContext::HardwarePresent())
    list.push_back({DeviceCatalog::kHalGuid, "Direct3D HAL", "OpenGL on the hardware driver", true,
                    &DeviceCatalog::OpenHardware});
  list.push_back({DeviceCatalog::kRgbGuid, "RGB Emulation", "OpenGL on the software rasteriser", false,
                  &DeviceCatalog::OpenSoftware});
  return list;
}

std::optional<std::vector<DeviceCandidate>>& Injected() {
  static std::optional<std::vector<DeviceCandidate>> injected;
  return injected;
}

}  // namespace

std::vector<DeviceCandidate> DeviceCatalog::Devices() {
  // An injected list wins even after the probe has run, and the probed list is never rebuilt.
  if (Injected()) return *Injected();
  static const std::vector<DeviceCandidate> probed = Probe();
  return probed;
}

std::optional<DeviceCandidate> DeviceCatalog::Find(const GUID& guid) {
  const auto list = Devices();
  if (guid.IsZero()) {
    // An all-zero identifier prefers the first hardware entry, so with the probed list the HAL is
    // chosen when present and RGB otherwise.
    for (const auto& d : list)
      if (d.hardware) return d;
    if (!list.empty()) return list.front();
    return std::nullopt;
  }
  for (const auto& d : list)
    if (d.guid == guid) return d;
  return std::nullopt;
}

void DeviceCatalog::Inject(std::vector<DeviceCandidate> devices) { Injected() = std::move(devices); }
void DeviceCatalog::Restore() { Injected().reset(); }

std::unique_ptr<EglContext> DeviceCatalog::OpenSoftware() { return EglContext::OpenSoftware(); }
std::unique_ptr<EglContext> DeviceCatalog::OpenHardware() { return EglContext::OpenHardware(); }

}  // namespace rm
