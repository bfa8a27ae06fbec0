#include "direct/hooks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "direct/hook_container.h"
#include "direct/tests/direct_test_support.h"

namespace zek::test {
namespace {

// Behaviour shared by both hook types.
template <class T>
struct HookTraits;
template <>
struct HookTraits<TLowLevelKeyboardHook> {
  static constexpr int kId = kHookKeyboardLowLevel;
  static constexpr const char* kError = "TLowLevelKeyboardHook CREATION FAILED!";
  static constexpr std::uint32_t kMessage = kWmKeyDown;
  using Record = TKbdLlHookStruct;
};
template <>
struct HookTraits<TLowLevelMouseHook> {
  static constexpr int kId = kHookMouseLowLevel;
  static constexpr const char* kError = "TLowLevelMouseHook CREATION FAILED!";
  static constexpr std::uint32_t kMessage = kWmLButtonDown;
  using Record = TMsLlHookStruct;
};

template <class T>
class HookTest : public ::testing::Test {
 protected:
  using Traits = HookTraits<T>;
  FakeHookSystem system;
  T hook{system};
  typename Traits::Record record{};

  std::intptr_t Deliver(int code = 0) {
    return hook.Procedure()(code, Traits::kMessage, reinterpret_cast<std::intptr_t>(&record));
  }
};

using HookTypes = ::testing::Types<TLowLevelKeyboardHook, TLowLevelMouseHook>;
TYPED_TEST_SUITE(HookTest, HookTypes);

TYPED_TEST(HookTest, StartsInactiveOnTheCreatingThread) {
  EXPECT_FALSE(this->hook.Active());
  EXPECT_EQ(this->hook.Handle(), 0u);
  EXPECT_EQ(this->hook.ThreadID(), static_cast<std::int32_t>(FakeHookSystem::kThreadId));
  EXPECT_EQ(this->hook.GetHookID(), TestFixture::Traits::kId);
  EXPECT_TRUE(this->system.installs.empty());
}

TYPED_TEST(HookTest, ActivatingTwiceInstallsOnceForTheWholeDesktop) {
  this->hook.SetActive(true);
  this->hook.SetActive(true);
  ASSERT_EQ(this->system.installs.size(), 1u);
  const FakeHookSystem::Install& install = this->system.installs[0];
  EXPECT_EQ(install.id, TestFixture::Traits::kId);
  EXPECT_EQ(install.proc, this->hook.Procedure());
  EXPECT_EQ(install.module, FakeHookSystem::kModule);
  EXPECT_EQ(install.threadId, 0u);  // low-level hooks watch every thread
  EXPECT_EQ(this->hook.ThreadID(), 0);
  EXPECT_TRUE(this->hook.Active());
  EXPECT_EQ(this->hook.Handle(), install.handle);
}

TYPED_TEST(HookTest, DeactivatingAnInactiveHookDoesNothing) {
  this->hook.SetActive(false);
  EXPECT_TRUE(this->system.unhooked.empty());
  EXPECT_FALSE(this->hook.Active());
}

TYPED_TEST(HookTest, DeactivatingRemovesTheInstalledHook) {
  this->hook.SetActive(true);
  const THookHandle handle = this->hook.Handle();
  this->hook.SetActive(false);
  EXPECT_EQ(this->system.unhooked, std::vector<THookHandle>{handle});
  EXPECT_EQ(this->hook.Handle(), 0u);
  EXPECT_FALSE(this->hook.Active());
  // The same procedure goes in again on the next install.
  this->hook.SetActive(true);
  ASSERT_EQ(this->system.installs.size(), 2u);
  EXPECT_EQ(this->system.installs[1].proc, this->system.installs[0].proc);
}

TYPED_TEST(HookTest, RefusedInstallLeavesTheHookInactiveAndNamesTheClass) {
  this->system.refusedIds.insert(TestFixture::Traits::kId);
  try {
    this->hook.SetActive(true);
    FAIL() << "no error raised";
  } catch (const EHookCreationFailed& error) {
    EXPECT_EQ(std::string(error.what()), TestFixture::Traits::kError);
  }
  EXPECT_FALSE(this->hook.Active());
  EXPECT_EQ(this->hook.Handle(), 0u);
  // Not stuck: a later attempt that the system accepts installs it.
  this->system.refusedIds.clear();
  this->hook.SetActive(true);
  EXPECT_TRUE(this->hook.Active());
}

struct CallbackCase {
  const char* name;
  bool assignPre;
  std::intptr_t preStores;  // the Result the pre-execute callback stores
  std::intptr_t nextResult;
  std::intptr_t expectedReturn;
  bool expectNext;  // CallNextHookEx and the post-execute callback ran
};

const CallbackCase kCallbackCases[] = {
    {"NoPreCallbackPassesOn", false, 0, 7, 7, true},
    {"PreLeavesZeroPassesOn", true, 0, 7, 7, true},
    {"PreStoresOneDropsTheEvent", true, 1, 7, 1, false},
    {"AnyNonZeroResultDrops", true, -3, 7, -3, false},
};

class HookCallbackTest : public ::testing::TestWithParam<CallbackCase> {};

TEST_P(HookCallbackTest, ResultDecidesWhetherTheEventTravelsOn) {
  const CallbackCase& c = GetParam();
  FakeHookSystem system;
  system.nextResult = c.nextResult;
  TLowLevelKeyboardHook hook(system);
  int preRuns = 0;
  int postRuns = 0;
  if (c.assignPre) {
    hook.SetOnPreExecute([&](THook& caught, TMessage& msg) {
      EXPECT_EQ(&caught, &hook);
      EXPECT_EQ(msg.Result, 0);
      ++preRuns;
      msg.Result = c.preStores;
    });
  }
  hook.SetOnPostExecute([&](THook&, TMessage& msg) {
    EXPECT_EQ(msg.Result, c.nextResult);  // what the next hook returned
    ++postRuns;
  });
  hook.SetActive(true);
  TKbdLlHookStruct record;
  const auto lparam = reinterpret_cast<std::intptr_t>(&record);

  EXPECT_EQ(hook.Procedure()(0, kWmKeyDown, lparam), c.expectedReturn);

  EXPECT_EQ(preRuns, c.assignPre ? 1 : 0);
  EXPECT_EQ(postRuns, c.expectNext ? 1 : 0);
  if (c.expectNext) {
    ASSERT_EQ(system.nextCalls.size(), 1u);
    EXPECT_EQ(system.nextCalls[0].hook, hook.Handle());
    EXPECT_EQ(system.nextCalls[0].code, 0);
    EXPECT_EQ(system.nextCalls[0].wparam, kWmKeyDown);
    EXPECT_EQ(system.nextCalls[0].lparam, lparam);
  } else {
    EXPECT_TRUE(system.nextCalls.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HookCallbackTest, ::testing::ValuesIn(kCallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TYPED_TEST(HookTest, NegativeCodeGoesStraightToTheNextHook) {
  int preRuns = 0;
  this->hook.SetOnPreExecute([&](THook&, TMessage& msg) {
    ++preRuns;
    msg.Result = 1;
  });
  this->hook.SetActive(true);
  this->system.nextResult = 9;
  EXPECT_EQ(this->Deliver(-1), 9);
  EXPECT_EQ(preRuns, 0);
  ASSERT_EQ(this->system.nextCalls.size(), 1u);
  EXPECT_EQ(this->system.nextCalls[0].code, -1);
  EXPECT_EQ(this->system.nextCalls[0].hook, this->hook.Handle());
}

TYPED_TEST(HookTest, AnErrorInACallbackPassesTheEventOn) {
  this->hook.SetOnPreExecute([](THook&, TMessage& msg) {
    msg.Result = 1;
    throw std::runtime_error("callback failed");
  });
  this->hook.SetActive(true);
  this->system.nextResult = 5;
  EXPECT_EQ(this->Deliver(), 5);
  EXPECT_EQ(this->system.nextCalls.size(), 1u);
}

TEST(KeyboardHookTest, CallbackReadsTheCopiedRecordAndKeyboardState) {
  FakeHookSystem system;
  system.keyboardState[0x41] = 0x80;
  TLowLevelKeyboardHook hook(system);
  TKbdLlHookStruct seen;
  std::uint8_t seenState = 0;
  TMessage seenMsg;
  hook.SetOnPreExecute([&](THook&, TMessage& msg) {
    seen = hook.HookStruct();
    seenState = hook.KeyboardStates()[0x41];
    seenMsg = msg;
  });
  hook.SetActive(true);
  TKbdLlHookStruct record{0x41, 0x1E, kLlkhfExtended, 123456, 77};
  hook.Procedure()(0, kWmSysKeyDown, reinterpret_cast<std::intptr_t>(&record));

  EXPECT_EQ(seen.vkCode, 0x41u);
  EXPECT_EQ(seen.scanCode, 0x1Eu);
  EXPECT_EQ(seen.flags, kLlkhfExtended);
  EXPECT_EQ(seen.time, 123456u);
  EXPECT_EQ(seen.dwExtraInfo, 77u);
  EXPECT_EQ(seenState, 0x80);
  EXPECT_EQ(seenMsg.Msg, kWmSysKeyDown);
  EXPECT_EQ(seenMsg.WParam, reinterpret_cast<std::uintptr_t>(&record));
  // Passed on: the post-execute step cleared the captures.
  EXPECT_EQ(hook.HookStruct().scanCode, 0u);
  EXPECT_EQ(hook.KeyboardStates()[0x41], 0);
}

TEST(KeyboardHookTest, ClaimedEventKeepsItsCapture) {
  FakeHookSystem system;
  TLowLevelKeyboardHook hook(system);
  hook.SetOnPreExecute([](THook&, TMessage& msg) { msg.Result = 1; });
  hook.SetActive(true);
  TKbdLlHookStruct record{0x41, 0x1E, 0, 1, 0};
  hook.Procedure()(0, kWmKeyDown, reinterpret_cast<std::intptr_t>(&record));
  EXPECT_EQ(hook.HookStruct().scanCode, 0x1Eu);
}

TEST(KeyboardHookTest, FailedKeyboardStateReadsAsZero) {
  FakeHookSystem system;
  system.keyboardState.fill(0x80);
  TLowLevelKeyboardHook hook(system);
  TKbdLlHookStruct record;
  int downKeys = -1;
  hook.SetOnPreExecute([&](THook&, TMessage& msg) {
    downKeys = 0;
    for (std::uint8_t b : hook.KeyboardStates()) downKeys += b != 0;
    msg.Result = 1;
  });
  hook.SetActive(true);
  hook.Procedure()(0, kWmKeyDown, reinterpret_cast<std::intptr_t>(&record));
  EXPECT_EQ(downKeys, 256);
  system.keyboardStateFails = true;
  hook.Procedure()(0, kWmKeyDown, reinterpret_cast<std::intptr_t>(&record));
  EXPECT_EQ(downKeys, 0);
}

TEST(MouseHookTest, CallbackReadsTheCopiedRecordAndMessage) {
  FakeHookSystem system;
  TLowLevelMouseHook hook(system);
  TMsLlHookStruct seen;
  std::uint32_t seenState = 0;
  hook.SetOnPreExecute([&](THook&, TMessage&) {
    seen = hook.HookStruct();
    seenState = hook.MouseState();
  });
  hook.SetActive(true);
  TMsLlHookStruct record;
  record.pt = {-12, 34};
  record.mouseData = 0xFF880000;  // wheel delta -120
  record.flags = 1;
  record.time = 0xFFFFFFF0;
  record.dwExtraInfo = 5;
  hook.Procedure()(0, kWmMouseWheel, reinterpret_cast<std::intptr_t>(&record));

  EXPECT_EQ(seen.pt.x, -12);
  EXPECT_EQ(seen.pt.y, 34);
  EXPECT_EQ(seen.mouseData, 0xFF880000u);
  EXPECT_EQ(seen.flags, 1u);
  EXPECT_EQ(seen.time, 0xFFFFFFF0u);
  EXPECT_EQ(seen.dwExtraInfo, 5u);
  EXPECT_EQ(seenState, kWmMouseWheel);
  EXPECT_EQ(hook.MouseState(), 0u);  // cleared after being passed on
  EXPECT_EQ(hook.HookStruct().time, 0u);
}

TEST(HookInstanceTest, DestroyingAnActiveHookRemovesIt) {
  FakeHookSystem system;
  auto hook = std::make_unique<TLowLevelMouseHook>(system);
  hook->SetActive(true);
  const THookHandle handle = hook->Handle();
  hook.reset();
  EXPECT_EQ(system.unhooked, std::vector<THookHandle>{handle});
  EXPECT_EQ(system.LiveCount(), 0u);
}

TEST(HookInstanceTest, OneHookOfATypeAtATime) {
  FakeHookSystem system;
  auto first = std::make_unique<TLowLevelKeyboardHook>(system);
  EXPECT_THROW(TLowLevelKeyboardHook second(system), std::logic_error);
  TLowLevelMouseHook mouse(system);  // another type is fine
  first.reset();
  TLowLevelKeyboardHook replacement(system);
  // The procedure reaches the new instance.
  int runs = 0;
  replacement.SetOnPreExecute([&](THook&, TMessage&) { ++runs; });
  TKbdLlHookStruct record;
  replacement.Procedure()(0, kWmKeyDown, reinterpret_cast<std::intptr_t>(&record));
  EXPECT_EQ(runs, 1);
}

// The watchdog's re-install: the fresh hook goes in before the old one comes out,
// so at no moment is the event path open; the same procedure keeps serving.
TEST(HookReinstallTest, AnActiveHookIsInstalledAfreshBeforeTheOldOneIsRemoved) {
  FakeHookSystem system;
  TLowLevelKeyboardHook hook(system);
  hook.SetActive(true);
  const THookHandle old_handle = hook.Handle();
  EXPECT_EQ(hook.Reinstall(), THookReinstall::Renewed);
  ASSERT_EQ(system.installs.size(), 2u);
  EXPECT_EQ(system.liveAtUnhook, std::vector<std::size_t>{2}) << "the fresh hook goes in first";
  EXPECT_EQ(system.installs[1].proc, hook.Procedure());
  EXPECT_EQ(system.installs[1].threadId, 0u);
  EXPECT_EQ(system.unhooked, std::vector<THookHandle>{old_handle});
  EXPECT_EQ(hook.Handle(), system.installs[1].handle);
  EXPECT_TRUE(hook.Active());
  EXPECT_EQ(system.LiveCount(), 1u);
}

TEST(HookReinstallTest, AHookTheSystemDroppedIsBackAndServesEventsAgain) {
  FakeHookSystem system;
  TLowLevelKeyboardHook hook(system);
  int runs = 0;
  hook.SetOnPreExecute([&](THook&, TMessage&) { ++runs; });
  hook.SetActive(true);
  system.Drop(hook.Handle());
  TKbdLlHookStruct record;
  EXPECT_FALSE(system.Deliver(kHookKeyboardLowLevel, 0, kWmKeyDown, &record).has_value());

  EXPECT_EQ(hook.Reinstall(), THookReinstall::FoundGone) << "the failed removal tells";
  EXPECT_EQ(system.LiveCount(), 1u);
  EXPECT_TRUE(system.Deliver(kHookKeyboardLowLevel, 0, kWmKeyDown, &record).has_value());
  EXPECT_EQ(runs, 1);
}

TEST(HookReinstallTest, AnInactiveHookStaysOut) {
  FakeHookSystem system;
  TLowLevelMouseHook hook(system);
  EXPECT_EQ(hook.Reinstall(), THookReinstall::Renewed);
  EXPECT_TRUE(system.installs.empty());
  EXPECT_FALSE(hook.Active());
}

TEST(HookReinstallTest, ARefusedInstallKeepsTheOldHook) {
  FakeHookSystem system;
  TLowLevelMouseHook hook(system);
  hook.SetActive(true);
  const THookHandle old_handle = hook.Handle();
  system.refusedIds.insert(kHookMouseLowLevel);
  EXPECT_EQ(hook.Reinstall(), THookReinstall::Refused);
  EXPECT_EQ(hook.Handle(), old_handle);
  EXPECT_TRUE(hook.Active());
  EXPECT_TRUE(system.unhooked.empty());
  EXPECT_EQ(system.LiveCount(), 1u);
}

TEST(HookContainerTest, ConstructGivesTheOwnerAContainerWithTheHook) {
  FakeHookSystem system;
  TComponentOwner owner(system);
  TLowLevelKeyboardHook& keyboard = THookContainer<TLowLevelKeyboardHook>::Construct(owner);
  TLowLevelMouseHook& mouse = THookContainer<TLowLevelMouseHook>::Construct(owner);
  EXPECT_EQ(owner.ComponentCount(), 2u);
  EXPECT_FALSE(keyboard.Active());
  EXPECT_FALSE(mouse.Active());
  keyboard.SetActive(true);
  EXPECT_EQ(system.installs.at(0).id, kHookKeyboardLowLevel);
}

TEST(HookContainerTest, FreeingAContainerWhoseHookIsActiveRemovesTheHook) {
  FakeHookSystem system;
  TComponentOwner owner(system);
  auto& container = owner.Own(std::make_unique<THookContainer<TLowLevelKeyboardHook>>(owner));
  container.Hook().SetActive(true);
  const THookHandle handle = container.Hook().Handle();
  owner.Free(container);
  EXPECT_EQ(system.unhooked, std::vector<THookHandle>{handle});
  EXPECT_EQ(system.LiveCount(), 0u);
  EXPECT_EQ(owner.ComponentCount(), 0u);
}

TEST(HookContainerTest, OwnerFreesItsContainersLastFirst) {
  FakeHookSystem system;
  THookHandle keyboardHandle = 0;
  THookHandle mouseHandle = 0;
  {
    TComponentOwner owner(system);
    TLowLevelKeyboardHook& keyboard = THookContainer<TLowLevelKeyboardHook>::Construct(owner);
    TLowLevelMouseHook& mouse = THookContainer<TLowLevelMouseHook>::Construct(owner);
    keyboard.SetActive(true);
    mouse.SetActive(true);
    keyboardHandle = keyboard.Handle();
    mouseHandle = mouse.Handle();
  }
  EXPECT_EQ(system.unhooked, (std::vector<THookHandle>{mouseHandle, keyboardHandle}));
  EXPECT_EQ(system.LiveCount(), 0u);
}

}  // namespace
}  // namespace zek::test
