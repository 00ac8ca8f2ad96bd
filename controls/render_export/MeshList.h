// The triangles of one exported mesh as the scene text carries them: per
// triangle the text of its three corners and of its texture coordinates,
// counted from 1. Slot 0 of both lists is an empty, uncounted entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rm/RmTypes.h"

namespace kevor {

class MeshList {
 public:
  MeshList() { Clear(); }

  void Add(std::string Which, std::string mCoords);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(item_.size()) - 1; }
  // Indices below 1 or above Count read as an empty text and are not written.
  const std::string& Item(int32_t index) const;
  void SetItem(int32_t index, std::string text);
  const std::string& Coords(int32_t index) const;
  void SetCoords(int32_t index, std::string text);
  rm::D3DVECTOR Normal() const { return normal_; }
  void SetNormal(const rm::D3DVECTOR& Norm) { normal_ = Norm; }

 private:
  bool has(int32_t index) const { return index >= 1 && index <= Count(); }

  std::vector<std::string> item_, coords_;
  rm::D3DVECTOR normal_;
};

}  // namespace kevor
