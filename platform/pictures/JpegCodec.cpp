#include "platform/pictures/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace pictures {
namespace {

// Progressive files may hold any number of scans; beyond this many the file
// is taken as hostile rather than decoded for minutes.
constexpr int kMaxScans = 256;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  Status status;
  bool hitEnd;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// Warnings about damaged data are tolerated, as other viewers do; data that
// ends early is not, since the rest of the picture would be invented.
void OnMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level < 0 && err->pub.msg_code == JWRN_JPEG_EOF) err->hitEnd = true;
}

void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    reinterpret_cast<ErrorManager*>(cinfo->err)->status = Status::Corrupt;
    OnError(cinfo);
  }
}

// Everything between setjmp and the library calls that may jump back lives in
// this frame and has no destructor; the row buffer and the image belong to
// the caller.
Status Decode(j_decompress_ptr cinfo, ErrorManager& err, std::span<const uint8_t> data,
              const DecodeLimits& limits, Image& out, std::vector<uint8_t>& row) {
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(cinfo);
    return err.status;
  }
  jpeg_create_decompress(cinfo);
  // Beyond this libjpeg would need a backing store, which it lacks: an error.
  cinfo->mem->max_memory_to_use = static_cast<long>(limits.maxPixels * 8);
  jpeg_progress_mgr progress{};
  progress.progress_monitor = OnProgress;
  cinfo->progress = &progress;
  jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
  err.status = Status::Truncated;
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(cinfo);
    return Status::Truncated;
  }
  err.status = Status::Corrupt;
  if (!limits.allows(cinfo->image_width, cinfo->image_height)) {
    jpeg_destroy_decompress(cinfo);
    return Status::TooLarge;
  }
  switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo->out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo->out_color_space = JCS_CMYK;
      break;
    default:
      cinfo->out_color_space = JCS_RGB;
      break;
  }
  jpeg_start_decompress(cinfo);
  const int comps = cinfo->output_components;
  const bool adobe = cinfo->saw_Adobe_marker;
  row.resize(static_cast<size_t>(cinfo->output_width) * comps);
  out = Image(static_cast<int32_t>(cinfo->output_width), static_cast<int32_t>(cinfo->output_height));
  while (cinfo->output_scanline < cinfo->output_height) {
    const int32_t y = static_cast<int32_t>(cinfo->output_scanline);
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(cinfo, rows, 1) != 1) break;
    uint32_t* dst = out.row(y);
    for (uint32_t x = 0; x < cinfo->output_width; ++x) {
      const uint8_t* p = row.data() + static_cast<size_t>(x) * comps;
      if (comps == 1) {
        dst[x] = Argb(p[0], p[0], p[0]);
      } else if (comps == 4) {
        // Adobe writers store CMYK inverted.
        auto ink = [&](int i) { return adobe ? p[i] : 255 - p[i]; };
        auto mix = [&](int i) { return static_cast<uint8_t>((ink(i) * ink(3) + 127) / 255); };
        dst[x] = Argb(mix(0), mix(1), mix(2));
      } else {
        dst[x] = Argb(p[0], p[1], p[2]);
      }
    }
  }
  if (err.hitEnd) {
    jpeg_destroy_decompress(cinfo);
    return Status::Truncated;
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return err.hitEnd ? Status::Truncated : Status::Ok;
}

}  // namespace

bool LooksLikeJpeg(std::span<const uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

Status DecodeJpeg(std::span<const uint8_t> data, Image& out, const DecodeLimits& limits) {
  if (!LooksLikeJpeg(data)) return Status::UnknownFormat;
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  err.pub.output_message = [](j_common_ptr) {};
  std::vector<uint8_t> row;
  Image image;
  Status s = Decode(&cinfo, err, data, limits, image, row);
  if (s == Status::Ok) out = std::move(image);
  return s;
}

}  // namespace pictures
