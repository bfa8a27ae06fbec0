// The hook system over the real low-level hooks of the desktop.
#pragma once

#include "direct/hook_system.h"

namespace zek::win {

class WinHookSystem final : public HookSystem {
 public:
  THookHandle SetHook(int id, THookProcedure proc, TModuleHandle module,
                      std::uint32_t thread_id) override;
  std::intptr_t CallNextHook(THookHandle hook, int code, std::uintptr_t wparam,
                             std::intptr_t lparam) override;
  bool Unhook(THookHandle hook) override;
  bool GetKeyboardState(TKeyboardState& state) override;
  bool KeyDownOnDesktop(std::uint32_t virtual_key) override;
  TModuleHandle ModuleInstance() override;
  std::uint32_t CurrentThreadId() override;
};

}  // namespace zek::win
