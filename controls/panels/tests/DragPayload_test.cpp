/*
 * Checks the text format that the panels write and the drop side reads. Each builder writes
 * KIND|value, Split takes the text apart at its first bar, and NumberValue, PathValue and SourceOf
 * read the parts and the source panel's name.
 */
#include <gtest/gtest.h>

#include "controls/panels/DragPayload.h"

using namespace kevor::DragPayload;

TEST(DragPayload, PanelsWriteWhatTheDropReads) {
  struct {
    std::string payload;
    const char* kind;
    const char* value;
  } cases[] = {
      {Color(16777215), "COLOR", "16777215"},
      {Color(0), "COLOR", "0"},  // black is a colour like any other
      {Color(0x80000005u), "COLOR", "2147483653"},
      {Transparency(10), "TRANSPARENCY", "10"},
      {Texture("C:\\DB\\TEXTURES\\Holz\\Eiche.BMP"), "TEXTURE", "C:\\DB\\TEXTURES\\Holz\\Eiche.BMP"},
      {Object("C:\\DB\\OBJECTS\\Stühle\\Fehlt.DMO"), "OBJECT", "C:\\DB\\OBJECTS\\Stühle\\Fehlt.DMO"},
  };
  // Every case must survive Split and must also equal kind, bar and value joined, so the builders
  // add nothing around the two parts.
  for (const auto& c : cases) {
    auto parts = Split(c.payload);
    ASSERT_TRUE(parts) << c.payload;
    EXPECT_EQ(parts->kind, c.kind);
    EXPECT_EQ(parts->value, c.value);
    EXPECT_EQ(c.payload, std::string(c.kind) + "|" + c.value);
  }
}

TEST(DragPayload, DropSplitsTagsAndReadsValues) {
  EXPECT_FALSE(Split(""));
  EXPECT_FALSE(Split("COLOR 255"));  // a tag without "|" is ignored
  // The kind comes back upper-cased. The value ends at the next bar and keeps its spaces, so
  // "rest" is lost.
  auto p = Split("color|  255xyz|rest");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->kind, "COLOR");
  EXPECT_EQ(p->value, "  255xyz");
  p = Split("|");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->kind, "");
  EXPECT_EQ(p->value, "");

  struct {
    const char* value;
    std::optional<int32_t> want;
  } numbers[] = {{"  255xyz", 255}, {"abc", 0}, {"", 0},      {"2.5", 2},  {"3.5", 4},
                 {"1e10", std::nullopt}, {"9e999", std::nullopt}, {"-7", -7}, {"1 0", 10}};
  for (const auto& n : numbers) EXPECT_EQ(NumberValue(n.value), n.want) << n.value;
  EXPECT_EQ(PathValue("  C:\\a b.BMP  "), "C:\\a b.BMP");

  // Panel names match regardless of case, and any other name is Other.
  EXPECT_EQ(SourceOf("ListPanel"), Source::ListPanel);
  EXPECT_EQ(SourceOf("TOMTEXTUR"), Source::TomTextur);
  EXPECT_EQ(SourceOf("tomObject"), Source::TomObject);
  EXPECT_EQ(SourceOf("KameraList"), Source::Other);
}
