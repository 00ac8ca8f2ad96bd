/*
 * Tests window subclassing in the way message-target code does it. SetWindowLong with GWL_WNDPROC
 * installs a new procedure and returns the old one. The old one is kept in a window property and
 * reached through CallWindowProc, and MakeWndProc turns a function or lambda into the LONG value
 * these calls take. The tests cover two chained subclasses, unwinding in reverse order, property
 * lookup and removal, a procedure replacing itself during a call, and calls on unknown handles.
 */
#include "WinFixture.h"

namespace wintest {
namespace {

// A subclass in the manner of a message-target module: the replaced
// procedure is kept in a window property and the new one chains to it.
struct Hook {
  // Only the address of a Hook is stored and compared. Its id is never read.
  int id = 0;
};

// Chains to whatever this window stored under "OrgWndProc", so one function can serve every
// subclassed window.
LRESULT HookProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return CallWindowProc(static_cast<LONG>(GetProp(h, "OrgWndProc")), h, m, w, l);
}

class SubclassTest : public WinTest {};

TEST_F(SubclassTest, ReplacedProcedureSeesMessagesFirstChainsAndRestores) {
  const HWND h = top(10, 10, 50, 50);
  std::vector<std::string> trace;
  const LONG original = GetWindowLong(h, GWL_WNDPROC);
  ASSERT_NE(original, 0);

  // First subclass consumes mouse moves, passes everything else on.
  LONG first = MakeWndProc([&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    trace.push_back("first");
    // Returning without chaining keeps the move from the class procedure, so the log never shows
    // it.
    if (m == WM_MOUSEMOVE) return 7;
    return CallWindowProc(static_cast<LONG>(GetProp(hw, "Org1")), hw, m, w, l);
  });
  // SetWindowLong returns the procedure it replaces. That value is stored before any message is
  // sent, so the subclass can chain to it.
  SetProp(h, "Org1", static_cast<uintptr_t>(SetWindowLong(h, GWL_WNDPROC, first)));
  EXPECT_EQ(static_cast<LONG>(GetProp(h, "org1")), original);  // property names ignore case

  // Second subclass on top of the first.
  LONG second = MakeWndProc([&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    trace.push_back("second");
    return CallWindowProc(static_cast<LONG>(GetProp(hw, "Org2")), hw, m, w, l);
  });
  SetProp(h, "Org2", static_cast<uintptr_t>(SetWindowLong(h, GWL_WNDPROC, second)));
  EXPECT_EQ(static_cast<LONG>(GetProp(h, "Org2")), first);

  log().clear();
  EXPECT_EQ(SendMessage(h, WM_MOUSEMOVE, 0, 0), 7);
  // The newest subclass runs first, then the one it chains to.
  EXPECT_EQ(trace, (std::vector<std::string>{"second", "first"}));
  EXPECT_TRUE(got(h, WM_MOUSEMOVE).empty()) << "consumed by the first subclass";

  trace.clear();
  SendMessage(h, WM_USER + 1, 3, 4);
  EXPECT_EQ(trace, (std::vector<std::string>{"second", "first"}));
  ASSERT_EQ(got(h, WM_USER + 1).size(), 1u);
  EXPECT_EQ(got(h, WM_USER + 1)[0].wParam, 3u);

  // Unwinding in reverse order restores the class procedure.
  SetWindowLong(h, GWL_WNDPROC, static_cast<LONG>(RemoveProp(h, "Org2")));
  // RemoveProp returns the stored value and deletes the property, so the GetProp below yields 0.
  SetWindowLong(h, GWL_WNDPROC, static_cast<LONG>(RemoveProp(h, "Org1")));
  EXPECT_EQ(GetWindowLong(h, GWL_WNDPROC), original);
  EXPECT_EQ(GetProp(h, "Org1"), 0u);
  trace.clear();
  log().clear();
  SendMessage(h, WM_MOUSEMOVE, 0, 0);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(got(h, WM_MOUSEMOVE).size(), 1u);
}

TEST_F(SubclassTest, PlainFunctionHasOneValueAndPropertiesHoldAddresses) {
  const HWND a = top(0, 0, 10, 10);
  const HWND b = top(20, 0, 10, 10);
  // MakeWndProc gives the same value each time for the same plain function, so that value can be
  // installed on several windows.
  EXPECT_EQ(MakeWndProc(&HookProc), MakeWndProc(&HookProc));

  Hook hook{1};
  for (HWND h : {a, b}) {
    const LONG old = SetWindowLong(h, GWL_WNDPROC, MakeWndProc(&HookProc));
    SetProp(h, "MsgTarget", reinterpret_cast<uintptr_t>(&hook));
    SetProp(h, "OrgWndProc", static_cast<uintptr_t>(old));
  }
  EXPECT_EQ(reinterpret_cast<Hook*>(GetProp(a, "MsgTarget")), &hook);
  log().clear();
  SendMessage(b, WM_USER, 0, 0);
  EXPECT_EQ(got(b, WM_USER).size(), 1u) << "each window chains to its own stored procedure";
  // A missing property reads and removes as 0.
  EXPECT_EQ(GetProp(a, "missing"), 0u);
  EXPECT_EQ(RemoveProp(a, "missing"), 0u);
}

TEST_F(SubclassTest, SubclassReplacingItselfWhileRunningFinishesTheCall) {
  const HWND h = top(0, 0, 10, 10);
  const LONG original = GetWindowLong(h, GWL_WNDPROC);
  int calls = 0;
  // Restores the class procedure while running, then still finishes the current call by chaining
  // to it and adding 1.
  LONG self = MakeWndProc([&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    ++calls;
    SetWindowLong(hw, GWL_WNDPROC, original);  // unsubclass from inside
    return CallWindowProc(original, hw, m, w, l) + 1;
  });
  SetWindowLong(h, GWL_WNDPROC, self);
  // The class procedure returns 0 for WM_USER here, so 1 shows the subclass ran once. The second
  // send reaches the class procedure directly, and calls stays 1.
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1);
  SendMessage(h, WM_USER, 0, 0);
  EXPECT_EQ(calls, 1);
}

TEST_F(SubclassTest, CallsOnUnknownWindowsAndValuesFailSoftly) {
  // An unknown window handle makes these calls return 0 or FALSE.
  EXPECT_EQ(SendMessage(0x12345678, WM_USER, 0, 0), 0);
  EXPECT_EQ(SetWindowLong(0x12345678, GWL_WNDPROC, 5), 0);
  EXPECT_FALSE(SetProp(0x12345678, "x", 1));
  const HWND h = top(0, 0, 10, 10);
  // An unknown procedure value behaves as the default procedure.
  EXPECT_EQ(CallWindowProc(0x1234, h, WM_NCCREATE, 0, 0), TRUE);
}

}  // namespace
}  // namespace wintest
