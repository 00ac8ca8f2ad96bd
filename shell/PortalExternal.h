// The object the main window's portal browser offers the controls on its
// pages: "OpenProject(reference)" opens a project in this window, as the
// page's project links do.
#pragma once

#include <functional>
#include <string>

#include "platform/automation/Dispatch.h"

namespace zimview {

class PortalExternal final : public automation::Dispatch {
 public:
  static constexpr automation::DispId kOpenProject = 1;

  explicit PortalExternal(std::function<void(const std::string&)> openProject) : open_(std::move(openProject)) {}
  const automation::TypeInfo& typeInfo() const override;

  void OpenProject(const std::string& reference) { open_(reference); }

 private:
  std::function<void(const std::string&)> open_;
};

}  // namespace zimview
