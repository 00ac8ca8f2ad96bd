/*
 * Registers a factory for ImagingControl under its program identifier and exposes it to automation
 * callers as dispatch members 1 to 5. Bytes collect in fed_ only while feeding_ is set, between
 * StartFeedLoad and StopFeedLoad. The stop then replaces the picture with what those bytes decode
 * to. stops_ counts every stop, including one without a running feed.
 */
#include "platform/imaging/ImagingControl.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/pictures/PictureFiles.h"

namespace imaging {

using automation::Args;
using automation::Variant;

namespace {
automation::AutoRegister registration{ImagingControl::kProgId, "", [] { return std::make_shared<ImagingControl>(); }};
}  // namespace

uint32_t ImagingControl::BITMAP() const {
  // Only a bitmap picture yields a handle; no picture, or one of another type, gives 0.
  return picture_ && picture_->Type() == pictures::PICTYPE_BITMAP ? picture_->Handle() : 0;
}

void ImagingControl::SetBITMAP(int32_t handle) {
  if (handle != 0) throw automation::Error(automation::kErrInvalidCall, "ImagingControl");
  picture_.reset();
}

void ImagingControl::StartFeedLoad(int16_t, int16_t, int16_t) {
  // Because of this clear, a second start discards the bytes of an unfinished feed.
  fed_.clear();
  feeding_ = true;
}

void ImagingControl::FeedLoad(const std::vector<uint8_t>& bytes) {
  if (feeding_) fed_.insert(fed_.end(), bytes.begin(), bytes.end());
}

void ImagingControl::StopFeedLoad() {
  ++stops_;
  if (!feeding_) return;
  feeding_ = false;
  // The old picture is dropped even when the bytes fail to decode.
  picture_ = pictures::LoadPictureFromBytes(fed_);
  // Assigning an empty vector releases the fed bytes now instead of holding them until the next
  // start.
  fed_ = {};
}

void ImagingControl::SetPicture(std::shared_ptr<pictures::Picture> picture) { picture_ = std::move(picture); }

const automation::TypeInfo& ImagingControl::typeInfo() const {
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("ImagingControl", kProgId);
    automation::Members<ImagingControl>(t)
        .prop(1, "BITMAP", [](ImagingControl& o, Args&) { return Variant(static_cast<int32_t>(o.BITMAP())); },
              [](ImagingControl& o, Args&, const Variant& v) { o.SetBITMAP(v.toI4()); })
        .method(2, "StartFeedLoad", [](ImagingControl& o, Args& a) {
          o.StartFeedLoad(a.i2(0), a.i2(1), a.i2(2));
          return Variant();
        })
        .method(3, "FeedLoad", [](ImagingControl& o, Args& a) {
          o.FeedLoad(a.required(0).toBytes());
          return Variant();
        })
        .method(4, "StopFeedLoad", [](ImagingControl& o, Args&) {
          o.StopFeedLoad();
          return Variant();
        })
        .method(5, "SetPicture", [](ImagingControl& o, Args& a) {
          // An argument that is not a Picture becomes null through the cast, which clears the
          // picture.
          o.SetPicture(std::dynamic_pointer_cast<pictures::Picture>(a.required(0).toObject()));
          return Variant();
        });
    return t;
  }();
  return info;
}

}  // namespace imaging
