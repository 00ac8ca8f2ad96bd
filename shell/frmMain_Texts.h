// The main window's texts in both languages.
#pragma once

#include <string>
#include <vector>

namespace zimview::Texts {

struct BarText {
  int bar;  // KVM number
  const char* titleDe;
  const char* tipDe;
  const char* titleEn;
  const char* tipEn;
};
// KVM1, 2, 3, 4, 5, 7, 8, 9 in the order the loading step sets them.
const std::vector<BarText>& BarTexts();

// Items of a menu bar (KVM1, 2, 3, 4, 8, 9) in the language; the FILE menu's
// first item begins with the portal's name.
std::vector<std::string> MenuItems(int bar, bool english, const std::string& portalName);
// The bars whose items the loading step builds, in its order.
const std::vector<int>& MenuBars();

std::vector<std::string> ComboEntries(int box, bool english);
std::string ComboTip(int box, bool english);
std::string CategoryLabel(int index, bool english);
std::string NaviTip(int index, bool english);
std::string WindowButtonTip(int index, bool english);
// "ZQB • 3D-Zimmerix • Version " and the version.
std::string TitleText();

}  // namespace zimview::Texts
