/*
 * Checks the registry accessor against raw registry calls on a store that starts empty for each
 * test. Each accessor comes from At, which sets the root, section, value name and type in that
 * order. PutRaw plants exact bytes for the reading tests, and GetRaw fetches what a write left
 * behind. Raised runs a call and returns the automation error it throws, so a test can compare
 * that error's number, source and description.
 */
#include <gtest/gtest.h>

#include "controls/services/CLS_Registry.h"
#include "platform/automation/Error.h"
#include "platform/fs/Folders.h"
#include "platform/registry/Registry.h"

using automation::Variant;
using kevor::CLS_Registry;

namespace {

class Registry : public ::testing::Test {
 protected:
  winfs::ScopedUserBase base;  // a fresh store for each test
  // Returns the registry to its default store before each test; the KVHttp tests switch to a file
  // store and back the same way.
  void SetUp() override { winreg::SetStoreFile({}); }

  // Type 1 asks for plain text. An empty value name addresses the key's default value, which is
  // what the association tests read through GetRaw(..., "").
  static CLS_Registry At(const char* section, const char* value = "", int32_t type = 1) {
    CLS_Registry r;
    r.ClassKey(CLS_Registry::HKEY_CURRENT_USER);
    r.SectionKey(section);
    r.ValueKey(value);
    r.ValueType(type);
    return r;
  }

  // Raw access to what the accessor wrote or is to read.
  static void PutRaw(winreg::HKEY root, const char* section, const char* name, uint32_t type, std::string bytes) {
    // ASSERT_EQ only returns from PutRaw, so a failed create still lets the calling test run on.
    // The bytes are stored exactly as given, with no terminator added, so a test can plant short
    // or damaged data.
    winreg::HKEY h = 0;
    ASSERT_EQ(winreg::RegCreateKeyEx(root, section, 0, "", 0, winreg::KEY_ALL_ACCESS, nullptr, &h, nullptr), 0);
    winreg::RegSetValueEx(h, name, 0, type, reinterpret_cast<const uint8_t*>(bytes.data()),
                          static_cast<uint32_t>(bytes.size()));
    winreg::RegCloseKey(h);
  }
  static std::pair<uint32_t, std::string> GetRaw(winreg::HKEY root, const std::string& section, const char* name) {
    winreg::HKEY h = 0;
    // A section that cannot be opened gives type 0 and "<no key>"; a missing value keeps the "<no
    // value>" text.
    if (winreg::RegOpenKeyEx(root, section, 0, winreg::KEY_READ, &h) != 0) return {0, "<no key>"};
    uint32_t type = 0, size = 0;
    std::string out = "<no value>";
    // The first query only learns the size, and the second fills a buffer of exactly that size. A
    // stored terminator therefore shows up as a trailing '\0' in the expected strings.
    if (winreg::RegQueryValueEx(h, name, nullptr, &type, nullptr, &size) == 0) {
      out.assign(size, '\0');
      winreg::RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<uint8_t*>(out.data()), &size);
    }
    winreg::RegCloseKey(h);
    return {type, out};
  }

  template <class F>
  static automation::Error Raised(F f) {
    try {
      f();
    } catch (const automation::Error& e) {
      return e;
    }
    // If no error comes, the test is marked failed and an error numbered 0 is returned, so the
    // field checks after it fail too rather than crash.
    ADD_FAILURE() << "no error raised";
    return automation::Error(0);
  }
};

}  // namespace

TEST_F(Registry, KeysAreTestedCreatedAndDeleted) {
  CLS_Registry r = At("Software\\KEVOR\\3D Zimmerix");
  EXPECT_FALSE(r.KeyExists());
  EXPECT_TRUE(r.CreateKey());
  EXPECT_TRUE(r.KeyExists());
  EXPECT_TRUE(r.CreateKey());  // opens the existing key
  r.SectionKey("SOFTWARE\\kevor");
  EXPECT_TRUE(r.KeyExists());

  // While the section has a sub-key the delete raises 26001, whose description quotes the class
  // key as a number and then the section.
  auto e = Raised([&] { r.DeleteKey(); });  // it still has a sub-key
  EXPECT_EQ(e.number(), 26001);
  EXPECT_EQ(e.source(), "KEVOR_ZM.CLS_Registry");
  EXPECT_EQ(e.description(), "Failed to delete registry Key: '-2147483647',Section: 'SOFTWARE\\kevor");
  r.SectionKey("Software\\KEVOR\\3D Zimmerix");
  EXPECT_TRUE(r.DeleteKey());
  EXPECT_FALSE(r.KeyExists());

  // The constructor takes the error source. Built with this source and false, the accessor answers
  // a delete of a missing section with false.
  CLS_Registry installer({"PKSTUB.CLS_Registry", false});
  installer.ClassKey(CLS_Registry::HKEY_CURRENT_USER);
  installer.SectionKey("Software\\Missing");
  EXPECT_FALSE(installer.DeleteKey());

  // Without ClassKey the create raises; its description then names only the section, and KeyExists
  // still just returns false.
  CLS_Registry bad({"ZMRTester.cRegistry", true});  // no root key set
  bad.SectionKey("x");
  e = Raised([&] { bad.CreateKey(); });
  EXPECT_EQ(e.number(), 26001);
  EXPECT_EQ(e.source(), "ZMRTester.cRegistry");
  EXPECT_EQ(e.description(), "Failed to create registry Key: 'x");
  EXPECT_FALSE(bad.KeyExists());
}

TEST_F(Registry, ReadsByStoredType) {
  const auto HKCU = winreg::HKEY_CURRENT_USER;
  // Each value is later read with a requested type of 99, and the accessor then reports the stored
  // type. Type 5 is read big-endian, so 01 02 gives 1*256+2 = 258.
  PutRaw(HKCU, "K", "be", 5, std::string("\x00\x00\x01\x02", 4));
  // Type 4 is read little-endian: FE FF FF FF gives -2.
  PutRaw(HKCU, "K", "le", 4, std::string("\xFE\xFF\xFF\xFF", 4));
  PutRaw(HKCU, "K", "short", 4, std::string("\x01", 1));  // damaged: missing bytes read as zero
  // The five stored bytes come back as four: the inner nulls stay, and the closing terminator is
  // dropped.
  PutRaw(HKCU, "K", "multi", 7, std::string("a\0b\0\0", 5));
  // The byte F6 reads back as ö in the expected "Möbel", and the terminator is dropped.
  PutRaw(HKCU, "K", "text", 1, std::string("M\xF6" "bel\0", 6));
  // Binary and untyped values come back with one zero byte appended: "ab" gives a, b, 0, and an
  // empty untyped value gives a single 0.
  PutRaw(HKCU, "K", "bin", 3, "ab");
  PutRaw(HKCU, "K", "none", 0, "");
  struct {
    const char* name;
    Variant want;
    int32_t type;
  } cases[] = {
      {"be", Variant(int32_t{258}), 5},
      {"le", Variant(int32_t{-2}), 4},
      {"short", Variant(int32_t{1}), 4},
      {"multi", Variant(std::string("a\0b\0", 4)), 7},
      {"text", Variant("Möbel"), 1},
      {"bin", Variant(std::vector<uint8_t>{'a', 'b', 0}), 3},
      {"none", Variant(std::vector<uint8_t>{0}), 0},
  };
  for (const auto& c : cases) {
    CLS_Registry r = At("K", c.name, 99);
    EXPECT_EQ(r.Value(), c.want) << c.name << ": " << automation::describe(r.Value());
    EXPECT_EQ(r.ValueType(), c.type) << c.name;
  }
}

TEST_F(Registry, UnreadableValuesGiveTheDefault) {
  // The section does not exist, so the read gives an Empty variant until Default is set. The
  // requested type stays 4 because nothing was read.
  CLS_Registry r = At("Software\\Nowhere", "x", 4);
  EXPECT_TRUE(r.Value().isEmpty());
  r.Default(Variant(int32_t{7}));
  EXPECT_EQ(r.Value(), Variant(int32_t{7}));
  EXPECT_EQ(r.ValueType(), 4);  // unchanged
  r.CreateKey();
  EXPECT_EQ(r.Value(), Variant(int32_t{7}));  // key there, value not

  // A text stored with no bytes at all has no text to read.
  PutRaw(winreg::HKEY_CURRENT_USER, "Software\\Nowhere", "empty", 1, "");
  // A text value stored with zero bytes raises invalid call instead of falling back to the
  // default.
  r.ValueKey("empty");
  EXPECT_EQ(Raised([&] { r.Value(); }).number(), automation::kErrInvalidCall);
}

TEST_F(Registry, WritesByValueType) {
  ::setenv("KV_CLS_REG", "expanded", 1);
  // valueType is the type asked of the accessor and storedType the raw type written. For text, a
  // %name% pair turns type 1 into 2, while "100%" and "%%" asked as 2 are stored as 1; "%a%" stays
  // 2.
  struct {
    int32_t valueType;
    Variant value;
    uint32_t storedType;
    std::string bytes;
  } cases[] = {
      {1, Variant("%WINDIR%\\x"), 2, std::string("%WINDIR%\\x\0", 11)},
      {2, Variant("100%"), 1, std::string("100%\0", 5)},
      {2, Variant("%%"), 1, std::string("%%\0", 3)},
      {2, Variant("%a%"), 2, std::string("%a%\0", 4)},
      {1, Variant("Straße"), 1, std::string("Stra\xDF" "e\0", 7)},
      {1, Variant(int32_t{42}), 1, std::string("42\0", 3)},
      {5, Variant(int16_t{1}), 4, std::string("\x01\x00\x00\x00", 4)},
      {4, Variant(int32_t{-2}), 4, std::string("\xFE\xFF\xFF\xFF", 4)},
      {3, Variant(std::vector<uint8_t>{1, 2, 0}), 3, std::string("\x01\x02\x00", 3)},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case writes a value of its own (v0, v1, ...), so GetRaw reads only that case's result.
    std::string name = "v" + std::to_string(n++);
    CLS_Registry r = At("Software\\A\\B\\C", name.c_str(), c.valueType);  // parents are created
    r.Value(c.value);
    auto [type, bytes] = GetRaw(winreg::HKEY_CURRENT_USER, "Software\\A\\B\\C", name.c_str());
    EXPECT_EQ(type, c.storedType) << name;
    EXPECT_EQ(bytes, c.bytes) << name;
  }

  // An expandable text reads back expanded, and the type read is 2.
  CLS_Registry r = At("Software\\A", "exp", 1);
  r.Value(Variant("%KV_CLS_REG%\\x"));
  // Asking for type 0 before the read lets the accessor report the stored type, 2, and expand the
  // variable set above.
  r.ValueType(0);
  EXPECT_EQ(r.Value(), Variant("expanded\\x"));
  EXPECT_EQ(r.ValueType(), 2);

  // A text with a number type writes nothing and reports nothing.
  r = At("Software\\A", "notanumber", 4);
  // No exception is raised here, so the only sign of the refusal is that GetRaw finds no value.
  r.Value(Variant("12"));
  EXPECT_EQ(GetRaw(winreg::HKEY_CURRENT_USER, "Software\\A", "notanumber").second, "<no value>");
}

TEST_F(Registry, WriteFailuresRaise) {
  // Each of these types refuses a text with the same number and description, which quotes the
  // class key, section, name and value.
  for (int32_t type : {7, 0, -1, 6, 8}) {
    CLS_Registry r = At("Software\\A", "v", type);
    auto e = Raised([&] { r.Value(Variant("abc")); });
    EXPECT_EQ(e.number(), -2147194455) << type;
    EXPECT_EQ(e.description(),
              "Failed to set registry value Key: '-2147483647',Section: 'Software\\A',Key: 'v' to value: 'abc'");
  }
  CLS_Registry r = At("Software\\A", "v", 3);
  // A text given for the binary type raises 26001 with the standard description for that number.
  auto e = Raised([&] { r.Value(Variant("not bytes")); });
  EXPECT_EQ(e.number(), 26001);
  EXPECT_EQ(e.description(), automation::standardDescription(26001));

  r = At("\\bad", "v", 1);  // the key cannot be created
  e = Raised([&] { r.Value(Variant(int32_t{5})); });
  EXPECT_EQ(e.number(), 26001);
  EXPECT_EQ(e.description(), "Failed to set registry value Key: '-2147483647',Section: '\\bad',Key: 'v' to value: '5'");
}

TEST_F(Registry, DeleteValueReportsByItsResult) {
  // DeleteValue returns true only when a value was actually removed, so a missing key and a
  // repeated delete both give false.
  CLS_Registry r = At("Software\\A", "v", 4);
  EXPECT_FALSE(r.DeleteValue());  // no key
  r.Value(Variant(int32_t{1}));
  EXPECT_TRUE(r.DeleteValue());
  EXPECT_FALSE(r.DeleteValue());
}

TEST_F(Registry, Enumeration) {
  CLS_Registry r = At("Software\\E");
  std::vector<std::string> names{"stale"};
  int32_t count = 99;
  // Even for a missing key the call returns true, clears the stale list and sets the count to 0.
  EXPECT_TRUE(r.EnumerateValues(names, count));  // missing key
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(names.empty());
  r.CreateKey();
  EXPECT_TRUE(r.EnumerateValues(names, count));  // no values
  EXPECT_EQ(count, 0);

  for (const char* v : {"Lastpath", "D3DDevice", "a"}) {
    r.ValueKey(v);
    r.Value(Variant("x"));
  }
  EXPECT_TRUE(r.EnumerateValues(names, count));
  EXPECT_EQ(count, 3);
  // Values are listed in the order they were written.
  EXPECT_EQ(names, (std::vector<std::string>{"Lastpath", "D3DDevice", "a"}));

  for (const char* k : {"Software\\E\\Zeta", "Software\\E\\alpha"}) At(k).CreateKey();
  EXPECT_TRUE(r.EnumerateSections(names, count));
  EXPECT_EQ(count, 2);
  // Sections come sorted without regard to case: "alpha" before "Zeta", although 'Z' sorts before
  // 'a' by byte value.
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Zeta"}));
  // EnumerateSections lists the sub-keys of the current section; a missing section gives true and
  // an empty list.
  r.SectionKey("Software\\None");
  EXPECT_TRUE(r.EnumerateSections(names, count));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(names.empty());
}

TEST_F(Registry, ExecutableAssociation) {
  CLS_Registry r;
  // The padded path is trimmed and quoted, the extension key points at the class, and the open
  // command appends "%1". With an icon index of -1 no DefaultIcon key is written.
  r.CreateEXEAssociation("  C:\\Prog\\a.exe ", "ZUV", "3D Projekt", "ZUV", "", false, "", false, "", false, "", -1);
  const auto HKCR = winreg::HKEY_CLASSES_ROOT;
  auto text = [&](const char* k) { return GetRaw(HKCR, k, "").second; };
  EXPECT_EQ(text(".ZUV"), std::string("ZUV\0", 4));
  EXPECT_EQ(text("ZUV"), std::string("3D Projekt\0", 11));
  EXPECT_EQ(text("ZUV\\shell\\open"), std::string("&Open\0", 6));
  EXPECT_EQ(text("ZUV\\shell\\open\\command"), std::string("\"C:\\Prog\\a.exe\" \"%1\"\0", 21));
  EXPECT_EQ(text("ZUV\\DefaultIcon"), "<no key>");
  EXPECT_EQ(GetRaw(HKCR, "ZUV\\shell\\open\\command", "").first, 1u);  // one "%": a plain text
  // The accessor is left on the classes root and on the last section it wrote.
  EXPECT_EQ(r.ClassKey(), CLS_Registry::HKEY_CLASSES_ROOT);
  EXPECT_EQ(r.SectionKey(), "ZUV\\shell\\open\\command");

  // A path that is already quoted is not quoted again. Each enabled verb gets its own switch (/p,
  // /a, /n), empty texts fall back to "&Print" and "&Install " plus the fourth argument, and index
  // 2 writes the icon as path,2.
  r.CreateEXEAssociation("\"C:\\P q\\b.exe\"", "EMO", "d", "emo", "Öffnen", true, "", true, "Neu", true, "", 2);
  EXPECT_EQ(text("EMO\\shell\\open"), std::string("\xD6" "ffnen\0", 7));
  EXPECT_EQ(text("EMO\\shell\\print"), std::string("&Print\0", 7));
  EXPECT_EQ(text("EMO\\shell\\print\\command"), std::string("\"C:\\P q\\b.exe\" /p \"%1\"\0", 23));
  EXPECT_EQ(text("EMO\\shell\\add"), std::string("&Install emo\0", 13));
  EXPECT_EQ(text("EMO\\shell\\add\\command"), std::string("\"C:\\P q\\b.exe\" /a \"%1\"\0", 23));
  EXPECT_EQ(text("EMO\\shell\\new"), std::string("Neu\0", 4));
  EXPECT_EQ(text("EMO\\shell\\new\\command"), std::string("\"C:\\P q\\b.exe\" /n \"%1\"\0", 23));
  EXPECT_EQ(text("EMO\\DefaultIcon"), std::string("\"C:\\P q\\b.exe\",2\0", 17));
  EXPECT_EQ(r.SectionKey(), "EMO\\DefaultIcon");  // the install verb came before the new verb
}

TEST_F(Registry, AdditionalAssociations) {
  CLS_Registry r;
  r.ClassKey(CLS_Registry::HKEY_CLASSES_ROOT);
  std::vector<Variant> four{Variant("view"), Variant("&View"), Variant("x"), Variant("extra")};
  // Entries must come in Name/Text/Command triples, so four entries raise before any key is
  // written.
  auto e = Raised([&] { r.CreateAdditionalEXEAssociations("ZUV", four); });
  EXPECT_EQ(e.number(), -2147194452);
  EXPECT_EQ(e.description(), "Invalid parameter list passed to CreateAdditionalEXEAssociations - expected Name/Text/Command");
  EXPECT_EQ(GetRaw(winreg::HKEY_CLASSES_ROOT, "ZUV", "").second, "<no key>");

  std::vector<Variant> three{Variant("view"), Variant("&View"), Variant("\"C:\\a.exe\" /v \"%1\"")};
  // A valid triple still raises while the class key has not been created.
  e = Raised([&] { r.CreateAdditionalEXEAssociations("ZUV", three); });
  EXPECT_EQ(e.number(), -2147194451);
  EXPECT_EQ(e.description(), "Error - attempt to create additional associations before class defined.");

  r.CreateEXEAssociation("C:\\a.exe", "ZUV", "d", "ZUV");
  // The list now holds two triples, so two verbs are added. Each command is stored exactly as
  // given, without quoting or "%1".
  three.insert(three.end(), {Variant("play"), Variant("&Play"), Variant("p")});
  r.CreateAdditionalEXEAssociations("ZUV", three);
  EXPECT_EQ(GetRaw(winreg::HKEY_CLASSES_ROOT, "ZUV\\shell\\view", "").second, std::string("&View\0", 6));
  EXPECT_EQ(GetRaw(winreg::HKEY_CLASSES_ROOT, "ZUV\\shell\\view\\command", "").second,
            std::string("\"C:\\a.exe\" /v \"%1\"\0", 19));
  EXPECT_EQ(GetRaw(winreg::HKEY_CLASSES_ROOT, "ZUV\\shell\\play\\command", "").second, std::string("p\0", 2));
}
