// The triangles of one exported mesh as the scene text carries them: per
// triangle the text of its three corners and of its texture coordinates,
// counted from 1; index 0 is an empty, uncounted entry. The texts of all
// triangles share one buffer per list, so adding a triangle allocates
// nothing once the buffers have grown.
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

  void Add(std::string_view Which, std::string_view mCoords);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(itemEnd_.size()) - 1; }
  // Indices below 1 or above Count read as an empty text and are not written.
  std::string_view Item(int32_t index) const { return Text(items_, itemEnd_, index); }
  void SetItem(int32_t index, std::string_view text) { Replace(items_, itemEnd_, index, text); }
  std::string_view Coords(int32_t index) const { return Text(coords_, coordEnd_, index); }
  void SetCoords(int32_t index, std::string_view text) { Replace(coords_, coordEnd_, index, text); }
  rm::D3DVECTOR Normal() const { return normal_; }
  void SetNormal(const rm::D3DVECTOR& Norm) { normal_ = Norm; }
  // Room for about that many more triangles and bytes of their texts.
  void Reserve(size_t triangles, size_t itemBytes, size_t coordBytes);
  // Bytes of all corner and coordinate texts.
  size_t TextBytes() const { return items_.size() + coords_.size(); }

 private:
  friend class MeshOrganizer;

  bool has(int32_t index) const { return index >= 1 && index <= Count(); }
  std::string_view Text(const std::string& buffer, const std::vector<size_t>& ends, int32_t index) const;
  void Replace(std::string& buffer, std::vector<size_t>& ends, int32_t index, std::string_view text);

  std::string items_, coords_;
  std::vector<size_t> itemEnd_, coordEnd_;  // end of entry i at [i]; [0] = 0
  rm::D3DVECTOR normal_;
};

}  // namespace kevor
