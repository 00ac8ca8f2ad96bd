// A working folder held open while one reading writes its files into it.
// The files are written under the exact names given, without looking each
// name up again without regard to case: the reading chose the names and the
// folder holds no other spelling of them. They are working files that no one
// reads while they are written, so they are written in place.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kevor {

class WorkingFiles {
 public:
  // The program's Windows-style path; the folder is made when missing.
  explicit WorkingFiles(const std::string& folder);
  ~WorkingFiles();
  WorkingFiles(const WorkingFiles&) = delete;
  WorkingFiles& operator=(const WorkingFiles&) = delete;

  // The file `leaf` with these bytes as its whole content.
  bool Write(const std::string& leaf, std::span<const uint8_t> bytes);
  bool Remove(const std::string& leaf);
  // Whether the folder holds a folder of exactly that name.
  bool HasFolder(const std::string& leaf) const;

 private:
  std::string folder_;
  int fd_ = -1;
};

}  // namespace kevor
