// Invariants stated in code. Built with KV_CHECKS (the sanitizer build of the
// folders that ask for it), a failed check prints where it is, what it
// states and both operands, and aborts; otherwise the checks compile to
// nothing, and their operands are not evaluated.
#pragma once

#if defined(KV_CHECKS)
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>

namespace kvbase {

template <class L, class R>
[[noreturn]] void CheckFailed(const char* file, int line, const char* stated, const L& left, const R& right) {
  std::ostringstream text;
  text.precision(std::numeric_limits<double>::max_digits10);  // numbers that differ look different
  text << file << ':' << line << ": check failed: " << stated << " (" << left << " vs " << right << ")\n";
  std::cerr << text.str() << std::flush;
  std::abort();
}

}  // namespace kvbase

#define KV_CHECK_OP(a, op, b)                                                                 \
  do {                                                                                        \
    const auto& kv_check_left = (a);                                                          \
    const auto& kv_check_right = (b);                                                         \
    if (!(kv_check_left op kv_check_right)) [[unlikely]]                                      \
      ::kvbase::CheckFailed(__FILE__, __LINE__, #a " " #op " " #b, kv_check_left, kv_check_right); \
  } while (false)
#else
#define KV_CHECK_OP(a, op, b) \
  do {                        \
    if (false) {              \
      (void)(a);              \
      (void)(b);              \
    }                         \
  } while (false)
#endif

#define KV_CHECK_EQ(a, b) KV_CHECK_OP(a, ==, b)
#define KV_CHECK_NE(a, b) KV_CHECK_OP(a, !=, b)
#define KV_CHECK_LT(a, b) KV_CHECK_OP(a, <, b)
#define KV_CHECK_LE(a, b) KV_CHECK_OP(a, <=, b)
#define KV_CHECK_GE(a, b) KV_CHECK_OP(a, >=, b)
