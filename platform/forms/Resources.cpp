/*
 * A process-wide table of resource blobs, keyed by folded library name, resource type and folded
 * name. Registration overwrites any entry with the same key. Lookups fold the name and the library
 * the same way, so case does not matter, and an empty library matches any library.
 * LoadEmbeddedResource registers compiled-in bytes on first use and reads them back through the
 * same lookup.
 */
#include "platform/forms/Resources.h"

#include <map>
#include <tuple>

#include "platform/automation/Dispatch.h"
#include "platform/automation/Error.h"
#include "platform/fs/Files.h"

namespace forms {

namespace {

// Resource files of a library are small; a larger file is refused.
constexpr size_t kMaxResourceBytes = size_t{64} << 20;

using Key = std::tuple<std::string, int, std::string>;  // library, type, name (folded)

// A function-local static, built on first use.
std::map<Key, std::vector<uint8_t>>& Table() {
  static std::map<Key, std::vector<uint8_t>> t;
  return t;
}

const std::vector<uint8_t>* Find(std::string_view name, int type, std::string_view library) {
  const std::string n = automation::foldName(name);
  const std::string lib = automation::foldName(library);
  // A linear scan. With an empty library the map's order, which sorts by library first, means the
  // entry of the alphabetically first folded library wins.
  for (const auto& [key, bytes] : Table())
    if (std::get<1>(key) == type && std::get<2>(key) == n && (lib.empty() || std::get<0>(key) == lib)) return &bytes;
  return nullptr;
}

}  // namespace

void AddResource(std::string_view library, std::string_view name, std::vector<uint8_t> bytes, int type) {
  Table()[Key{automation::foldName(library), type, automation::foldName(name)}] = std::move(bytes);
}

bool AddResourceFile(std::string_view library, std::string_view name, std::string_view path, int type) {
  // The read is capped. A file that is too large or cannot be read gives false and registers
  // nothing.
  auto data = winfs::ReadFileBytes(path, kMaxResourceBytes);
  if (!data) return false;
  AddResource(library, name, std::vector<uint8_t>(data->begin(), data->end()), type);
  return true;
}

std::vector<uint8_t> LoadResData(std::string_view name, int type, std::string_view library) {
  const auto* bytes = Find(name, type, library);
  if (!bytes) throw automation::Error(326, "LoadResData", "Resource with identifier '" + std::string(name) + "' not found");
  // The caller gets its own vector of the stored bytes.
  return *bytes;
}

bool HasResource(std::string_view name, int type, std::string_view library) {
  return Find(name, type, library) != nullptr;
}

void ClearResources() { Table().clear(); }

std::vector<uint8_t> LoadEmbeddedResource(std::string_view library, std::string_view name,
                                          std::span<const uint8_t> embedded) {
  if (!HasResource(name, kRawDataResource, library)) {
    // With nothing registered and nothing embedded, the result is empty and no empty entry is
    // stored.
    if (embedded.empty()) return {};
    AddResource(library, name, {embedded.begin(), embedded.end()});
  }
  try {
    return LoadResData(name, kRawDataResource, library);
  } catch (const automation::Error&) {
    return {};
  }
}

}  // namespace forms
