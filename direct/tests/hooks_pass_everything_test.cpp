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

template <class T>
class HookPassEverythingTest : public ::testing::Test {};

using HookTypes = ::testing::Types<TLowLevelKeyboardHook, TLowLevelMouseHook>;
TYPED_TEST_SUITE(HookPassEverythingTest, HookTypes);

TYPED_TEST(HookPassEverythingTest, ACallbackThatClaimsEveryEventClaimsNothingOnceSet) {
  FakeHookSystem system;
  TypeParam hook(system);
  int callbacks = 0;
  hook.SetOnPreExecute([&](THook&, TMessage& msg) {
    ++callbacks;
    msg.Result = kClaimed;
  });
  hook.SetOnPostExecute([&](THook&, TMessage&) { ++callbacks; });
  hook.SetActive(true);
  const THookProcedure procedure = hook.Procedure();
  // The same record for both: only its address travels.
  TKbdLlHookStruct record{};
  const auto address = reinterpret_cast<std::intptr_t>(&record);

  // Before: the panel claims the event (it would go to the device only).
  EXPECT_EQ(procedure(0, kWmKeyDown, address), kClaimed);
  EXPECT_EQ(callbacks, 1);

  PassAllHookEvents();

  for (const int code : {0, 1}) {
    EXPECT_EQ(procedure(code, kWmKeyDown, address), kPassedOn);
  }
  EXPECT_EQ(callbacks, 1) << "no callback of the failed panel runs";
  EXPECT_TRUE(system.nextCalls.empty()) << "the hook object is not reached";
}

}  // namespace
}  // namespace zek::test
