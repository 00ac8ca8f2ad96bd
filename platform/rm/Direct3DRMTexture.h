// A texture: the pixels of a picture file, shared by every face that uses it.
// Its name is the path it was loaded from, exactly as given (for textures of
// a .x file, the name written in the file).
#pragma once

#include <filesystem>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/rm/Direct3DRMObject.h"
#include "platform/rm/TextureImage.h"

namespace rm {

class Direct3DRMTexture : public Direct3DRMVisual {
 public:
  explicit Direct3DRMTexture(std::shared_ptr<const TextureImage> image);

  // A texture from a BMP file; D3DRMERR_FILENOTFOUND or D3DRMERR_BADFILE otherwise.
  static HRESULT FromFile(const std::filesystem::path& file, std::string_view name,
                          std::shared_ptr<Direct3DRMTexture>& out);
  // The same from the bytes of such a file; D3DRMERR_BADFILE when they are none.
  static HRESULT FromBytes(std::span<const uint8_t> bytes, std::string_view name,
                           std::shared_ptr<Direct3DRMTexture>& out);

  int32_t Width() const { return image_->width; }
  int32_t Height() const { return image_->height; }
  const TextureImage& Image() const { return *image_; }
  const std::shared_ptr<const TextureImage>& ImagePtr() const { return image_; }
  // Distinguishes textures for the renderer's caches (addresses are reused).
  uint64_t Id() const { return id_; }

  // Requests of the platform that change nothing in this renderer.
  HRESULT SetColors(uint32_t colors);
  HRESULT SetShades(uint32_t shades);

 private:
  std::shared_ptr<const TextureImage> image_;
  uint64_t id_;
};

}  // namespace rm
