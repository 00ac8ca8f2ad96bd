// The loopback portal as a program, for trying the main program by hand:
//   zimview_portal [--settings] [--language 0|1] [project.zuv]
// serves the portal of the tests on 127.0.0.1 (the project file as the
// offers' ".emo" link), prints its address, and with --settings makes it the
// main program's portal for this user; --language stores the language
// choice. It serves until its input ends or it is stopped.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "controls/services/CLS_Registry.h"
#include "platform/fs/Files.h"
#include "shell/Settings.h"
#include "shell/modLanguage.h"
#include "shell/tests/PortalServer.h"

int main(int argc, char** argv) {
  bool settings = false;
  int language = -1;
  std::string project;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--settings") settings = true;
    else if (a == "--language" && i + 1 < argc) language = std::atoi(argv[++i]);
    else project = a;
  }
  std::string bytes;
  if (!project.empty()) {
    std::ifstream in(project, std::ios::binary);
    if (!in) {
      std::cerr << "zimview_portal: cannot read " << project << "\n";
      return 1;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  zimtest::PortalServer portal(bytes);
  if (settings) {
    kevor::CLS_Registry reg(kevor::CLS_Registry::Options{"Zimview.CLS_Registry", true});
    reg.ClassKey(kevor::CLS_Registry::HKEY_CURRENT_USER);
    reg.SectionKey(zimview::Settings::kKey);
    reg.CreateKey();
    reg.ValueKey("PortalAddress");
    reg.ValueType(1);  // a string
    reg.Value(automation::Variant(portal.base()));
  }
  if (language == 0 || language == 1) {
    const char b[4] = {static_cast<char>(language), 0, 0, 0};
    winfs::WriteFileBytes(zimview::LanguageFile(), std::string_view(b, 4));
  }
  std::printf("%s\n", portal.base().c_str());
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
