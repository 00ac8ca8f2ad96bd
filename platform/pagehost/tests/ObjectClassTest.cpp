// The classes a page's <object> elements name: how the attribute reads, which
// a page may place, and how the registry leads to a library.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/pagehost/ObjectClass.h"
#include "platform/registry/Registry.h"

namespace {

void SetDefault(const std::string& key, const std::string& value) {
  winreg::HKEY k = 0;
  ASSERT_EQ(winreg::RegCreateKeyEx(winreg::HKEY_CLASSES_ROOT, key, 0, "", 0, winreg::KEY_WRITE, nullptr, &k, nullptr),
            winreg::ERROR_SUCCESS);
  winreg::RegSetValueEx(k, "", 0, winreg::REG_SZ, reinterpret_cast<const uint8_t*>(value.c_str()),
                        static_cast<uint32_t>(value.size() + 1));
  winreg::RegCloseKey(k);
}

TEST(ObjectClass, ClassIdsReadAsTheRegistryNamesThem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"clsid:D6F1A2B3-5E7C-4A19-9B0D-2C8E4F6A7B31", "{D6F1A2B3-5E7C-4A19-9B0D-2C8E4F6A7B31}"},
      {"  CLSID:{d6f1a2b3-5e7c-4a19-9b0d-2c8e4f6a7b31}\t", "{d6f1a2b3-5e7c-4a19-9b0d-2c8e4f6a7b31}"},
      {" KV_ZMRT.TControl ", "KV_ZMRT.TControl"},
      {"clsid:", "clsid:"},
      {"", ""},
  };
  for (const auto& [attribute, id] : cases) EXPECT_EQ(pagehost::ClassIdOf(attribute), id) << attribute;
}

// The system's page classes without regard to the case of their ASCII
// letters; nothing else, however close.
TEST(ObjectClass, OnlyThePageClassesArePlaceable) {
  for (const char* id : {"{D6F1A2B3-5E7C-4A19-9B0D-2C8E4F6A7B31}", "{d6f1a2b3-5e7c-4a19-9b0d-2c8e4f6a7b31}",
                         "kv_zmrt.tcontrol", "KV_PUBLICLOADER.PUBLICHTTP"})
    EXPECT_TRUE(pagehost::PagePlaceable(id)) << id;
  for (const char* id : {"KV_ZMRT.TControl2", "KV_ZMRT", "", "Shell.Application", "{D6F1A2B3-5E7C-4A19-9B0D-2C8E4F6A7B3}"})
    EXPECT_FALSE(pagehost::PagePlaceable(id)) << id;
  pagehost::SetPageClasses({"Mein.Test"});
  EXPECT_TRUE(pagehost::PagePlaceable("MEIN.TEST"));
  EXPECT_FALSE(pagehost::PagePlaceable("kv_zmrt.tcontrol"));
  pagehost::SetPageClasses({});
  EXPECT_TRUE(pagehost::PagePlaceable("kv_zmrt.tcontrol"));
}

TEST(ObjectClass, TheRegistryLeadsToALibraryOnlyThroughWholeKeys) {
  winfs::ScopedUserBase base;
  winreg::SetStoreFile({});
  const std::string id = "{11111111-2222-3333-4444-555555555555}";
  SetDefault("CLSID\\" + id + "\\InprocServer32", "C:\\Programme\\Fehlt\\fehlt.dll");
  SetDefault("Test.Klasse\\CLSID", id);
  // A programmatic id whose class id walks into another key.
  SetDefault("Test.Umweg\\CLSID", id + "\\InprocServer32");
  EXPECT_EQ(pagehost::RegisteredLibrary(id), "C:\\Programme\\Fehlt\\fehlt.dll");
  EXPECT_EQ(pagehost::RegisteredLibrary("Test.Klasse"), "C:\\Programme\\Fehlt\\fehlt.dll");
  EXPECT_EQ(pagehost::RegisteredLibrary("Test.Umweg"), "");
  // A name with a separator of its own reaches no key below it.
  EXPECT_EQ(pagehost::RegisteredLibrary("CLSID\\" + id), "");
  EXPECT_EQ(pagehost::RegisteredLibrary("Test.Klasse\\..\\Test.Klasse"), "");
  EXPECT_EQ(pagehost::RegisteredLibrary("Nicht.Da"), "");
  // A registered library that is not there: the class is not loaded, and
  // nothing else happens.
  EXPECT_FALSE(pagehost::EnsureClassLoaded(id));
  EXPECT_FALSE(pagehost::EnsureClassLoaded("Nicht.Da"));
}

}  // namespace
