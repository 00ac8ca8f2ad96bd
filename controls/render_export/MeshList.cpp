/*
 * Keeps every triangle's corner text and coordinate text back to back in two strings, each with a
 * vector of running end offsets. Entry i spans from ends[i-1] to ends[i], so Clear leaves a single
 * 0 in each vector, and Count is the vector size less one.
 */
#include "controls/render_export/MeshList.h"

namespace kevor {

void MeshList::Add(std::string_view Which, std::string_view mCoords) {
  items_ += Which;
  itemEnd_.push_back(items_.size());
  coords_ += mCoords;
  coordEnd_.push_back(coords_.size());
}

void MeshList::Reserve(size_t triangles, size_t itemBytes, size_t coordBytes) {
  items_.reserve(items_.size() + itemBytes);
  coords_.reserve(coords_.size() + coordBytes);
  itemEnd_.reserve(itemEnd_.size() + triangles);
  coordEnd_.reserve(coordEnd_.size() + triangles);
}

void MeshList::Clear() {
  items_.clear();
  coords_.clear();
  itemEnd_.assign(1, 0);
  coordEnd_.assign(1, 0);
}

std::string_view MeshList::Text(const std::string& buffer, const std::vector<size_t>& ends, int32_t index) const {
  if (!has(index)) return {};
  const auto i = static_cast<size_t>(index);
  return std::string_view(buffer).substr(ends[i - 1], ends[i] - ends[i - 1]);
}

void MeshList::Replace(std::string& buffer, std::vector<size_t>& ends, int32_t index, std::string_view text) {
  if (!has(index)) return;
  const auto i = static_cast<size_t>(index);
  const size_t start = ends[i - 1], oldLength = ends[i] - start;
  buffer.replace(start, oldLength, text);
  // Every later end moves by the change in length. Since ends[j] is at least start + oldLength,
  // subtracting before adding never goes below zero. Example: ends {0, 10, 25} with entry 1
  // replaced by 4 bytes gives {0, 4, 19}.
  for (size_t j = i; j < ends.size(); ++j) ends[j] = ends[j] - oldLength + text.size();
}

}  // namespace kevor
