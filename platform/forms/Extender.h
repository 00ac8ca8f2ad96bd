// The host's side of a placed user control: the container's members (Name,
// Tag, Index, Visible, Left/Top/Width/Height, Move, ZOrder, SetFocus,
// ToolTipText, Drag, DragIcon) with their own dispatch identifiers, and every
// other member passed on to the control. Events come from the control itself
// (Object()->advise).
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/automation/PropertyBag.h"
#include "platform/forms/Control.h"
#include "platform/forms/UserControl.h"

namespace forms {

class Extender final : public Control {
 public:
  // bag: the saved properties (ReadProperties); none: a new control (InitProperties).
  explicit Extender(std::shared_ptr<UserControl> control, const automation::PropertyBag* bag = nullptr);
  ~Extender() override;

  const std::shared_ptr<UserControl>& Object() const { return uc_; }
  // A new control of the same class (control arrays); its design follows
  // from CopyDesign.
  static std::shared_ptr<Extender> MakeLike(const Extender& proto);
  std::string TypeName() const override;
  void SetVisible(bool v) override;
  void Unsite() override;
  void CopyDesign(const Control& from) override;
  // The control's WriteProperties into a bag.
  automation::PropertyBag SaveProperties() const;

  const automation::TypeInfo& typeInfo() const override;
  automation::Variant Invoke(automation::DispId id, automation::InvokeKind kind,
                             std::vector<automation::Variant>& args) override;

 protected:
  void CreateControlWindow() override;
  void OnSited() override;

 private:
  std::shared_ptr<UserControl> uc_;
  std::optional<automation::PropertyBag> bag_;
};

using ExtenderRef = std::shared_ptr<Extender>;

// Places a user control in a container at a rectangle in the container's
// scale units; `bag` holds its saved properties, if any.
ExtenderRef PlaceUserControl(Container& host, std::shared_ptr<UserControl> control, std::string name,
                             double left, double top, double width, double height,
                             const automation::PropertyBag* bag = nullptr, int index = -1);
// The same by programmatic identifier or class id; null when the class is
// unknown or is no user control.
ExtenderRef PlaceUserControl(Container& host, std::string_view progId, std::string name, double left, double top,
                             double width, double height, const automation::PropertyBag* bag = nullptr,
                             int index = -1);

}  // namespace forms
