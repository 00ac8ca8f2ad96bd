/*
 * Loads pictures from files or bytes and saves bitmap pictures as 24-bit BMP files. Decode sniffs
 * the format in a fixed order: the raster formats through DecodeRaster, then placeable metafiles,
 * then icons. It builds the matching Picture and reports the outcome through a Status. LoadPicture
 * checks the path and file size before decoding, and LoadBitmapPixels reuses only the raster path.
 * Callers may pass a null status pointer.
 */
#include "platform/pictures/PictureFiles.h"

#include "platform/fs/Files.h"
#include "platform/pictures/BmpCodec.h"
#include "platform/pictures/GifCodec.h"
#include "platform/pictures/IconCodec.h"
#include "platform/pictures/JpegCodec.h"

namespace pictures {
namespace {

std::shared_ptr<Picture> Fail(Status* status, Status s) {
  if (status) *status = s;
  return nullptr;
}

// False when the bytes are of no raster format.
bool DecodeRaster(std::span<const uint8_t> bytes, const DecodeLimits& limits, Image& img, Status& s) {
  // The first format whose signature matches is decoded, so this order decides which decoder gets
  // bytes that match more than one.
  if (LooksLikeBmp(bytes))
    s = DecodeBmp(bytes, img, limits);
  else if (LooksLikeJpeg(bytes))
    s = DecodeJpeg(bytes, img, limits);
  else if (LooksLikeGif(bytes))
    s = DecodeGif(bytes, img, limits);
  else
    return false;
  return true;
}

std::shared_ptr<Picture> Decode(std::span<const uint8_t> bytes, const DecodeLimits& limits, Status& s) {
  Image img;
  // Raster images fall through to FromImage below.
  if (DecodeRaster(bytes, limits, img, s)) {
  } else if (Metafile::LooksPlaceable(bytes)) {
    Metafile mf;
    s = Metafile::Parse(bytes, mf);
    // Hosts size windows and bitmaps to the natural size: it obeys the caps too.
    if (s == Status::Ok && !limits.allows(mf.widthPixels(), mf.heightPixels())) s = Status::TooLarge;
    return s == Status::Ok ? Picture::FromMetafile(std::move(mf)) : nullptr;
  } else if (LooksLikeIcon(bytes)) {
    IconSet icon;
    s = DecodeIcon(bytes, icon, limits);
    return s == Status::Ok ? Picture::FromIcon(std::move(icon)) : nullptr;
  } else {
    // No bytes at all count as truncated rather than as an unknown format.
    s = bytes.empty() ? Status::Truncated : Status::UnknownFormat;
  }
  // FromImage can still return null when the status is Ok; LoadPictureFromBytes turns that into
  // TooLarge.
  return s == Status::Ok ? Picture::FromImage(img) : nullptr;
}

}  // namespace

std::shared_ptr<Picture> LoadPictureFromBytes(std::span<const uint8_t> bytes, Status* status,
                                              const DecodeLimits& limits) {
  Status s = Status::Ok;
  auto pic = Decode(bytes, limits, s);
  if (!pic && s == Status::Ok) s = Status::TooLarge;  // the drawing layer refused the bitmap
  if (status) *status = s;
  return pic;
}

std::shared_ptr<Picture> LoadPicture(std::string_view path, Status* status, const DecodeLimits& limits) {
  // An empty path yields the empty picture with Ok, not an error.
  if (path.empty()) {
    if (status) *status = Status::Ok;
    return Picture::Empty();
  }
  if (!winfs::FileExists(path)) return Fail(status, Status::FileNotFound);
  auto len = winfs::FileLen(path);
  // An oversized file is refused before any read. When the length is unknown, the read itself is
  // given the same cap.
  if (len && static_cast<uint64_t>(*len) > kMaxPictureFile) return Fail(status, Status::TooLarge);
  auto bytes = winfs::ReadFileBytes(path, kMaxPictureFile);
  if (!bytes) return Fail(status, Status::ReadError);
  return LoadPictureFromBytes({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, status, limits);
}

std::optional<Image> LoadBitmapPixels(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  Image img;
  Status s = Status::Ok;
  // A decode failure or an empty image gives nothing. Alpha is then forced opaque on every pixel.
  if (!DecodeRaster(bytes, limits, img, s) || s != Status::Ok || img.empty()) return std::nullopt;
  for (int32_t y = 0; y < img.height(); ++y) {
    uint32_t* row = img.row(y);
    for (int32_t x = 0; x < img.width(); ++x) row[x] |= kOpaque;
  }
  return img;
}

Status SavePicture(const Picture& picture, std::string_view path) {
  auto img = picture.ToImage();
  // Only bitmap pictures can be saved; metafiles, icons and empty pictures return NotABitmap.
  // Transparency is lost, since ToImage makes every pixel opaque.
  if (!img) return Status::NotABitmap;
  auto file = EncodeBmp24(*img);
  bool ok = winfs::WriteFileBytes(path, {reinterpret_cast<const char*>(file.data()), file.size()});
  return ok ? Status::Ok : Status::WriteError;
}

}  // namespace pictures
