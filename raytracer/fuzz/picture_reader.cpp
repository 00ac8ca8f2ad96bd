// Texture pictures from outside: the first byte chooses BMP or TGA, the rest
// is the file; every accepted picture is looked up with each mapping.
#include <cstddef>
#include <cstdint>
#include <span>

#include "raytracer/TexturePicture.h"

using namespace kvrender;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  RenderScene scene;
  int kind = (data[0] & 1) ? kPictureTga : kPictureBmp;
  int32_t index = -1;
  if (LoadTexturePictureBytes(scene, std::span<const uint8_t>(data + 1, size - 1), kind, index) == 1) {
    TextureImage& img = *scene.images[static_cast<size_t>(index)];
    const double points[][3] = {{0.5, 0.5, 0.5}, {-3.25, 7.5, -0.1}, {1e9, -1e9, 3}, {0, 0, 0}};
    for (int16_t map = 1; map <= 3; ++map)
      for (int16_t tile = 0; tile <= 1; ++tile)
        for (int16_t interp = 0; interp <= 1; ++interp)
          for (const auto& p : points) {
            img.mapType = map;
            img.tile = tile;
            img.interpolate = interp;
            Vector3D c;
            LookupImage(c, img, p[0], p[1], p[2]);
          }
  }
  return 0;
}
