// The packer's command line: which files go into which components, with
// which targets and flags.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace pkpack {

struct PackJob {
  std::filesystem::path output;
  std::vector<uint8_t> archive;  // the stub followed by the archive
};

// Reads the arguments (without the program name) and the files they name.
// Throws std::invalid_argument with a message for the user on bad usage and
// std::runtime_error when a file cannot be read.
PackJob PackFromArguments(const std::vector<std::string>& args);

extern const char* const kPackerUsage;

}  // namespace pkpack
