// The picture object of the control framework: nothing (type 0, the empty
// picture, which differs from no picture object at all), a bitmap, a
// metafile or an icon, with its handle and its size in HIMETRIC units.
#pragma once

#include <memory>
#include <optional>

#include "platform/automation/Dispatch.h"
#include "platform/base/WinTypes.h"
#include "platform/pictures/IconCodec.h"
#include "platform/pictures/Image.h"
#include "platform/pictures/MaskedDraw.h"
#include "platform/pictures/Metafile.h"

namespace pictures {

enum PictureType : int16_t {
  PICTYPE_UNINITIALIZED = -1,
  PICTYPE_NONE = 0,
  PICTYPE_BITMAP = 1,
  PICTYPE_METAFILE = 2,
  PICTYPE_ICON = 3,
};

// Dispatch identifiers of the picture members.
inline constexpr automation::DispId kDispPictureHandle = 0;
inline constexpr automation::DispId kDispPictureHPal = 2;
inline constexpr automation::DispId kDispPictureType = 3;
inline constexpr automation::DispId kDispPictureWidth = 4;
inline constexpr automation::DispId kDispPictureHeight = 5;
inline constexpr automation::DispId kDispPictureRender = 6;

class Picture : public automation::Dispatch {
 public:
  // The empty picture: a picture object without an image.
  static std::shared_ptr<Picture> Empty();
  // A bitmap picture holding a copy of the pixels; transparent pixels (a GIF's
  // transparent colour) are left alone when drawn.
  static std::shared_ptr<Picture> FromImage(const Image& image);
  // Takes over a bitmap handle of the drawing layer (a snapshot of a surface).
  static std::shared_ptr<Picture> FromBitmap(win32::HBITMAP bitmap);
  static std::shared_ptr<Picture> FromMetafile(Metafile metafile);
  static std::shared_ptr<Picture> FromIcon(IconSet icon);

  ~Picture() override;

  PictureType Type() const { return type_; }
  // HBITMAP, HMETAFILE or HICON; 0 for the empty picture.
  uint32_t Handle() const { return handle_; }
  // Size in HIMETRIC (0.01 mm) and in pixels at 96 per inch.
  int32_t Width() const;
  int32_t Height() const;
  int32_t PixelWidth() const { return pixelWidth_; }
  int32_t PixelHeight() const { return pixelHeight_; }

  // Draws the source rectangle (picture pixels, top-down) stretched onto the
  // destination with a raster operation. Metafiles and icons are drawn whole
  // and ignore the source rectangle and the raster operation; so do pictures
  // with transparent parts, which keep what lies under those parts.
  bool Draw(win32::HDC dc, int x, int y, int cx, int cy, int sx, int sy, int sw, int sh,
            win32::DWORD rop = 0x00CC0020) const;
  bool Draw(win32::HDC dc, int x, int y, int cx, int cy) const {
    return Draw(dc, x, y, cx, cy, 0, 0, pixelWidth_, pixelHeight_);
  }
  // The platform's Render: the source in HIMETRIC with y measured upwards, so
  // (0, Height) with extent -Height is the whole picture upright.
  bool Render(win32::HDC dc, int x, int y, int cx, int cy, int32_t xSrc, int32_t ySrc, int32_t cxSrc,
              int32_t cySrc) const;

  // The pixels of a bitmap picture as they stand in its bitmap now.
  std::optional<Image> ToImage() const;
  const IconSet* Icon() const { return icon_.get(); }
  const Metafile* GetMetafile() const { return metafile_.get(); }

  const automation::TypeInfo& typeInfo() const override;

 private:
  Picture() = default;

  PictureType type_ = PICTYPE_NONE;
  uint32_t handle_ = 0;
  int32_t pixelWidth_ = 0;
  int32_t pixelHeight_ = 0;
  std::optional<MaskedImage> masked_;  // bitmaps with transparent pixels
  std::shared_ptr<const Metafile> metafile_;
  std::shared_ptr<const IconSet> icon_;
};

}  // namespace pictures
