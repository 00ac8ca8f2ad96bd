/*
 * Builds the read-result object from a reader's ReadState and offers it to automation callers. The
 * constructor makes sure the state has a buffer and that the count read fits it, so every accessor
 * can rely on both. The getters turn the 64-bit counts into clamped 32-bit values. typeInfo builds
 * the seven-property table once and all instances share it.
 */
#include "platform/net/AsyncProperty.h"

#include <algorithm>

namespace net {

namespace {
// Negative counts report as 0 and anything above INT32_MAX as INT32_MAX, so 5,000,000,000 bytes
// reads as 2,147,483,647.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); }
}  // namespace

AsyncProperty::AsyncProperty(std::string propertyName, std::string target, int32_t asyncType, ReadState state)
    : propertyName_(std::move(propertyName)), target_(std::move(target)), asyncType_(asyncType), state_(std::move(state)) {
  // A state without a buffer gets an empty one, so data() and Value() always have something to
  // dereference.
  if (!state_.data) state_.data = std::make_shared<ReadBuffer>();
  // The count read never exceeds the buffer's size, so the copy in Value stays within the buffer.
  state_.bytesRead = std::min(state_.bytesRead, state_.data->size());
}

int32_t AsyncProperty::BytesMax() const { return Clamp32(state_.bytesMax); }
int32_t AsyncProperty::BytesRead() const { return Clamp32(state_.bytesRead); }

const ReadBuffer& AsyncProperty::data() const { return *state_.data; }

automation::Variant AsyncProperty::Value() const { return automation::Variant(state_.data->copy(state_.bytesRead)); }

const automation::TypeInfo& AsyncProperty::typeInfo() const {
  using automation::Args;
  using automation::Variant;
  // Built on the first call only; properties get dispatch ids 0 to 6.
  static const automation::TypeInfo info = [] {
    automation::TypeInfo t("AsyncProperty");
    automation::Members<AsyncProperty>(t)
        .prop(0, "Value", [](AsyncProperty& p, Args&) { return p.Value(); })
        .prop(1, "PropertyName", [](AsyncProperty& p, Args&) { return Variant(p.PropertyName()); })
        .prop(2, "Target", [](AsyncProperty& p, Args&) { return Variant(p.Target()); })
        .prop(3, "AsyncType", [](AsyncProperty& p, Args&) { return Variant(p.AsyncType()); })
        .prop(4, "BytesMax", [](AsyncProperty& p, Args&) { return Variant(p.BytesMax()); })
        .prop(5, "BytesRead", [](AsyncProperty& p, Args&) { return Variant(p.BytesRead()); })
        .prop(6, "Status", [](AsyncProperty& p, Args&) { return Variant(p.Status()); });
    return t;
  }();
  return info;
}

}  // namespace net
