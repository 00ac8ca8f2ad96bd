/*
 * Encodes a tree of XNode values as the bytes of a .x file, so test fixtures can be built in code.
 * WriteX picks the encoding, builds the body with the recursive Text or Binary walker, optionally
 * passes it through Compress, and prepends the 16-byte header. Binary output is made of
 * little-endian Word and Dword values. The builders at the end produce nodes laid out in the order
 * the loader reads each template.
 */
#include "XWriter.h"

#include <zlib.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace rmtest {

namespace {

// Ints are comma-separated and end with ";", and floats are ";"-separated and end with ";;". For
// example, {1,2,3} becomes "1,2,3;" and {0.5,1} becomes "0.5;1;;".
void Text(const XNode& n, std::ostringstream& out) {
  out << n.type << ' ' << n.name << " {\n";
  for (const XItem& item : n.items) {
    if (const auto* ints = std::get_if<XInts>(&item)) {
      for (size_t i = 0; i < ints->values.size(); ++i) out << ints->values[i] << (i + 1 < ints->values.size() ? "," : ";");
      out << '\n';
    } else if (const auto* floats = std::get_if<XFloats>(&item)) {
      for (size_t i = 0; i < floats->values.size(); ++i)
        out << floats->values[i] << (i + 1 < floats->values.size() ? ";" : ";;");
      out << '\n';
    } else if (const auto* s = std::get_if<XString>(&item)) {
      out << '"' << s->value << "\";\n";
    } else if (const auto* r = std::get_if<XRef>(&item)) {
      out << "{ " << r->name << " }\n";
    } else {
      Text(std::get<XNode>(item), out);
    }
  }
  out << "}\n";
}

// Only the low 16 bits are kept, low byte first: 0x1234 is written as 0x34 then 0x12.
void Word(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Dword(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Writes the token, then a 32-bit length, then the raw bytes with no terminator.
void Name(std::vector<uint8_t>& out, uint16_t token, const std::string& s) {
  Word(out, token);
  Dword(out, uint32_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// Tokens are written as 1 for a name, 2 for a string, 6 for an integer list, 7 for a float list,
// 10 for an open brace, 11 for a close brace and 20 for a semicolon. An unnamed node has its open
// brace right after the type.
void Binary(const XNode& n, std::vector<uint8_t>& out) {
  Name(out, 1, n.type);
  if (!n.name.empty()) Name(out, 1, n.name);
  Word(out, 10);
  for (const XItem& item : n.items) {
    if (const auto* ints = std::get_if<XInts>(&item)) {
      Word(out, 6);
      Dword(out, uint32_t(ints->values.size()));
      for (uint32_t v : ints->values) Dword(out, v);
    } else if (const auto* floats = std::get_if<XFloats>(&item)) {
      Word(out, 7);
      Dword(out, uint32_t(floats->values.size()));
      // Each float goes out as its 32-bit pattern, matching the "0032" float size in the header.
      for (float f : floats->values) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Dword(out, bits);
      }
    } else if (const auto* s = std::get_if<XString>(&item)) {
      Name(out, 2, s->value);
      Word(out, 20);
    } else if (const auto* r = std::get_if<XRef>(&item)) {
      // A reference is written as the name token wrapped in open and close braces.
      Word(out, 10);
      Name(out, 1, r->name);
      Word(out, 11);
    } else {
      Binary(std::get<XNode>(item), out);
    }
  }
  Word(out, 11);
}

// Blocks of at most 32 KiB, each "CK" and raw deflate data whose history
// runs on from the blocks before.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out;
  // The payload starts with the uncompressed size, header included: a 100-byte body gives 116.
  Dword(out, uint32_t(body.size() + 16));
  for (size_t start = 0; start < body.size(); start += 32768) {
    const size_t n = std::min<size_t>(32768, body.size() - start);
    z_stream zs{};
    // Window bits of -15 give raw deflate with no zlib header or checksum.
    if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
    // Each block gets up to 32 KiB of the preceding body as a preset dictionary. For example, the
    // block at 65536 gets bytes 32768..65535, so a reader must carry history across blocks.
    const size_t history = std::min<size_t>(start, 32768);
    if (history) deflateSetDictionary(&zs, body.data() + start - history, uInt(history));
    std::vector<uint8_t> packed(deflateBound(&zs, uLong(n)) + 16);
    zs.next_in = const_cast<Bytef*>(body.data() + start);
    zs.avail_in = uInt(n);
    zs.next_out = packed.data();
    zs.avail_out = uInt(packed.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    packed.resize(zs.total_out);
    deflateEnd(&zs);
    // The block header holds the uncompressed size (at most 32768, so it fits a word), then the
    // packed size plus 2 for the "CK" marker.
    Word(out, uint32_t(n));
    Word(out, uint32_t(packed.size() + 2));
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

}  // namespace

std::vector<uint8_t> WriteX(const std::vector<XNode>& top, XEncoding encoding) {
  const bool text = encoding == XEncoding::Text || encoding == XEncoding::TextCompressed;
  const bool compressed = encoding == XEncoding::TextCompressed || encoding == XEncoding::BinaryCompressed;
  std::vector<uint8_t> body;
  if (text) {
    std::ostringstream s;
    // Nine significant digits are enough for any float to read back exactly.
    s.precision(9);
    // A template declaration comes before the data, so a reader must skip templates.
    s << "template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n DWORD nVertices;\n [...]\n}\n";
    for (const XNode& n : top) Text(n, s);
    const std::string t = s.str();
    body.assign(t.begin(), t.end());
  } else {
    for (const XNode& n : top) Binary(n, body);
  }
  const char* format = compressed ? (text ? "tzip" : "bzip") : (text ? "txt " : "bin ");
  // Makes 16 bytes: "xof 0303", a four-character format, and "0032".
  std::string header = std::string("xof 0303") + format + "0032";
  std::vector<uint8_t> out(header.begin(), header.end());
  const std::vector<uint8_t> payload = compressed ? Compress(body) : body;
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

XNode Mesh(const std::string& name, const std::vector<float>& xyz, const std::vector<std::vector<uint32_t>>& faces) {
  XNode n{"Mesh", name, {}};
  // The count is xyz.size()/3, so a partial trailing triple is not counted but is still written.
  n.items.push_back(XInts{{uint32_t(xyz.size() / 3)}});
  n.items.push_back(XFloats{xyz});
  n.items.push_back(XInts{{uint32_t(faces.size())}});
  for (const auto& f : faces) {
    // Each face is its own list holding its corner count and then its indices, so an empty face is
    // just {0}.
    XInts face{{uint32_t(f.size())}};
    face.values.insert(face.values.end(), f.begin(), f.end());
    n.items.push_back(face);
  }
  return n;
}

XNode MeshNormals(const std::vector<float>& xyz, const std::vector<std::vector<uint32_t>>& faces) {
  XNode n = Mesh({}, xyz, faces);
  n.type = "MeshNormals";
  return n;
}

XNode TextureCoords(const std::vector<float>& uv) {
  return XNode{"MeshTextureCoords", {}, {XInts{{uint32_t(uv.size() / 2)}}, XFloats{uv}}};
}

XNode Material(const std::string& name, float r, float g, float b, float a, const std::string& texture) {
  // Holds the face color RGBA, a power of 5, and two zero color triples, followed by an optional
  // TextureFilename child.
  XNode n{"Material", name, {XFloats{{r, g, b, a}}, XFloats{{5.0f}}, XFloats{{0, 0, 0}}, XFloats{{0, 0, 0}}}};
  if (!texture.empty()) n.items.push_back(XNode{"TextureFilename", {}, {XString{texture}}});
  return n;
}

XNode MaterialList(uint32_t count, const std::vector<uint32_t>& faceMaterials, std::vector<XItem> materials) {
  // Holds the material count, the number of face indices, and the indices, followed by materials
  // or references in order.
  XNode n{"MeshMaterialList", {}, {XInts{{count}}, XInts{{uint32_t(faceMaterials.size())}}, XInts{faceMaterials}}};
  for (auto& m : materials) n.items.push_back(std::move(m));
  return n;
}

XNode Frame(const std::string& name, const std::vector<float>& matrix16, std::vector<XItem> children) {
  // The transform matrix comes first, ahead of the children.
  XNode n{"Frame", name, {XNode{"FrameTransformMatrix", {}, {XFloats{matrix16}}}}};
  for (auto& c : children) n.items.push_back(std::move(c));
  return n;
}

}  // namespace rmtest
