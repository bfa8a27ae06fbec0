// The hook system of a test: it keeps the procedures it was handed and delivers
// scripted keyboard and mouse events through them, as Windows calls an installed
// low-level hook. Events with no hook installed go straight to the PC.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "direct/hook_system.h"
#include "direct/input_messages.h"

namespace zek::uitest {

class FakeHookSystem final : public HookSystem {
 public:
  static constexpr TModuleHandle kModule = 0x400000;
  static constexpr std::uint32_t kThreadId = 77;

  THookHandle SetHook(int id, THookProcedure proc, TModuleHandle module,
                      std::uint32_t thread_id) override;
  std::intptr_t CallNextHook(THookHandle hook, int code, std::uintptr_t wparam,
                             std::intptr_t lparam) override;
  bool Unhook(THookHandle hook) override;
  bool GetKeyboardState(TKeyboardState& state) override;
  bool KeyDownOnDesktop(std::uint32_t virtual_key) override {
    return desktopDown.contains(virtual_key);
  }
  TModuleHandle ModuleInstance() override { return kModule; }
  std::uint32_t CurrentThreadId() override { return kThreadId; }

  bool Installed(int id) const { return HookCount(id) > 0; }
  // Hooks of type id installed now; two only for a moment while one is replaced.
  std::size_t HookCount(int id) const;
  // Windows removing the hooks of type id on its own (a callback ran past its time
  // limit): no Unhook call, and a later Unhook of their handles fails.
  void Drop(int id);

  // One key event; the hook's result, or nullopt when no keyboard hook is
  // installed (the PC gets the key).
  std::optional<std::intptr_t> Key(std::uint32_t scan, bool extended, bool release,
                                   std::uint32_t time = 0);
  // One mouse event; data is mouseData (the high word carries the wheel delta or
  // the X button).
  std::optional<std::intptr_t> Mouse(std::uint32_t message, std::int32_t x, std::int32_t y,
                                     std::uint32_t time, std::uint32_t data = 0);
  static std::uint32_t WheelData(std::int16_t delta) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16;
  }

  // The desktop's key state (virtual-key codes down): as Windows keeps it, a
  // modifier goes down and up here only when its event reaches the PC, not when a
  // hook claimed it.
  std::set<std::uint32_t> desktopDown;

  // Hook types the system refuses to install.
  std::set<int> refused;
  int installs = 0;
  std::vector<int> unhooked;  // hook types, in order
  int failedUnhooks = 0;      // of hooks the system had dropped
  int nextHookCalls = 0;      // events passed on to the next hook
  std::function<void(int id)> onUnhook;

 private:
  std::optional<std::intptr_t> Deliver(int id, std::uint32_t message, const void* record);

  struct Live {
    THookHandle handle;
    THookProcedure proc;
  };
  std::map<int, std::vector<Live>> live_;  // by hook type, the newest last
  std::set<THookHandle> dropped_;
  THookHandle next_ = 0x7000;
};

}  // namespace zek::uitest
