#include "platform/windows/io/win_hook_system.h"

#include <windows.h>

#include <cstddef>
#include <type_traits>

namespace zek::win {
namespace {

// The hook classes copy the system's records by the size of our declarations.
static_assert(sizeof(TKbdLlHookStruct) == sizeof(KBDLLHOOKSTRUCT));
static_assert(offsetof(TKbdLlHookStruct, scanCode) == offsetof(KBDLLHOOKSTRUCT, scanCode));
static_assert(offsetof(TKbdLlHookStruct, flags) == offsetof(KBDLLHOOKSTRUCT, flags));
static_assert(offsetof(TKbdLlHookStruct, dwExtraInfo) == offsetof(KBDLLHOOKSTRUCT, dwExtraInfo));
static_assert(sizeof(TMsLlHookStruct) == sizeof(MSLLHOOKSTRUCT));
static_assert(offsetof(TMsLlHookStruct, mouseData) == offsetof(MSLLHOOKSTRUCT, mouseData));
static_assert(offsetof(TMsLlHookStruct, time) == offsetof(MSLLHOOKSTRUCT, time));
static_assert(offsetof(TMsLlHookStruct, dwExtraInfo) == offsetof(MSLLHOOKSTRUCT, dwExtraInfo));
static_assert(std::tuple_size_v<TKeyboardState> == 256);
static_assert(kHookKeyboardLowLevel == WH_KEYBOARD_LL && kHookMouseLowLevel == WH_MOUSE_LL);
// Our procedure type is HOOKPROC on x64: same parameters, same result, one
// calling convention.
static_assert(std::is_same_v<std::intptr_t, LRESULT> && std::is_same_v<std::uintptr_t, WPARAM> &&
              std::is_same_v<std::intptr_t, LPARAM>);

// GetAsyncKeyState: the key is down now. (The low bit, "pressed since the last
// call", is shared with every other caller in the process and means nothing here.)
constexpr SHORT kKeyDownNow = static_cast<SHORT>(0x8000);

HHOOK ToHook(THookHandle hook) {
  return reinterpret_cast<HHOOK>(hook);
}

}  // namespace

THookHandle WinHookSystem::SetHook(int id, THookProcedure proc, TModuleHandle module,
                                   std::uint32_t thread_id) {
  return reinterpret_cast<THookHandle>(::SetWindowsHookExW(
      id, proc, reinterpret_cast<HINSTANCE>(module), static_cast<DWORD>(thread_id)));
}

std::intptr_t WinHookSystem::CallNextHook(THookHandle hook, int code, std::uintptr_t wparam,
                                          std::intptr_t lparam) {
  return ::CallNextHookEx(ToHook(hook), code, wparam, lparam);
}

bool WinHookSystem::Unhook(THookHandle hook) {
  return ::UnhookWindowsHookEx(ToHook(hook)) != 0;
}

bool WinHookSystem::GetKeyboardState(TKeyboardState& state) {
  return ::GetKeyboardState(state.data()) != 0;
}

bool WinHookSystem::KeyDownOnDesktop(std::uint32_t virtual_key) {
  return (::GetAsyncKeyState(static_cast<int>(virtual_key)) & kKeyDownNow) != 0;
}

TModuleHandle WinHookSystem::ModuleInstance() {
  return reinterpret_cast<TModuleHandle>(::GetModuleHandleW(nullptr));
}

std::uint32_t WinHookSystem::CurrentThreadId() {
  return ::GetCurrentThreadId();
}

}  // namespace zek::win
