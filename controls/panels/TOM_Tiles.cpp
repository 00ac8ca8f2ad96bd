// The browser's tiles: created hidden for each item, filled through their
// own members, laid out by Refresh, and the source of every mouse event.
#include "controls/panels/TOM.h"
#include "controls/panels/TOMLayout.h"
#include "controls/widgets/UserButton.h"
#include "platform/automation/Settings.h"

namespace kevor {
namespace {

using automation::Variant;

using Tile = UserButton::DispId;


}  // namespace

struct TOM::Delivery {
  explicit Delivery(TOM& t) : tom(t) {
    if (tom.deliveries_++ == 0) tom.retired_.clear();
  }
  ~Delivery() { --tom.deliveries_; }
  TOM& tom;
};

forms::ExtenderRef TOM::LoadTile(int32_t index, const std::string& caption, automation::ObjectRef picture) {
  if (!hWnd()) return nullptr;  // not placed yet: the items are listed without tiles
  auto tile = forms::PlaceUserControl(*this, std::make_shared<UserButton>(), "BN", 0, 0, TOMLayout::kTileWidth,
                                      TOMLayout::kTileHeight, nullptr, index);
  tile->SetVisible(false);
  if (index == 0) return tile;
  automation::CarryOn([&] { tile->putId(Tile::Caption, caption); });
  if (picture)
    automation::CarryOn([&] {
      std::vector<Variant> args{Variant(std::move(picture))};
      tile->Invoke(Tile::Picture, automation::InvokeKind::PropertyPutRef, args);
    });
  return tile;
}

void TOM::ConnectTile(int32_t index, automation::Dispatch& tile) {
  bnSinks_[static_cast<size_t>(index)] = tile.advise(
      [this, index](int number, std::vector<Variant>& args) { OnTileEvent(index, number, args); });
}

// A tile may be taken out inside its own double click: its window goes once
// that message has returned, and the object itself is kept until no tile
// event is being delivered.
void TOM::RetireTiles() {
  if (deliveries_ == 0) retired_.clear();
  for (size_t i = 1; i < bn_.size(); ++i) {
    forms::ExtenderRef& tile = bn_[i];
    if (!tile) continue;
    tile->Object()->unadvise(bnSinks_[i]);
    Remove(*tile);
    retired_.push_back(std::move(tile));
  }
  bn_.resize(1);
  bnSinks_.resize(1);
}

void TOM::OnTileEvent(int32_t index, int number, std::vector<Variant>& args) {
  Delivery delivery(*this);
  auto withIndex = [&](Variant first) {
    std::vector<Variant> out{std::move(first)};
    out.insert(out.end(), args.begin(), args.end());
    return out;
  };
  switch (number) {
    case UserButton::evClick:
      Select(index);
      raiseEvent(evClick, {index});
      break;
    case UserButton::evDblClick:
      OpenFolder(index);
      break;
    case UserButton::evMouseDown:
      Select(index);
      raiseEvent(evMouseDown, withIndex(static_cast<int16_t>(index)));
      break;
    case UserButton::evMouseMove:
      raiseEvent(evMouseMove, withIndex(static_cast<int16_t>(index)));
      break;
    case UserButton::evMouseUp:
      raiseEvent(evMouseUp, withIndex(static_cast<int16_t>(index)));
      break;
    default:
      break;
  }
}

void TOM::Select(int32_t index) {
  selectedItem_ = index;
  for (int32_t i = 1; i <= ItemCount && static_cast<size_t>(i) < bn_.size(); ++i) {
    const forms::ExtenderRef& tile = bn_[static_cast<size_t>(i)];
    if (!tile) continue;
    automation::CarryOn([&] {
      if (i == index) {
        tile->putId(Tile::Selected, Variant::boolean(true));
        tile->callId(Tile::Reset);
      } else if (tile->getId(Tile::Selected).toBool()) {
        tile->putId(Tile::Selected, Variant::boolean(false));
        tile->callId(Tile::Reset);
      }
    });
  }
}

void TOM::OpenFolder(int32_t index) {
  raiseEvent(evDblClick, {index});
  if (index < 1 || index > ItemCount) return;
  const int32_t kind = ItemKinds[static_cast<size_t>(index)];
  // A copy: the listing replaces the item list it comes from.
  const std::string path = ItemPaths[static_cast<size_t>(index)];
  if (kind == TOMListing::kBack || kind == TOMListing::kFolder) Init(path, {});
}

}  // namespace kevor
