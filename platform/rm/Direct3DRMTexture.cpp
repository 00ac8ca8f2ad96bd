/*
 * Creates textures from BMP files or bytes, each with a fresh id. Input is capped at the size of
 * the largest accepted 32-bit BMP plus headers.
 */
#include "platform/rm/Direct3DRMTexture.h"

#include <atomic>

#include "platform/rm/FilePaths.h"

namespace rm {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};
// A BMP of the largest accepted size with 32 bits per pixel, plus headers.
constexpr uint64_t kMaxTextureFileBytes = TextureImage::kMaxPixels * 4 + 4096;
}  // namespace

Direct3DRMTexture::Direct3DRMTexture(std::shared_ptr<const TextureImage> image)
    : image_(std::move(image)), id_(g_nextTextureId++) {}

HRESULT Direct3DRMTexture::FromFile(const std::filesystem::path& file, std::string_view name,
                                    std::shared_ptr<Direct3DRMTexture>& out) {
  const auto bytes = ReadFileBytes(file, kMaxTextureFileBytes);
  // Every failed read is reported as FILENOTFOUND, while bad contents are reported as BADFILE.
  if (!bytes) return D3DRMERR_FILENOTFOUND;
  return FromBytes(*bytes, name, out);
}

HRESULT Direct3DRMTexture::FromBytes(std::span<const uint8_t> bytes, std::string_view name,
                                     std::shared_ptr<Direct3DRMTexture>& out) {
  auto image = std::make_shared<TextureImage>();
  // The size is checked again for bytes passed in directly. On failure, out is left as it was.
  if (bytes.size() > kMaxTextureFileBytes || !DecodeBmp(bytes, *image)) return D3DRMERR_BADFILE;
  out = std::make_shared<Direct3DRMTexture>(std::move(image));
  out->SetName(name);
  return D3DRM_OK;
}

// Both calls accept any count, change nothing and return D3DRM_OK.
HRESULT Direct3DRMTexture::SetColors(uint32_t) { return D3DRM_OK; }
HRESULT Direct3DRMTexture::SetShades(uint32_t) { return D3DRM_OK; }

}  // namespace rm
