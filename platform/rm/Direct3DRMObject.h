// Base of every retained-mode object: a name and a 32-bit application value.
// Objects are counted by std::shared_ptr; dropping the last reference is the
// platform's Release.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rm/RmTypes.h"

namespace rm {

class Direct3DRMMeshBuilder;

class Direct3DRMObject : public std::enable_shared_from_this<Direct3DRMObject> {
 public:
  Direct3DRMObject() = default;
  Direct3DRMObject(const Direct3DRMObject&) = delete;
  Direct3DRMObject& operator=(const Direct3DRMObject&) = delete;
  virtual ~Direct3DRMObject() = default;

  HRESULT SetAppData(int32_t data);
  int32_t GetAppData() const { return appData_; }

  HRESULT SetName(std::string_view name);
  HRESULT GetName(std::string& out) const;
  const std::string& GetName() const { return name_; }

 private:
  int32_t appData_ = 0;
  std::string name_;
};

// Anything a frame can carry as a visual. Only mesh builders are drawn and
// picked; other visuals are kept in the frame's list and passed over.
class Direct3DRMVisual : public Direct3DRMObject {
 public:
  // The visual as a mesh builder; E_NOINTERFACE (and out cleared) for any other visual.
  HRESULT QueryMeshBuilder(std::shared_ptr<Direct3DRMMeshBuilder>& out);
};

}  // namespace rm
