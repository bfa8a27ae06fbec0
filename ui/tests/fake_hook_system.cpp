#include "ui/tests/fake_hook_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "direct/key_chords.h"

namespace zek::uitest {
namespace {

// The modifiers' scan codes (left and right share one) and their virtual keys.
const std::map<std::uint32_t, std::uint32_t> kModifierKeys = {
    {0x1D, kVirtualKeyControl}, {0x2A, kVirtualKeyShift}, {0x36, kVirtualKeyShift}};

}  // namespace

THookHandle FakeHookSystem::SetHook(int id, THookProcedure proc, TModuleHandle module,
                                    std::uint32_t thread_id) {
  EXPECT_EQ(module, kModule);
  EXPECT_EQ(thread_id, 0u) << "a low-level hook watches the whole desktop";
  if (refused.contains(id)) return 0;
  // A second one of a type only while the first is being replaced.
  EXPECT_LE(HookCount(id), 1u) << "hook type " << id << " installed twice";
  ++installs;
  const THookHandle handle = next_++;
  live_[id].push_back({handle, proc});
  return handle;
}

std::intptr_t FakeHookSystem::CallNextHook(THookHandle, int, std::uintptr_t, std::intptr_t) {
  ++nextHookCalls;
  return 0;
}

bool FakeHookSystem::Unhook(THookHandle hook) {
  for (auto& [id, hooks] : live_) {
    const auto it = std::find_if(hooks.begin(), hooks.end(),
                                 [&](const Live& live) { return live.handle == hook; });
    if (it == hooks.end()) continue;
    hooks.erase(it);
    unhooked.push_back(id);
    if (onUnhook) onUnhook(id);
    return true;
  }
  if (dropped_.erase(hook) == 1) {
    ++failedUnhooks;
    return false;
  }
  ADD_FAILURE() << "unhooking a hook that is not installed";
  return false;
}

std::size_t FakeHookSystem::HookCount(int id) const {
  const auto found = live_.find(id);
  return found == live_.end() ? 0 : found->second.size();
}

void FakeHookSystem::Drop(int id) {
  for (const Live& live : live_[id]) dropped_.insert(live.handle);
  live_[id].clear();
}

bool FakeHookSystem::GetKeyboardState(TKeyboardState& state) {
  state.fill(0);
  return true;
}

std::optional<std::intptr_t> FakeHookSystem::Deliver(int id, std::uint32_t message,
                                                     const void* record) {
  const auto found = live_.find(id);
  if (found == live_.end() || found->second.empty()) return std::nullopt;
  constexpr int kHcAction = 0;
  // The newest hook of the chain gets the event first.
  return found->second.back().proc(kHcAction, message, reinterpret_cast<std::intptr_t>(record));
}

std::optional<std::intptr_t> FakeHookSystem::Key(std::uint32_t scan, bool extended, bool release,
                                                 std::uint32_t time) {
  TKbdLlHookStruct record;
  record.scanCode = scan;
  record.flags = (extended ? kLlkhfExtended : 0) | (release ? kLlkhfUp : 0);
  record.time = time;
  const std::optional<std::intptr_t> result =
      Deliver(kHookKeyboardLowLevel, release ? kWmKeyUp : kWmKeyDown, &record);
  const auto modifier = kModifierKeys.find(scan);
  if (modifier != kModifierKeys.end() && result.value_or(0) == 0) {
    if (release) {
      desktopDown.erase(modifier->second);
    } else {
      desktopDown.insert(modifier->second);
    }
  }
  return result;
}

std::optional<std::intptr_t> FakeHookSystem::Mouse(std::uint32_t message, std::int32_t x,
                                                   std::int32_t y, std::uint32_t time,
                                                   std::uint32_t data) {
  TMsLlHookStruct record;
  record.pt = {x, y};
  record.mouseData = data;
  record.time = time;
  return Deliver(kHookMouseLowLevel, message, &record);
}

}  // namespace zek::uitest
