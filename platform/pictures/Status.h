// Outcome of reading or writing a picture. Every reader reports one of these
// instead of crashing or guessing on bad input.
#pragma once

namespace pictures {

enum class Status {
  Ok = 0,
  FileNotFound,   // no file at the path
  ReadError,      // the file exists but could not be read
  WriteError,     // the target could not be written
  UnknownFormat,  // not a picture format that is read here
  Unsupported,    // a known format in a variant that is not read (e.g. a PNG icon image)
  Truncated,      // the data ends before the picture does
  Corrupt,        // inconsistent headers or data
  TooLarge,       // dimensions beyond the decoder's caps
  NotABitmap,     // saving asks for a bitmap picture
};

const char* StatusText(Status s);

}  // namespace pictures
