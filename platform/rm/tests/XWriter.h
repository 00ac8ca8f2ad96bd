// Writes .x files for tests: a small tree of data objects encoded as text or
// binary, optionally compressed, so that fixtures live in the test code.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rmtest {

struct XNode;
struct XInts {
  std::vector<uint32_t> values;
};
struct XFloats {
  std::vector<float> values;
};
struct XString {
  std::string value;
};
struct XRef {
  std::string name;
};
using XItem = std::variant<XInts, XFloats, XString, XRef, XNode>;

struct XNode {
  std::string type;
  std::string name;
  std::vector<XItem> items;
};

enum class XEncoding { Text, Binary, TextCompressed, BinaryCompressed };

std::vector<uint8_t> WriteX(const std::vector<XNode>& top, XEncoding encoding);

// Convenience builders of the common templates.
XNode Mesh(const std::string& name, const std::vector<float>& xyz, const std::vector<std::vector<uint32_t>>& faces);
XNode MeshNormals(const std::vector<float>& xyz, const std::vector<std::vector<uint32_t>>& faces);
XNode TextureCoords(const std::vector<float>& uv);
XNode Material(const std::string& name, float r, float g, float b, float a, const std::string& texture = {});
XNode MaterialList(uint32_t count, const std::vector<uint32_t>& faceMaterials, std::vector<XItem> materials);
XNode Frame(const std::string& name, const std::vector<float>& matrix16, std::vector<XItem> children);

}  // namespace rmtest
