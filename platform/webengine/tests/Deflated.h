// Bytes compressed as servers send them, for the tests of what the proxy
// counts.
#pragma once

#include <zlib.h>

#include <string>

namespace webtest {

// `data` deflated: windowBits 15 (zlib), -15 (bare deflate), 31 (gzip).
inline std::string Deflated(const std::string& data, int bits) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, bits, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace webtest
