/*
 * Checks grouping and sorting through the typed members, then bad-index handling through both the
 * typed members and the automation dispatch ids. Each test gets its list from the class registry,
 * so a missing registration fails at the first assertion.
 */
#include <gtest/gtest.h>

#include "platform/automation/Error.h"
#include "platform/keylist/SortedKeyList.h"

namespace keylist {
namespace {

using automation::Variant;

TEST(SortedKeyList, GroupsItemsUnderDistinctKeysAndSortsThem) {
  auto list = CreateSortedKeyList();
  ASSERT_TRUE(list);
  // Keys as the render export makes them, items as organizer numbers.
  const std::pair<const char*, int32_t> adds[] = {
      {"wood.bmp|-0000000016777216", 1}, {"DUMMY_WHITE.BMP|-0000000008355712", 2},
      {"wood.bmp|-0000000016777216", 3}, {"DUMMY_WHITE.BMP|0000000000000001", 4},
      {"DUMMY_WHITE.BMP|-0000000008355712", 5}};
  std::vector<int32_t> indices;
  for (const auto& [key, item] : adds) {
    list->AddKey(key);
    indices.push_back(list->LastKeyIndex());
    EXPECT_TRUE(list->AddKeyItem(list->LastKeyIndex(), item));
  }
  // Five adds hold three distinct keys. The third add repeats the first key and the fifth repeats
  // the second, so they reuse indices 0 and 1.
  EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 0, 2, 1}));
  ASSERT_EQ(list->KeyCount(), 3);

  list->SortKeys(true);
  // Byte order puts upper-case 'D' before lower-case 'w', and within the two DUMMY_WHITE keys it
  // puts '-' before '0'.
  EXPECT_EQ(list->Key(0), "DUMMY_WHITE.BMP|-0000000008355712");
  EXPECT_EQ(list->Key(1), "DUMMY_WHITE.BMP|0000000000000001");
  EXPECT_EQ(list->Key(2), "wood.bmp|-0000000016777216");
  EXPECT_EQ(list->LastKeyIndex(), 0);  // follows "DUMMY_WHITE.BMP|-...8355712"
  // Items keep their add order: the first sorted key collected items 2 and 5, the wood key 1 and
  // 3.
  EXPECT_EQ(list->KeyItemCount(0), 2);
  EXPECT_EQ(list->KeyItemAt(0, 0), 2);
  EXPECT_EQ(list->KeyItemAt(0, 1), 5);
  EXPECT_EQ(list->KeyItem(2), 1);
  EXPECT_EQ(list->KeyItemAt(2, 1), 3);

  // Adding a present key after sorting finds it at its new place.
  list->AddKey("wood.bmp|-0000000016777216");
  EXPECT_EQ(list->LastKeyIndex(), 2);
  EXPECT_EQ(list->KeyCount(), 3);
}

TEST(SortedKeyList, BadIndicesAreRefusedTypedAndRaisedThroughAutomation) {
  auto list = CreateSortedKeyList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->LastKeyIndex(), -1);
  EXPECT_FALSE(list->AddKeyItem(0, 7));
  EXPECT_EQ(list->KeyItem(-1), 0);
  EXPECT_EQ(list->KeyItemAt(0, 0), 0);

  // These dispatch ids follow typeInfo: 1 is AddKey, 5 AddKeyItem, 3 KeyCount, 7 KeyItemCount and
  // 8 KeyItemAt.
  list->callId(1, {Variant("a")});
  list->callId(5, {Variant(int32_t(0)), Variant(int32_t(42))});
  EXPECT_EQ(list->getId(3).toI4(), 1);
  EXPECT_EQ(list->callId(8, {Variant(int32_t(0)), Variant(int32_t(0))}).toI4(), 42);
  // With only one key, both 1 and -1 are out of range and must raise the subscript error.
  for (const auto& args : {std::vector<Variant>{Variant(int32_t(1))}, std::vector<Variant>{Variant(int32_t(-1))}}) {
    try {
      list->callId(7, args);
      ADD_FAILURE() << "no error for a bad key index";
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.number(), automation::kErrSubscript);
    }
  }
  // Key 0 holds one item, so position 1 is refused even though the key index is good.
  EXPECT_THROW(list->callId(8, {Variant(int32_t(0)), Variant(int32_t(1))}), automation::Error);
}

}  // namespace
}  // namespace keylist
