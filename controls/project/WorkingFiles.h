// A working folder held open while one reading writes its files into it.
// The files are written under the exact names given, without looking each
// name up again without regard to case: the reading chose the names and the
// folder holds no other spelling of them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kevor {

class WorkingFiles {
 public:
  explicit WorkingFiles(const std::string& folder);  // the program's Windows-style path
  ~WorkingFiles();
  WorkingFiles(const WorkingFiles&) = delete;
  WorkingFiles& operator=(const WorkingFiles&) = delete;

  // Replaces the file `leaf` as a whole, as winfs::WriteFileBytes does.
  bool Write(const std::string& leaf, std::span<const uint8_t> bytes);
  // Whether the folder holds a folder of exactly that name.
  bool HasFolder(const std::string& leaf) const;

 private:
  std::string folder_;
  int fd_ = -1;
};

}  // namespace kevor
