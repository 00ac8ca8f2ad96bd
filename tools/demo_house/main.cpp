// Writes the demo house project and its catalogue into a folder:
//   make_demo_house <folder>
// gives <folder>/DEMOHAUS.ZUV and <folder>/DATABASE/{TEXTURES,OBJECTS}.
#include <cstdio>
#include <filesystem>

#include "tools/demo_house/DemoContent.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  using namespace kevor::demo;
  if (!WriteDemoCatalogue(out / "DATABASE") || !WriteCompressed(out / "DEMOHAUS.ZUV", ProjectBody(DemoHouse()))) {
    std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], out.c_str());
    return 1;
  }
  return 0;
}
