// The container's read-result object, handed to the progress and completion
// events of a read: its name, the sizes, and the bytes read so far (at
// completion, the whole content). Counts are 32-bit, as callers bind them.
#pragma once

#include <memory>
#include <string>

#include "platform/automation/Dispatch.h"
#include "platform/net/Reader.h"

namespace net {

// The kinds of read a container offers; only byte arrays are supported.
enum AsyncReadType : int32_t { vbAsyncTypeFile = 0, vbAsyncTypeByteArray = 1, vbAsyncTypePicture = 2 };

class AsyncProperty final : public automation::Dispatch {
 public:
  AsyncProperty(std::string propertyName, std::string target, int32_t asyncType, ReadState state);

  const automation::TypeInfo& typeInfo() const override;

  const std::string& PropertyName() const { return propertyName_; }
  const std::string& Target() const { return target_; }
  int32_t AsyncType() const { return asyncType_; }
  int32_t BytesMax() const;
  int32_t BytesRead() const;
  // Why the read failed; empty while it runs and after a success.
  const std::string& Status() const { return state_.message; }
  bool ok() const { return state_.ok(); }
  ReadOutcome outcome() const { return state_.outcome; }
  bool completed() const { return state_.outcome != ReadOutcome::Running; }

  // The bytes as an automation byte array, made on demand (a copy, read
  // back from the spill file for a large read).
  automation::Variant Value() const;
  // The bytes without copying them, for callers that save them to a file.
  const ReadBuffer& data() const;
  int64_t size() const { return state_.bytesRead; }

 private:
  std::string propertyName_, target_;
  int32_t asyncType_;
  ReadState state_;
};

}  // namespace net
