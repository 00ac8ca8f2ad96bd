// kvpack: builds a setup archive, standalone or behind the installer program.
#include <fstream>
#include <iostream>

#include "installer/packer/PackerCommandLine.h"

// Exits with 0 once written, 2 for bad usage (also printing kPackerUsage), and 1 for unreadable
// inputs, an oversized archive or a failed write.
int main(int argc, char** argv) {
  try {
    const pkpack::PackJob job = pkpack::PackFromArguments({argv + 1, argv + argc});
    std::ofstream out(job.output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(job.archive.data()), static_cast<std::streamsize>(job.archive.size()));
    // An output that could not be opened ends here too, as the stream stays failed through write
    // and flush.
    if (!out.flush()) {
      std::cerr << "kvpack: cannot write " << job.output << "\n";
      return 1;
    }
    return 0;
  } catch (const std::invalid_argument& e) {
    std::cerr << "kvpack: " << e.what() << "\n" << pkpack::kPackerUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "kvpack: " << e.what() << "\n";
    return 1;
  }
}
