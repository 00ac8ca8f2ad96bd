// For tests: an environment variable set (or, with a null value, unset) for
// the life of the object, then restored. It changes the environment, so
// only while the process runs no other thread that reads it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace kvbase {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace kvbase
