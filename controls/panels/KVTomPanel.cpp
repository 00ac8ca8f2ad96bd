/*
 * Runs a catalogue panel from a Kind record. The constructor makes the browser TOM and the frame
 * from the Kind's texts, and listens to the browser's mouse-up and folder events. Design places
 * the browser in the frame and turns the frame's closing and moving into the panel's own events.
 * Init and SetLanguage pass the host's calls on to the browser. A right-button release over a file
 * tile becomes OnStartDrag with the Kind's drag text, and each folder change is reported as
 * OnPathChange.
 */
#include "controls/panels/KVTomPanel.h"

#include <map>

namespace kevor {
namespace {

using automation::Args;
using automation::Variant;

constexpr int kFLTop = 25;

widgets::PanelFrameSpec Spec(const KVTomPanel::Kind& kind) {
  widgets::PanelFrameSpec s;
  s.captionGerman = kind.caption[0];
  s.captionEnglish = kind.caption[1];
  s.listTipGerman = kind.listToolTip[0];
  s.listTipEnglish = kind.listToolTip[1];
  s.anyButtonDrags = kind.anyButtonDragsCaption;
  return s;
}

}  // namespace

// kind_ is a reference, so the Kind must outlive the panel, as the file-level constants do. The
// sink reads the index from the first event argument and the button from the second.
KVTomPanel::KVTomPanel(const Kind& kind) : kind_(kind), tom_(std::make_shared<TOM>()), frame_(*this, Spec(kind)) {
  tomSink_ = tom_->advise([this](int number, std::vector<Variant>& args) {
    if (number == TOM::evMouseUp && args.size() >= 2) FL_MouseUp(args[0].toI4(), args[1].toI2());
    else if (number == TOM::evOnPathChange && !args.empty()) FL_OnPathChange(args[0].toString());
  });
}

KVTomPanel::~KVTomPanel() { tom_->unadvise(tomSink_); }

const automation::TypeInfo& KVTomPanel::typeInfo() const {
  // One table per panel class: the same members under the class's own name.
  static std::map<const Kind*, std::unique_ptr<automation::TypeInfo>> tables;
  // Keyed by the Kind's address, so the texture and object panels each get one table under their
  // own class name, built on first use.
  auto& t = tables[&kind_];
  if (!t) {
    t = std::make_unique<automation::TypeInfo>(kind_.className);
    using P = KVTomPanel;
    automation::Members<P>(*t)
        .method(KVTomPanel::DispId::Init, "Init", [](P& p, Args& a) { return p.Init(a.str(0), a.str(1)), Variant(); })
        .prop(KVTomPanel::DispId::SetLanguage, "SetLanguage", nullptr, [](P& p, Args&, const Variant& v) { p.SetLanguage(v.toI4()); })
        .event(evOnSymbolClick, "OnSymbolClick")
        .event(evOnPathChange, "OnPathChange", {"nPath"})
        .event(evOnStartDrag, "OnStartDrag", {"nFile"})
        .event(evOnMove, "OnMove", {"X", "Y"});
  }
  return *t;
}

void KVTomPanel::Design() {
  frame_.Build();
  flExtender_ = forms::PlaceUserControl(*this, tom_, "FL", 4, kFLTop, 118, 75);
  frame_.SetList(flExtender_);
  frame_.Close.connect(links_, [this] { raiseEvent(evOnSymbolClick); });
  frame_.Moved.connect(links_, [this](int32_t x, int32_t y) { raiseEvent(evOnMove, {x, y}); });
  tom_->putId(TOM::DispId::TomMode, kind_.tomMode);
  language_.Built();
}

void KVTomPanel::Initialize() { frame_.LoadBackground(); }

void KVTomPanel::Resize() { frame_.Layout(); }

void KVTomPanel::Init(const std::string& nPath, const std::string& nPathI) {
  // The mode is set again right before listing, since the browser lists by its TomMode.
  tom_->putId(TOM::DispId::TomMode, kind_.tomMode);
  tom_->callId(TOM::DispId::Init, {nPath, nPathI});
}

void KVTomPanel::SetLanguage(int32_t value) {
  language_.Set(value);
  tom_->Reword(value);
}

void KVTomPanel::FL_MouseUp(int32_t index, int16_t button) {
  if (button != 2) return;
  std::string item;
  int32_t kind = 0;
  try {
    item = tom_->getId(TOM::DispId::Item, {index}).toString();
    // An empty path means the index lies outside the browser's items.
    if (item.empty()) return;
    kind = tom_->getId(TOM::DispId::ItemData, {index}).toI4();
  } catch (const automation::Error&) {
    return;
  }
  if (kind != TOMListing::kFile) return;
  raiseEvent(evOnStartDrag, {kind_.payload(item)});
}

void KVTomPanel::FL_OnPathChange(const std::string& path) { raiseEvent(evOnPathChange, {path}); }

}  // namespace kevor
