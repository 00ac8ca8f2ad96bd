/*
 * Turns a Status into a fixed English phrase for messages.
 */
#include "platform/pictures/Status.h"

namespace pictures {

const char* StatusText(Status s) {
  switch (s) {
    case Status::Ok: return "ok";
    case Status::FileNotFound: return "file not found";
    case Status::ReadError: return "file could not be read";
    case Status::WriteError: return "file could not be written";
    case Status::UnknownFormat: return "not a known picture format";
    case Status::Unsupported: return "picture variant not supported";
    case Status::Truncated: return "picture data is truncated";
    case Status::Corrupt: return "picture data is corrupt";
    case Status::TooLarge: return "picture dimensions are too large";
    case Status::NotABitmap: return "picture is not a bitmap";
  }
  // This is reached only for a value outside the listed enumerators, such as one cast from an
  // integer.
  return "unknown status";
}

}  // namespace pictures
