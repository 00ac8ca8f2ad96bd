#include "platform/pictures/GifCodec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace pictures {
namespace {

struct Source {
  std::span<const uint8_t> data;
  size_t pos = 0;
};

int Read(GifFileType* gif, GifByteType* buf, int len) {
  auto* src = static_cast<Source*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(std::max(len, 0)), src->data.size() - src->pos);
  std::memcpy(buf, src->data.data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* g) const {
    int err = 0;
    DGifCloseFile(g, &err);
  }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

Status StatusOf(const GifFileType* gif) {
  return gif->Error == D_GIF_ERR_READ_FAILED ? Status::Truncated : Status::Corrupt;
}

// The transparent index of a graphic control extension, or -1. Every block of
// the extension is consumed.
bool ReadExtension(GifFileType* gif, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
    GraphicsControlBlock gcb{};
    if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
  }
  while (block) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

uint32_t MapColour(const ColorMapObject* map, int index) {
  if (map && map->Colors && index >= 0 && index < map->ColorCount) {
    const GifColorType& c = map->Colors[index];
    return Argb(c.Red, c.Green, c.Blue);
  }
  // No colour table at all: a grey ramp, as good a guess as any.
  return map ? kOpaque : Argb(static_cast<uint8_t>(index), static_cast<uint8_t>(index), static_cast<uint8_t>(index));
}

Status ReadFirstImage(GifFileType* gif, int transparent, const DecodeLimits& limits, Image& out) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return StatusOf(gif);
  const GifImageDesc& d = gif->Image;
  if (d.Width <= 0 || d.Height <= 0) return Status::Corrupt;
  if (!limits.allows(d.Width, d.Height)) return Status::TooLarge;
  int screenW = gif->SWidth > 0 ? gif->SWidth : d.Left + d.Width;
  int screenH = gif->SHeight > 0 ? gif->SHeight : d.Top + d.Height;
  if (!limits.allows(screenW, screenH)) return Status::TooLarge;

  // The colour indices are read, in stored row order, before the canvas is
  // made: a file that announces a large picture and holds no data costs no
  // more than it holds.
  std::vector<int> rows;  // picture row of each stored row
  if (d.Interlace) {
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int row = kStart[pass]; row < d.Height; row += kStep[pass]) rows.push_back(row);
  } else {
    for (int row = 0; row < d.Height; ++row) rows.push_back(row);
  }
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  std::vector<GifPixelType> indices;  // grows with the rows read
  for (size_t k = 0; k < rows.size(); ++k) {
    if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return StatusOf(gif);
    indices.insert(indices.end(), line.begin(), line.end());
  }

  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  uint32_t background = transparent >= 0 ? 0 : MapColour(gif->SColorMap, gif->SBackGroundColor);
  Image image(screenW, screenH, background);
  for (size_t k = 0; k < rows.size(); ++k) {
    int y = d.Top + rows[k];
    if (y < 0 || y >= screenH) continue;
    const GifPixelType* src = indices.data() + k * static_cast<size_t>(d.Width);
    uint32_t* dst = image.row(y);
    for (int i = 0; i < d.Width; ++i) {
      int x = d.Left + i;
      if (x < 0 || x >= screenW) continue;
      dst[x] = src[i] == transparent ? 0 : MapColour(map, src[i]);
    }
  }
  out = std::move(image);
  return Status::Ok;
}

}  // namespace

bool LooksLikeGif(std::span<const uint8_t> data) {
  return data.size() >= 6 && std::memcmp(data.data(), "GIF8", 4) == 0;
}

Status DecodeGif(std::span<const uint8_t> data, Image& out, const DecodeLimits& limits) {
  if (!LooksLikeGif(data)) return Status::UnknownFormat;
  Source src{data};
  int err = 0;
  GifPtr gif(DGifOpen(&src, Read, &err));
  if (!gif) return err == D_GIF_ERR_READ_FAILED ? Status::Truncated : Status::Corrupt;
  if (gif->SWidth > limits.maxDimension || gif->SHeight > limits.maxDimension) return Status::TooLarge;

  int transparent = NO_TRANSPARENT_COLOR;
  // Each record consumes input, so this ends with the data at the latest.
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return StatusOf(gif.get());
    switch (type) {
      case IMAGE_DESC_RECORD_TYPE:
        return ReadFirstImage(gif.get(), transparent, limits, out);
      case EXTENSION_RECORD_TYPE:
        if (!ReadExtension(gif.get(), transparent)) return StatusOf(gif.get());
        break;
      case TERMINATE_RECORD_TYPE:
        return Status::Corrupt;  // no image at all
      default:
        return Status::Corrupt;
    }
  }
}

}  // namespace pictures
