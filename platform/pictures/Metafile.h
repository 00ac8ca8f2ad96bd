// Windows metafiles (".WMF"): an optional 22-byte placeable header, the
// standard header and a list of records. Parsing checks every record's size
// against the data once, so that playing never reads past a record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/pictures/Status.h"

namespace pictures {

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

struct PlaceableHeader {
  int16_t left = 0, top = 0, right = 0, bottom = 0;  // bounding box in metafile units
  uint16_t inch = 0;                                 // metafile units per inch
};

struct MetaRecord {
  uint16_t function = 0;
  std::span<const uint8_t> params;  // the record's bytes after its size and function
};

class Metafile {
 public:
  // Parses a whole file. Without `requirePlaceable` a bare standard-header
  // metafile is accepted too (its size is then unknown: 0).
  static Status Parse(std::span<const uint8_t> data, Metafile& out, bool requirePlaceable = true);
  static bool LooksPlaceable(std::span<const uint8_t> data);

  Metafile() = default;
  Metafile(const Metafile&) = delete;
  Metafile& operator=(const Metafile&) = delete;
  Metafile(Metafile&&) = default;
  Metafile& operator=(Metafile&&) = default;

  const std::optional<PlaceableHeader>& placeable() const { return placeable_; }
  uint16_t objectCount() const { return objectCount_; }
  const std::vector<MetaRecord>& records() const { return records_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // Natural size of the bounding box: pixels at 96 per inch, HIMETRIC (0.01 mm).
  int32_t widthPixels() const;
  int32_t heightPixels() const;
  int32_t widthHimetric() const;
  int32_t heightHimetric() const;

 private:
  int32_t scaled(int32_t units, int32_t perInch) const;

  std::vector<uint8_t> bytes_;  // owned copy; records point into it
  std::optional<PlaceableHeader> placeable_;
  uint16_t objectCount_ = 0;
  std::vector<MetaRecord> records_;
};

}  // namespace pictures
