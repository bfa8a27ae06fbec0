// The "hook system": what the hook classes need from the operating system's
// low-level input hooks, as a small interface. Windows implements it with
// SetWindowsHookExW and friends; tests implement it with a fake that delivers
// events by calling the procedure it was handed, as the system does.
//
// The event records are our own declarations of the x64 layouts, so that the
// portable code can read them; the Windows layer checks them against the
// system's structs with static_assert.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zek {

// Hook types (WH_KEYBOARD_LL, WH_MOUSE_LL).
inline constexpr int kHookKeyboardLowLevel = 13;
inline constexpr int kHookMouseLowLevel = 14;

// HHOOK: 0 while no hook is installed, and what the system returns on refusal.
using THookHandle = std::uintptr_t;
// HINSTANCE of the module that holds the hook procedure.
using TModuleHandle = std::uintptr_t;

// The plain procedure the system calls per event (HOOKPROC): code < 0 means
// "pass it on untouched"; wParam is the message identifier, lParam the address
// of the event record. A non-zero result drops the event.
using THookProcedure = std::intptr_t (*)(int code, std::uintptr_t wParam, std::intptr_t lParam);

// KBDLLHOOKSTRUCT.
//   offset 0 vkCode, 4 scanCode, 8 flags, 12 time (ms), 16 dwExtraInfo (x64: 24 bytes)
struct TKbdLlHookStruct {
  std::uint32_t vkCode = 0;
  std::uint32_t scanCode = 0;
  std::uint32_t flags = 0;  // bit 0 extended key, bit 7 released
  std::uint32_t time = 0;
  std::uintptr_t dwExtraInfo = 0;
};

struct TPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// MSLLHOOKSTRUCT.
//   offset 0 pt.x, 4 pt.y, 8 mouseData (high word: wheel delta / X button),
//   12 flags, 16 time (ms), 20 padding, 24 dwExtraInfo (x64: 32 bytes)
struct TMsLlHookStruct {
  TPoint pt;
  std::uint32_t mouseData = 0;
  std::uint32_t flags = 0;
  std::uint32_t time = 0;
  std::uintptr_t dwExtraInfo = 0;
};

static_assert(offsetof(TKbdLlHookStruct, dwExtraInfo) == 16);
static_assert(offsetof(TMsLlHookStruct, time) == 16);
static_assert(sizeof(std::uintptr_t) != 8 ||
              (sizeof(TKbdLlHookStruct) == 24 && sizeof(TMsLlHookStruct) == 32));

// The 256-byte array of GetKeyboardState.
using TKeyboardState = std::array<std::uint8_t, 256>;

class HookSystem {
 public:
  virtual ~HookSystem() = default;

  // SetWindowsHookExW(id, proc, module, threadId); 0 when the system refuses.
  virtual THookHandle SetHook(int id, THookProcedure proc, TModuleHandle module,
                              std::uint32_t thread_id) = 0;
  // CallNextHookEx(hook, code, wParam, lParam).
  virtual std::intptr_t CallNextHook(THookHandle hook, int code, std::uintptr_t wparam,
                                     std::intptr_t lparam) = 0;
  // UnhookWindowsHookEx(hook); false when the system refused.
  virtual bool Unhook(THookHandle hook) = 0;
  // GetKeyboardState; false when it failed (the array is then left as it was).
  virtual bool GetKeyboardState(TKeyboardState& state) = 0;
  // GetAsyncKeyState(virtual_key) says the key is down on the desktop now. A key
  // that a low-level hook claimed never gets there; one that went down while no
  // hook of ours was installed does. False where the system cannot tell.
  virtual bool KeyDownOnDesktop(std::uint32_t /*virtual_key*/) { return false; }
  // The program's module instance handle.
  virtual TModuleHandle ModuleInstance() = 0;
  // GetCurrentThreadId.
  virtual std::uint32_t CurrentThreadId() = 0;
};

}  // namespace zek
