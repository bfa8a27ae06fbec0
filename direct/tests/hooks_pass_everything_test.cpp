// After the crash report's PassAllHookEvents, both hook procedures hand every
// event back to the system: no callback runs, nothing is claimed, and the hook
// object is not touched. Its own executable: the switch has no way back.
#include <gtest/gtest.h>

#include "direct/hooks.h"
#include "direct/tests/direct_test_support.h"

namespace zek::test {
namespace {

constexpr std::intptr_t kClaimed = 1;
constexpr std::intptr_t kPassedOn = 0;

// Both hook types in one test: the switch, once thrown, stays for the process.
TEST(HookPassEverythingTest, CallbacksThatClaimEveryEventClaimNothingOnceSet) {
  FakeHookSystem system;
  TLowLevelKeyboardHook keyboard(system);
  TLowLevelMouseHook mouse(system);
  int callbacks = 0;
  const auto claim = [&callbacks](THook&, TMessage& msg) {
    ++callbacks;
    msg.Result = kClaimed;
  };
  const auto count = [&callbacks](THook&, TMessage&) { ++callbacks; };
  for (THook* hook : {static_cast<THook*>(&keyboard), static_cast<THook*>(&mouse)}) {
    hook->SetOnPreExecute(claim);
    hook->SetOnPostExecute(count);
    hook->SetActive(true);
  }
  // Only its address travels to the callbacks.
  TKbdLlHookStruct key{};
  TMsLlHookStruct button{};
  const auto key_event = [&](int code) {
    return keyboard.Procedure()(code, kWmKeyDown, reinterpret_cast<std::intptr_t>(&key));
  };
  const auto button_event = [&](int code) {
    return mouse.Procedure()(code, kWmLButtonDown, reinterpret_cast<std::intptr_t>(&button));
  };

  // Before: the panel claims the events (they would go to the device only).
  EXPECT_EQ(key_event(0), kClaimed);
  EXPECT_EQ(button_event(0), kClaimed);
  EXPECT_EQ(callbacks, 2);

  PassAllHookEvents();

  for (const int code : {0, 1}) {
    EXPECT_EQ(key_event(code), kPassedOn);
    EXPECT_EQ(button_event(code), kPassedOn);
  }
  EXPECT_EQ(callbacks, 2) << "no callback of the failed panel runs";
  EXPECT_TRUE(system.nextCalls.empty()) << "the hook objects are not reached";
}

}  // namespace
}  // namespace zek::test
