// The 3D devices this machine offers, as device enumeration reports them: a
// hardware device ("Direct3D HAL") when EGL finds a hardware driver, and
// always the software rasteriser ("RGB Emulation"). Tests replace the list
// to exercise the choice between both kinds without a GPU.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rm/RmTypes.h"

namespace rm {

class EglContext;

struct DeviceCandidate {
  GUID guid;
  std::string name;
  std::string description;
  bool hardware = false;
  // A fresh rendering context of this device; nullptr when it cannot open.
  std::function<std::unique_ptr<EglContext>()> open;
};

class DeviceCatalog {
 public:
  static const GUID kHalGuid;
  static const GUID kRgbGuid;

  // The devices in the order enumeration reports them; probed once per process.
  static std::vector<DeviceCandidate> Devices();
  // The device with this identifier; an all-zero identifier picks the
  // hardware device when there is one, else the first. Nothing when unknown.
  static std::optional<DeviceCandidate> Find(const GUID& guid);

  // Replaces the probed list (tests); Restore goes back to it.
  static void Inject(std::vector<DeviceCandidate> devices);
  static void Restore();
  // The openers of the real devices, for injected lists.
  static std::unique_ptr<EglContext> OpenSoftware();
  static std::unique_ptr<EglContext> OpenHardware();
};

}  // namespace rm
