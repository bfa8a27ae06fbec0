// The real low-level hooks of the Wine desktop, fed with SendInput. The system
// calls a low-level hook of the injecting thread inside SendInput, so every event
// has been seen (or not) when SendInput returns.
#include "platform/windows/io/win_hook_system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "direct/hooks.h"

namespace zek::win {
namespace {

// Marks our own events: the system's record carries it back at its x64 offset.
constexpr ULONG_PTR kExtraInfo = 0x5A5A1234ABCDull;
constexpr WORD kTestKey = VK_F13;
constexpr WORD kTestScanCode = 0x64;
constexpr DWORD kWheelClick = WHEEL_DELTA;
constexpr std::uint32_t kReleasedFlag = 0x80;  // LLKHF_UP

struct KeyEvent {
  std::uintptr_t msg;
  TKbdLlHookStruct record;
};
struct MouseEvent {
  std::uintptr_t msg;
  TMsLlHookStruct record;
};

// Hook procedures are plain functions; they reach the test through these.
WinHookSystem g_system;
THookHandle g_keyboard_hook = 0;
THookHandle g_mouse_hook = 0;
std::intptr_t g_keyboard_result = 0;  // non-zero: the procedure claims the event
std::vector<KeyEvent> g_keys;
std::vector<MouseEvent> g_mice;

std::intptr_t KeyboardProcedure(int code, std::uintptr_t wparam, std::intptr_t lparam) {
  if (code >= 0) {
    const auto& record = *reinterpret_cast<const TKbdLlHookStruct*>(lparam);
    if (record.dwExtraInfo == kExtraInfo) {
      g_keys.push_back({wparam, record});
      if (g_keyboard_result != 0) return g_keyboard_result;
    }
  }
  return g_system.CallNextHook(g_keyboard_hook, code, wparam, lparam);
}

std::intptr_t MouseProcedure(int code, std::uintptr_t wparam, std::intptr_t lparam) {
  if (code >= 0) {
    const auto& record = *reinterpret_cast<const TMsLlHookStruct*>(lparam);
    if (record.dwExtraInfo == kExtraInfo) g_mice.push_back({wparam, record});
  }
  return g_system.CallNextHook(g_mouse_hook, code, wparam, lparam);
}

void SendKey(bool release) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = kTestKey;
  input.ki.wScan = kTestScanCode;
  input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
  input.ki.dwExtraInfo = kExtraInfo;
  ASSERT_EQ(::SendInput(1, &input, sizeof(input)), 1u);
}

void SendWheel() {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_WHEEL;
  input.mi.mouseData = kWheelClick;
  input.mi.dwExtraInfo = kExtraInfo;
  ASSERT_EQ(::SendInput(1, &input, sizeof(input)), 1u);
}

bool TestKeyDown() {
  return (::GetAsyncKeyState(kTestKey) & 0x8000) != 0;
}

class WinHookSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_keys.clear();
    g_mice.clear();
    g_keyboard_result = 0;
    g_keyboard_hook =
        g_system.SetHook(kHookKeyboardLowLevel, KeyboardProcedure, g_system.ModuleInstance(), 0);
    g_mouse_hook =
        g_system.SetHook(kHookMouseLowLevel, MouseProcedure, g_system.ModuleInstance(), 0);
    ASSERT_NE(g_keyboard_hook, 0u);
    ASSERT_NE(g_mouse_hook, 0u);
  }
  void TearDown() override {
    if (g_keyboard_hook != 0) g_system.Unhook(g_keyboard_hook);
    if (g_mouse_hook != 0) g_system.Unhook(g_mouse_hook);
    g_keyboard_hook = g_mouse_hook = 0;
  }
};

TEST_F(WinHookSystemTest, KeyboardHookSeesTheSystemsRecordAtOurLayout) {
  SendKey(false);
  SendKey(true);

  ASSERT_EQ(g_keys.size(), 2u);
  EXPECT_EQ(g_keys[0].msg, std::uintptr_t{WM_KEYDOWN});
  EXPECT_EQ(g_keys[1].msg, std::uintptr_t{WM_KEYUP});
  for (const KeyEvent& key : g_keys) {
    EXPECT_EQ(key.record.vkCode, kTestKey);
    EXPECT_EQ(key.record.scanCode, kTestScanCode);
  }
  EXPECT_EQ(g_keys[0].record.flags & kReleasedFlag, 0u);
  EXPECT_EQ(g_keys[1].record.flags & kReleasedFlag, kReleasedFlag);
}

TEST_F(WinHookSystemTest, MouseHookSeesTheWheelDeltaInTheHighWord) {
  SendWheel();

  ASSERT_EQ(g_mice.size(), 1u);
  EXPECT_EQ(g_mice[0].msg, std::uintptr_t{WM_MOUSEWHEEL});
  EXPECT_EQ(g_mice[0].record.mouseData >> 16, kWheelClick);
  POINT cursor{};
  ASSERT_TRUE(::GetCursorPos(&cursor));
  EXPECT_EQ(g_mice[0].record.pt.x, cursor.x);
  EXPECT_EQ(g_mice[0].record.pt.y, cursor.y);
}

TEST_F(WinHookSystemTest, AClaimedKeyNeverReachesTheDesktopAndAPassedOneDoes) {
  g_keyboard_result = 1;
  SendKey(false);
  EXPECT_FALSE(TestKeyDown());
  SendKey(true);

  g_keyboard_result = 0;
  SendKey(false);
  EXPECT_TRUE(TestKeyDown());
  SendKey(true);
  EXPECT_FALSE(TestKeyDown());
  EXPECT_EQ(g_keys.size(), 4u);
}

TEST_F(WinHookSystemTest, AnUnhookedProcedureSeesNothingMore) {
  ASSERT_TRUE(g_system.Unhook(g_keyboard_hook));
  g_keyboard_hook = 0;
  SendKey(false);
  SendKey(true);
  EXPECT_TRUE(g_keys.empty());
}

// The watchdog's re-install on the real desktop: afterwards the procedure sees each
// event once (the old hook is gone) and still claims it.
TEST(WinHookSystem, AReinstalledHookSeesEachEventOnceAndStillClaimsIt) {
  WinHookSystem system;
  TLowLevelKeyboardHook hook(system);
  int seen = 0;
  hook.SetOnPreExecute([&](THook& caught, TMessage& msg) {
    if (static_cast<TLowLevelKeyboardHook&>(caught).HookStruct().dwExtraInfo != kExtraInfo) return;
    ++seen;
    msg.Result = 1;
  });
  hook.SetActive(true);
  const THookHandle first = hook.Handle();

  ASSERT_EQ(hook.Reinstall(), THookReinstall::Renewed);
  EXPECT_NE(hook.Handle(), first);
  EXPECT_FALSE(system.Unhook(first)) << "the old hook is already removed";
  SendKey(false);
  EXPECT_FALSE(TestKeyDown());
  SendKey(true);
  EXPECT_EQ(seen, 2);
}

TEST(WinHookSystem, ARefusedHookReadsAsZero) {
  EXPECT_EQ(g_system.SetHook(-100, KeyboardProcedure, g_system.ModuleInstance(), 0), 0u);
}

TEST(WinHookSystem, ReadsTheThreadsKeyboardState) {
  BYTE saved[256];
  ASSERT_TRUE(::GetKeyboardState(saved));
  BYTE pattern[256];
  std::copy(std::begin(saved), std::end(saved), pattern);
  pattern[VK_F14] = 0x80;  // down
  pattern[VK_F15] = 0x01;  // toggled
  ASSERT_TRUE(::SetKeyboardState(pattern));

  TKeyboardState state{};
  const bool read = g_system.GetKeyboardState(state);
  ::SetKeyboardState(saved);

  ASSERT_TRUE(read);
  EXPECT_EQ(state[VK_F14], 0x80);
  EXPECT_EQ(state[VK_F15], 0x01);
}

}  // namespace
}  // namespace zek::win
