// Texture pictures: BMP and TGA files decoded into TextureImage records,
// and colour lookups on them with planar, spherical or cylindrical mapping.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "raytracer/RenderScene.h"

namespace kvrender {

inline constexpr int kPictureBmp = 1;
inline constexpr int kPictureTga = 2;

// Header of a picture in memory: width and height, each -1 when the header
// is not accepted. `dataOffset` is where the pixel rows begin.
struct PictureHeader {
  int32_t width = -1;
  int32_t height = -1;
  int bitsPerPixel = 0;
  bool topDown = false;
  size_t dataOffset = 0;
  uint8_t palette[256][3] = {};  // red, green, blue
};

PictureHeader ReadBmpHeader(std::span<const uint8_t> file);
PictureHeader ReadTgaHeader(std::span<const uint8_t> file);
// Decodes the rows into `img` (pixels top row first). False when the file
// does not hold the rows its header announces.
bool ReadBmpImage(std::span<const uint8_t> file, const PictureHeader& h, TextureImage& img);
bool ReadTgaImage(std::span<const uint8_t> file, const PictureHeader& h, TextureImage& img);

// Loads a picture file and appends it to the image list: 1 with its index;
// 0 when the header is not accepted (index -1) or the pixels cannot be read.
int LoadTexturePicture(RenderScene& scene, const std::string& name, int kind, int32_t& index);
// The same from bytes in memory (tests, fuzzing).
int LoadTexturePictureBytes(RenderScene& scene, std::span<const uint8_t> bytes, int kind, int32_t& index);

// A colour of the picture at (x, y, z), or false for a miss.
bool LookupImage(Vector3D& out, const TextureImage& img, double x, double y, double z);
double AngleAroundZ(double x, double y);
void SphericalAngles(double x, double y, double z, double& around, double& polar);
void BilinearBlend(Vector3D& out, const Vector3D& c00, const Vector3D& c10, const Vector3D& c01,
                   const Vector3D& c11, double s, double t);

}  // namespace kvrender
