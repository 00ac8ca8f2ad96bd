/*
 * Maps the layer's error numbers to fixed English descriptions and builds Error values from them.
 * The two-argument constructor takes the text from standardDescription. The full constructor
 * stores the description both as the std::runtime_error message and in description(), so what()
 * and description() agree.
 */
#include "platform/automation/Error.h"

namespace automation {

std::string standardDescription(int32_t number) {
  switch (number) {
    case kErrInvalidCall: return "Invalid procedure call or argument";
    case kErrOverflow: return "Overflow";
    case kErrOutOfMemory: return "Out of memory";
    case kErrSubscript: return "Subscript out of range";
    case kErrTypeMismatch: return "Type mismatch";
    case kErrObjectNotSet: return "Object variable or With block variable not set";
    case kErrCantCreate: return "ActiveX component can't create object";
    case kErrNoSuchMember: return "Object doesn't support this property or method";
    case kErrArgNotOptional: return "Argument not optional";
    case kErrWrongArgCount: return "Wrong number of arguments or invalid property assignment";
    case kErrReadOnly: return "Property cannot be set";
    case kErrWriteOnly: return "Property cannot be read";
    // Any number not listed, including application-defined numbers, gets this generic text.
    default: return "Application-defined or object-defined error";
  }
}

Error::Error(int32_t number, std::string source, std::string description)
    : std::runtime_error(description), number_(number), source_(std::move(source)),
      description_(std::move(description)) {}

// Delegating keeps what() equal to the standard text for the number, just as the full constructor
// does for a given description.
Error::Error(int32_t number, std::string source)
    : Error(number, std::move(source), standardDescription(number)) {}

}  // namespace automation
