// The loopback portal as a program, for trying the main program by hand:
//   zimview_portal [--settings] [--language 0|1] [project.zuv]
// serves the portal of the tests on 127.0.0.1 (the project file as the
// offers' ".emo" link), prints its address, and with --settings makes it the
// main program's portal for this user and registers the page control library
// beside this program (libKV_ZMRT.so) as the installer would; --language
// stores the language choice. It serves until its input ends or it is
// stopped, and prints each request (method, path and query, body).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "controls/services/CLS_Registry.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "shell/Settings.h"
#include "shell/modLanguage.h"
#include "shell/tests/PortalServer.h"

namespace {

// The rows the installer's registration of the page control writes.
void RegisterPageControl() {
  std::error_code ec;
  const auto library = std::filesystem::canonical("/proc/self/exe", ec).parent_path() / "libKV_ZMRT.so";
  if (ec || !std::filesystem::exists(library, ec)) {
    std::cerr << "zimview_portal: no page control library at " << library << "\n";
    return;
  }
  const char* const progId = "KV_ZMRT.TControl";
  const char* const clsid = "{D6F1A2B3-5E7C-4A19-9B0D-2C8E4F6A7B31}";
  kevor::CLS_Registry reg(kevor::CLS_Registry::Options{"Zimview.CLS_Registry", true});
  reg.ClassKey(kevor::CLS_Registry::HKEY_CLASSES_ROOT);
  const std::pair<std::string, std::string> rows[] = {
      {std::string(progId) + "\\CLSID", clsid},
      {std::string("CLSID\\") + clsid + "\\InprocServer32", winfs::ToWindows(library)},
  };
  for (const auto& [key, value] : rows) {
    reg.SectionKey(key);
    reg.CreateKey();
    reg.ValueKey("");
    reg.ValueType(1);
    reg.Value(automation::Variant(value));
  }
}

}  // namespace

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
    RegisterPageControl();
  }
  if (language == 0 || language == 1) {
    const char b[4] = {static_cast<char>(language), 0, 0, 0};
    winfs::WriteFileBytes(zimview::LanguageFile(), std::string_view(b, 4));
  }
  std::printf("%s\n", portal.base().c_str());
  std::fflush(stdout);
  portal.SetRequestHook([](const webtest::PageServer::Request& r) {
    std::printf("%s %s%s%s\n", r.method.c_str(), r.target.c_str(), r.body.empty() ? "" : " ", r.body.c_str());
    std::fflush(stdout);
  });
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
