// The main program's settings whose values are ours to choose: the portal,
// the maker's homepage, the copyright line, the translation service, and
// whether the program makes itself the desktop's opener of projects. Each
// can be changed under HKEY_CURRENT_USER "Software\KEVOR\3D Zimmerix\Zimview".
#pragma once

#include <string>

namespace zimview {

struct Settings {
  std::string PortalAddress = "http://portal.zqb.example";
  std::string PortalName = "ZQB-Immo";
  std::string HomepageAddress = "http://www.zqb.example";
  std::string CopyrightNotice = "(c) ZQB";
  std::string TranslationServiceURL = "http://translate.zqb.example/translate";
  // Write the desktop entry and MIME type at start ("DesktopAssociation",
  // a number; 0 turns it off). Off by default in test runs.
  bool DesktopAssociation = true;

  static constexpr const char* kKey = "Software\\KEVOR\\3D Zimmerix\\Zimview";
  // Defaults, overridden by the values present in the registry.
  static Settings Load();
};

}  // namespace zimview
