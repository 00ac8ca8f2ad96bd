/*
 * Wraps a UserControl so that it can sit in a container as an ordinary Control. The extender owns
 * the inner control and registers itself with it for the pair's life. Saved properties are held
 * until the extender is sited and are then handed to Start once. Common control members come first
 * and are handled by Control. Every other id and name resolves to the user control, through a
 * merged type info cached per inner type. PlaceUserControl converts a position in the host's scale
 * units to pixels and adds the extender to the host.
 */
#include "platform/forms/Extender.h"

#include <map>

#include "platform/automation/ClassRegistry.h"
#include "platform/forms/Container.h"
#include "platform/win/WindowSystem.h"

namespace forms {

Extender::Extender(std::shared_ptr<UserControl> control, const automation::PropertyBag* bag) : uc_(std::move(control)) {
  // The bag is copied, because the caller's bag only needs to live until this returns.
  if (bag) bag_ = *bag;
  if (uc_) uc_->SetExtender(this);
}

Extender::~Extender() {
  if (uc_) {
    uc_->End();
    uc_->SetExtender(nullptr);
  }
  // The user control destroys its own window in End, so only the handle is dropped here.
  hwnd_ = 0;  // the control's own window, destroyed by the control
}

std::string Extender::TypeName() const { return uc_ ? uc_->typeInfo().className() : "UserControl"; }

void Extender::CreateControlWindow() {
  if (!uc_ || !parent_ || !parent_->ContainerWindow()) return;
  hwnd_ = uc_->CreateWindowIn(parent_->ContainerWindow(), PixelRect(), Visible());
  // Creates the window shown or hidden as Visible says, and disables it afterwards when Enabled is
  // false.
  if (!Enabled()) win::EnableWindow(hwnd_, FALSE);
}

void Extender::OnSited() {
  if (!uc_) return;
  uc_->Start(bag_ ? &*bag_ : nullptr);
  // The bag is used once. A later siting starts the control without saved properties.
  bag_.reset();
}

void Extender::SetVisible(bool v) {
  Control::SetVisible(v);
  if (uc_) uc_->ShowChanged(v);
}

void Extender::Unsite() {
  // Ends the inner control but keeps it, so the extender can be sited again.
  if (uc_) uc_->End();
  hwnd_ = 0;
  parent_ = nullptr;
}

std::shared_ptr<Extender> Extender::MakeLike(const Extender& proto) {
  std::shared_ptr<UserControl> uc;
  if (proto.uc_) {
    const auto& info = proto.uc_->typeInfo();
    auto& registry = automation::ClassRegistry::instance();
    // Asks the registry for the same class, by progId when it has one and otherwise by clsid. A
    // result that is not a UserControl counts as a failure.
    uc = std::dynamic_pointer_cast<UserControl>(registry.create(info.progId().empty() ? info.clsid() : info.progId()));
  }
  if (!uc) throw automation::Error(automation::kErrCantCreate, "Load");
  return std::make_shared<Extender>(std::move(uc));
}

automation::PropertyBag Extender::SaveProperties() const {
  automation::PropertyBag bag;
  if (uc_) uc_->Save(bag);
  return bag;
}

void Extender::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  // Copies the other control's current properties into bag_, and OnSited passes them to Start.
  if (auto* other = dynamic_cast<const Extender*>(&from)) bag_ = other->SaveProperties();
}

const automation::TypeInfo& Extender::typeInfo() const {
  // Static and keyed by the inner type info's address, so every extender of one user control class
  // shares one merged table that is built once.
  static std::map<const automation::TypeInfo*, std::unique_ptr<automation::TypeInfo>> merged;
  if (!uc_) return Control::typeInfo();
  const automation::TypeInfo& inner = uc_->typeInfo();
  auto& slot = merged[&inner];
  if (!slot) {
    slot = std::make_unique<automation::TypeInfo>(inner.className(), inner.progId(), inner.clsid());
    AddCommonMembers(*slot);
    // The control's own members are listed for lookup by name; Invoke passes them on.
    for (const auto& m : inner.members()) {
      // Members with an id or name already taken by the common members are skipped, so those stay
      // with Control.
      if (slot->find(m.id) || slot->find(m.name)) continue;
      automation::Member copy;
      copy.id = m.id;
      copy.name = m.name;
      copy.isMethod = m.isMethod;
      slot->add(std::move(copy));
    }
    for (const auto& e : inner.events()) slot->addEvent(e.number, e.name, e.params);
  }
  return *slot;
}

automation::Variant Extender::Invoke(automation::DispId id, automation::InvokeKind kind,
                                     std::vector<automation::Variant>& args) {
  // Ids known to Control, and every call when there is no inner control, go to Control. All others
  // go to the user control.
  if (Control::typeInfo().find(id) || !uc_) return Control::Invoke(id, kind, args);
  return uc_->Invoke(id, kind, args);
}

ExtenderRef PlaceUserControl(Container& host, std::shared_ptr<UserControl> control, std::string name, double left,
                             double top, double width, double height, const automation::PropertyBag* bag, int index) {
  if (!control) return nullptr;
  auto ext = std::make_shared<Extender>(std::move(control), bag);
  const int16_t mode = host.ContainerScaleMode();
  const int x = ToPixelInt(left, mode), y = ToPixelInt(top, mode);
  // Negative extents clamp to zero. A width of -3 gives a rect whose right edge equals its left.
  ext->SetPixelRect(RECT{x, y, x + std::max(0, ToPixelInt(width, mode)), y + std::max(0, ToPixelInt(height, mode))});
  return host.Add(ext, std::move(name), index);
}

ExtenderRef PlaceUserControl(Container& host, std::string_view progId, std::string name, double left, double top,
                             double width, double height, const automation::PropertyBag* bag, int index) {
  // A progId that does not create a UserControl yields null, and the call below then returns null.
  auto uc = std::dynamic_pointer_cast<UserControl>(automation::ClassRegistry::instance().create(progId));
  return PlaceUserControl(host, std::move(uc), std::move(name), left, top, width, height, bag, index);
}

}  // namespace forms
