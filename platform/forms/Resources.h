// Raw-data resources of a library: named blobs of a resource type (10 for
// raw data), registered from embedded bytes or from files when the library
// loads, and read back by name as the framework's LoadResData does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

inline constexpr int kRawDataResource = 10;

void AddResource(std::string_view library, std::string_view name, std::vector<uint8_t> bytes,
                 int type = kRawDataResource);
// Reads a file into a resource; false when it cannot be read.
bool AddResourceFile(std::string_view library, std::string_view name, std::string_view path,
                     int type = kRawDataResource);
// Names without regard to case; an empty library searches every library.
// Raises error 326 ("Resource with identifier not found") when absent.
std::vector<uint8_t> LoadResData(std::string_view name, int type = kRawDataResource, std::string_view library = {});
bool HasResource(std::string_view name, int type = kRawDataResource, std::string_view library = {});
// A raw-data resource of a library that carries it compiled in: registered
// from `embedded` on first use, then read back. Empty when there is none.
std::vector<uint8_t> LoadEmbeddedResource(std::string_view library, std::string_view name,
                                          std::span<const uint8_t> embedded);
void ClearResources();

}  // namespace forms
