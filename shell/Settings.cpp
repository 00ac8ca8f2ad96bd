/*
 * Loads settings from the current user's registry section, starting from the struct's defaults.
 * Each value is read with the current field as the registry object's default, and CarryOn ignores
 * failures, so a missing or unreadable value keeps the default. A non-empty KV_TEST other than "0"
 * turns DesktopAssociation off before the read, but a stored value still overrides it.
 */
#include "shell/Settings.h"

#include <cstdlib>

#include "controls/services/CLS_Registry.h"
#include "shell/ControlHost.h"

namespace zimview {

namespace {

void ReadText(kevor::CLS_Registry& reg, const char* name, std::string* value) {
  reg.ValueKey(name);
  reg.Default(automation::Variant(*value));
  CarryOn([&] { *value = reg.Value().toString(); });
}

}  // namespace

Settings Settings::Load() {
  Settings s;
  const char* test = std::getenv("KV_TEST");
  if (test && *test && std::string_view(test) != "0") s.DesktopAssociation = false;
  kevor::CLS_Registry reg(kevor::CLS_Registry::Options{"Zimview.CLS_Registry", true});
  reg.ClassKey(kevor::CLS_Registry::HKEY_CURRENT_USER);
  reg.SectionKey(kKey);
  if (!reg.KeyExists()) return s;
  ReadText(reg, "PortalAddress", &s.PortalAddress);
  ReadText(reg, "PortalName", &s.PortalName);
  ReadText(reg, "HomepageAddress", &s.HomepageAddress);
  ReadText(reg, "CopyrightNotice", &s.CopyrightNotice);
  ReadText(reg, "TranslationServiceURL", &s.TranslationServiceURL);
  // Stored as a number; any nonzero value turns the association on.
  reg.ValueKey("DesktopAssociation");
  reg.Default(automation::Variant(int32_t(s.DesktopAssociation ? 1 : 0)));
  CarryOn([&] { s.DesktopAssociation = reg.Value().toI4() != 0; });
  return s;
}

}  // namespace zimview
