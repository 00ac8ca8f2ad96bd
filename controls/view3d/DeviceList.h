// The 3D devices kept by the enumeration: once per process, shared by every
// 3D control of the process.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/rm/RmTypes.h"

namespace kevor::view3d {

struct DeviceEntry {
  std::string Name;
  rm::GUID Guid{};
};

struct DeviceEnumeration {
  std::array<DeviceEntry, 6> DeviceInfo;
  int32_t DeviceCount = 0;  // 0: the next enumeration runs again
  int32_t DisplayBits = 0;
  int32_t ChosenDevice = 0;
  bool HALPresent = false;
  int32_t HALIndex = 0;
  bool RGBPresent = false;
  int32_t RGBIndex = 0;
};

DeviceEnumeration& Devices();
// Forgets the enumeration, so that the next Start enumerates again (tests).
void ResetDeviceEnumeration();

// The DirectDraw bit-depth flag of a display depth in bits; 0 for any other depth.
uint32_t BitDepthFlag(int32_t bits);

}  // namespace kevor::view3d
