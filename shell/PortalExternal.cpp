/*
 * Builds the type description once per process, exposing OpenProject under kOpenProject; argument
 * 0, converted to text, goes to the callback, and an empty Variant is returned.
 */
#include "shell/PortalExternal.h"

namespace zimview {

const automation::TypeInfo& PortalExternal::typeInfo() const {
  using C = PortalExternal;
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("PortalExternal");
    automation::Members<C>(t).method(kOpenProject, "OpenProject", [](C& c, automation::Args& a) {
      c.OpenProject(a.required(0).toString());
      return automation::Variant();
    });
    return t;
  }();
  return info;
}

}  // namespace zimview
