#include "controls/render_export/MeshList.h"

namespace kevor {

namespace {
const std::string kEmpty;
}

void MeshList::Add(std::string Which, std::string mCoords) {
  item_.push_back(std::move(Which));
  coords_.push_back(std::move(mCoords));
}

void MeshList::Clear() {
  item_.assign(1, std::string());
  coords_.assign(1, std::string());
}

const std::string& MeshList::Item(int32_t index) const {
  return has(index) ? item_[static_cast<size_t>(index)] : kEmpty;
}

void MeshList::SetItem(int32_t index, std::string text) {
  if (has(index)) item_[static_cast<size_t>(index)] = std::move(text);
}

const std::string& MeshList::Coords(int32_t index) const {
  return has(index) ? coords_[static_cast<size_t>(index)] : kEmpty;
}

void MeshList::SetCoords(int32_t index, std::string text) {
  if (has(index)) coords_[static_cast<size_t>(index)] = std::move(text);
}

}  // namespace kevor
