// Numbered automation errors: the only errors that cross a dispatch call.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace automation {

// Error numbers of the automation layer that the system's code raises or tests for.
enum ErrorNumber : int32_t {
  kErrInvalidCall = 5,          // "Invalid procedure call or argument"
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrSubscript = 9,
  kErrTypeMismatch = 13,
  kErrObjectNotSet = 91,
  kErrCantCreate = 429,
  kErrNoSuchMember = 438,
  kErrArgNotOptional = 449,
  kErrWrongArgCount = 450,
  kErrReadOnly = 382,           // property cannot be set
  kErrWriteOnly = 394,          // property cannot be read
};

class Error : public std::runtime_error {
 public:
  Error(int32_t number, std::string source, std::string description);
  // An error with the layer's standard description for the number.
  explicit Error(int32_t number, std::string source = {});

  int32_t number() const { return number_; }
  const std::string& source() const { return source_; }
  const std::string& description() const { return description_; }

 private:
  int32_t number_;
  std::string source_;
  std::string description_;
};

std::string standardDescription(int32_t number);

}  // namespace automation
