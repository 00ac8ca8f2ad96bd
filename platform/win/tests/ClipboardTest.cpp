/*
 * Checks the clipboard rules: text can be set, emptied or read only while the clipboard is open,
 * only one opener at a time, the format stays available after closing, and a window system reset
 * empties it.
 */
#include <gtest/gtest.h>

#include "platform/win/WindowSystem.h"

namespace win {
namespace {

TEST(ClipboardTest, TextNeedsTheClipboardOpenAndOneOpenerAtATime) {
  ResetWindowSystem();
  EXPECT_FALSE(SetClipboardText("x")) << "not open";
  EXPECT_FALSE(EmptyClipboard());
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_FALSE(OpenClipboard(0)) << "already open";
  EXPECT_FALSE(GetClipboardText().has_value()) << "empty at start";
  EXPECT_TRUE(EmptyClipboard());
  // Non-ASCII text must come back unchanged.
  EXPECT_TRUE(SetClipboardText("grüße"));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(GetClipboardText().has_value()) << "reading needs it open";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_EQ(GetClipboardText(), "grüße");
  CloseClipboard();
  ResetWindowSystem();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "a reset empties it";
}

}  // namespace
}  // namespace win
