/*
 * Builds picture objects from pixels, bitmap handles, metafiles and icons, and frees each handle
 * by type when the picture is destroyed. The factories set type_ only after the handle is in
 * place, so a factory that fails leaves the destructor nothing to free. Render turns a HIMETRIC
 * source rectangle into pixels and calls Draw. Draw then branches on the type: masked drawing, a
 * stretch blit from a memory DC, scaled metafile playback, or icon drawing. typeInfo exposes the
 * handle, type, size and Render to automation callers.
 */
#include "platform/pictures/Picture.h"

#include "platform/gdi/Gdi.h"
#include "platform/pictures/MetafilePlayer.h"
#include "platform/pictures/PictureHandles.h"
#include "platform/pictures/Units.h"

namespace pictures {

using automation::Args;
using automation::Variant;

std::shared_ptr<Picture> Picture::Empty() { return std::shared_ptr<Picture>(new Picture()); }

std::shared_ptr<Picture> Picture::FromImage(const Image& image) {
  auto surface = gdi::Surface::Create(image.width(), image.height());
  if (!surface) return nullptr;
  std::vector<uint32_t> run(static_cast<size_t>(image.width()));
  for (int32_t y = 0; y < image.height(); ++y) {
    const uint32_t* row = image.row(y);
    // The alpha byte is cleared in the bitmap; transparency is kept apart in masked_.
    for (int32_t x = 0; x < image.width(); ++x) run[x] = row[x] & 0x00FFFFFF;
    surface->WriteRun(0, y, image.width(), run.data());
  }
  // If the drawing layer gives no bitmap, FromBitmap returns null, and so does this.
  auto pic = FromBitmap(gdi::CreateBitmapForSurface(surface));
  if (pic && image.hasTransparency()) pic->masked_ = MaskedImage::From(image);
  return pic;
}

std::shared_ptr<Picture> Picture::FromBitmap(win32::HBITMAP bitmap) {
  gdi::BITMAP bm;
  // On failure, null is returned and the handle is not taken over.
  if (!bitmap || !gdi::GetObject(bitmap, &bm)) return nullptr;
  auto pic = std::shared_ptr<Picture>(new Picture());
  pic->type_ = PICTYPE_BITMAP;
  pic->handle_ = bitmap;
  pic->pixelWidth_ = bm.bmWidth;
  pic->pixelHeight_ = bm.bmHeight;
  return pic;
}

std::shared_ptr<Picture> Picture::FromMetafile(Metafile metafile) {
  auto pic = std::shared_ptr<Picture>(new Picture());
  pic->metafile_ = std::make_shared<const Metafile>(std::move(metafile));
  // If no handle is issued, type_ is still PICTYPE_NONE, so destroying the unused picture frees
  // nothing.
  pic->handle_ = AddMetafileHandle(pic->metafile_);
  if (!pic->handle_) return nullptr;
  pic->type_ = PICTYPE_METAFILE;
  pic->pixelWidth_ = pic->metafile_->widthPixels();
  pic->pixelHeight_ = pic->metafile_->heightPixels();
  return pic;
}

std::shared_ptr<Picture> Picture::FromIcon(IconSet icon) {
  auto pic = std::shared_ptr<Picture>(new Picture());
  pic->icon_ = std::make_shared<const IconSet>(std::move(icon));
  // The pixel size comes from the image best() picks for the default icon size; without one, no
  // picture is made.
  const IconImage* standard = pic->icon_->best(kDefaultIconSize, kDefaultIconSize);
  if (!standard) return nullptr;
  pic->handle_ = AddIconHandle(pic->icon_);
  if (!pic->handle_) return nullptr;
  pic->type_ = PICTYPE_ICON;
  pic->pixelWidth_ = standard->image.width();
  pic->pixelHeight_ = standard->image.height();
  return pic;
}

Picture::~Picture() {
  switch (type_) {
    // Only the type decides how the handle is freed; empty pictures hold none.
    case PICTYPE_BITMAP: gdi::DeleteObject(handle_); break;
    case PICTYPE_METAFILE: DeleteMetaFile(handle_); break;
    case PICTYPE_ICON: DestroyIcon(handle_); break;
    default: break;
  }
}

int32_t Picture::Width() const {
  // Metafiles carry their own HIMETRIC size; the other types convert their pixel size.
  return type_ == PICTYPE_METAFILE ? metafile_->widthHimetric() : PixelsToHimetric(pixelWidth_);
}
int32_t Picture::Height() const {
  return type_ == PICTYPE_METAFILE ? metafile_->heightHimetric() : PixelsToHimetric(pixelHeight_);
}

namespace {

// Plays a metafile so that its bounding box fills the destination rectangle,
// whatever mapping the DC has.
bool DrawMetafile(win32::HDC dc, const Metafile& mf, int x, int y, int cx, int cy) {
  // The destination is converted to device units first, so the DC's current mapping only affects
  // where the picture lands, not how it is scaled.
  win32::POINT corners[2] = {{x, y}, {x + cx, y + cy}};
  if (!gdi::LPtoDP(dc, corners, 2)) return false;
  int saved = gdi::SaveDC(dc);
  if (!saved) return false;
  gdi::SetMapMode(dc, gdi::MM_ANISOTROPIC);
  // The placeable bounding box becomes the window and the destination the viewport. For example, a
  // box 1000×500 drawn to device (10,20)-(210,120) maps the box corner (1000,500) to (210,120).
  // Without a placeable header, only the origin is moved.
  if (const auto& p = mf.placeable()) {
    gdi::SetWindowOrgEx(dc, p->left, p->top, nullptr);
    gdi::SetWindowExtEx(dc, p->right - p->left, p->bottom - p->top, nullptr);
    gdi::SetViewportExtEx(dc, corners[1].x - corners[0].x, corners[1].y - corners[0].y, nullptr);
  }
  gdi::SetViewportOrgEx(dc, corners[0].x, corners[0].y, nullptr);
  bool ok = PlayMetafileRecords(dc, mf);
  // Restores the DC whether or not playback succeeded.
  gdi::RestoreDC(dc, saved);
  return ok;
}

}  // namespace

bool Picture::Draw(win32::HDC dc, int x, int y, int cx, int cy, int sx, int sy, int sw, int sh,
                   win32::DWORD rop) const {
  switch (type_) {
    case PICTYPE_BITMAP: {
      if (masked_) {
        // Masked drawing reports success whatever happens.
        DrawMasked(dc, *masked_, x, y, cx, cy, sx, sy, sw, sh);
        return true;
      }
      win32::HDC mem = gdi::CreateCompatibleDC(dc);
      if (!mem) return false;
      win32::HGDIOBJ old = gdi::SelectObject(mem, handle_);
      // If selecting fails, no blit is tried and the result is false.
      bool ok = old && gdi::StretchBlt(dc, x, y, cx, cy, mem, sx, sy, sw, sh, rop);
      // The old bitmap is put back before the memory DC is deleted, so the picture's bitmap is not
      // left selected there.
      if (old) gdi::SelectObject(mem, old);
      gdi::DeleteDC(mem);
      return ok;
    }
    case PICTYPE_METAFILE:
      return DrawMetafile(dc, *metafile_, x, y, cx, cy);
    case PICTYPE_ICON:
      return DrawIconEx(dc, x, y, handle_, cx, cy);
    default:
      return false;
  }
}

bool Picture::Render(win32::HDC dc, int x, int y, int cx, int cy, int32_t xSrc, int32_t ySrc, int32_t cxSrc,
                     int32_t cySrc) const {
  int sx = HimetricToPixels(xSrc), sw = HimetricToPixels(cxSrc);
  int sy, sh;
  // For an upright source, y counts down from the top edge: the whole picture, ySrc = Height and
  // cySrc = -Height, gives sy 0 and sh the full pixel height.
  if (cySrc <= 0) {
    sy = HimetricToPixels(Height() - ySrc);
    sh = HimetricToPixels(-cySrc);
  } else {  // an upward extent turns the picture upside down
    sy = HimetricToPixels(Height() - ySrc - cySrc);
    sh = HimetricToPixels(cySrc);
    // A negative extent runs back from its first pixel, the bottom row.
    y += cy - 1;
    cy = -cy;
  }
  return Draw(dc, x, y, cx, cy, sx, sy, sw, sh);
}

std::optional<Image> Picture::ToImage() const {
  if (type_ != PICTYPE_BITMAP) return std::nullopt;
  auto surface = gdi::GetBitmapSurface(handle_);
  if (!surface) return std::nullopt;
  Image img(surface->Width(), surface->Height());
  std::vector<uint32_t> run(static_cast<size_t>(img.width()));
  for (int32_t y = 0; y < img.height(); ++y) {
    surface->ReadRun(0, y, img.width(), run.data());
    // Alpha is forced opaque; a masked picture's transparency does not appear in the result.
    for (int32_t x = 0; x < img.width(); ++x) img.set(x, y, run[x] | kOpaque);
  }
  return img;
}

const automation::TypeInfo& Picture::typeInfo() const {
  // Built once on first use and shared by every picture.
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("Picture");
    automation::Members<Picture>(t)
        .prop(kDispPictureHandle, "Handle", [](Picture& p, Args&) { return Variant(static_cast<int32_t>(p.Handle())); })
        .prop(kDispPictureHPal, "hPal", [](Picture&, Args&) { return Variant(int32_t{0}); })
        .prop(kDispPictureType, "Type", [](Picture& p, Args&) { return Variant(static_cast<int16_t>(p.Type())); })
        .prop(kDispPictureWidth, "Width", [](Picture& p, Args&) { return Variant(p.Width()); })
        .prop(kDispPictureHeight, "Height", [](Picture& p, Args&) { return Variant(p.Height()); })
        .method(kDispPictureRender, "Render", [](Picture& p, Args& a) {
          // Argument 0 is taken as the DC handle. A failed Render becomes an automation error, not
          // a false result.
          bool ok = p.Render(static_cast<win32::HDC>(a.required(0).toI4()), a.required(1).toI4(), a.required(2).toI4(),
                             a.required(3).toI4(), a.required(4).toI4(), a.required(5).toI4(), a.required(6).toI4(),
                             a.required(7).toI4(), a.required(8).toI4());
          if (!ok) throw automation::Error(automation::kErrInvalidCall, "Picture");
          return Variant();
        });
    return t;
  }();
  return info;
}

}  // namespace pictures
