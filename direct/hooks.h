// The low-level hook class family: a base hook that installs and removes
// itself through the hook system and runs a pre-execute callback before an
// event travels on and a post-execute callback after it, and the keyboard and
// mouse hooks that copy the system's event record so the callbacks can read it.
//
// Hook procedures are plain functions, one per concrete hook type, that reach
// the single live instance of that type through a module-level reference; so
// at most one keyboard hook and one mouse hook exist at a time. Everything runs
// on the thread that installed the hooks (low-level hooks are called from its
// message loop): no locking.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "direct/hook_system.h"

namespace zek {

// The message record a hook fills per event. A callback that stores a non-zero
// Result claims the event: it is dropped and no application sees it.
struct TMessage {
  std::uint32_t Msg = 0;      // the hook's wParam: WM_KEYDOWN, WM_MOUSEMOVE, …
  std::uintptr_t WParam = 0;  // the hook's lParam: address of the system's event record
  std::intptr_t LParam = 0;   // not used
  std::intptr_t Result = 0;
};

class THook;

// From now on the hook procedures give every event straight back to the system,
// touching no hook object: the crash report calls it first, so that a failed
// panel neither runs its callbacks nor swallows the operator's input while the
// crash box is open. Safe from any thread; there is no way back.
void PassAllHookEvents() noexcept;
// What a re-install found. The system refuses to remove a hook it already dropped
// (where it says so at all): then events went to the PC meanwhile, releases too.
enum class THookReinstall {
  Refused,    // the fresh install was refused; the old hook stays
  Renewed,    // the old hook was still in place (or the hook is inactive)
  FoundGone,  // the old hook had been dropped by the system
};

// Pre- and post-execute callback: the hook that caught the event (read the
// captured record from it) and the message record, whose Result it may set.
using THookNotify = std::function<void(THook& Hook, TMessage& HookMsg)>;

// Raised when the system refuses to install a hook. what() is the class name
// followed by " CREATION FAILED!".
class EHookCreationFailed : public std::runtime_error {
 public:
  explicit EHookCreationFailed(std::string_view class_name);
};

class TCustomHook {
 public:
  TCustomHook(const TCustomHook&) = delete;
  TCustomHook& operator=(const TCustomHook&) = delete;
  // Removes the hook when it is installed.
  virtual ~TCustomHook();

  // The system's hook type.
  virtual int GetHookID() const = 0;
  // The class name the creation error reports.
  virtual std::string_view ClassName() const = 0;

  // What the hook procedure runs per event. A negative code goes straight to
  // the next hook. Never throws: an error inside a callback passes the event
  // on, so the PC keeps its input.
  std::intptr_t HookProc(int code, std::uintptr_t wparam, std::intptr_t lparam) noexcept;

 protected:
  // Runs the pre-execute callback; true (Handled) when Result is non-zero
  // afterwards, whether or not a callback ran.
  virtual bool PreExecute(TMessage& msg);
  virtual void PostExecute(TMessage& msg);

  // Writing Active: installs or removes the hook; a refused install leaves it
  // inactive and raises EHookCreationFailed.
  void SetActive(bool value);
  // While active: installs the procedure once more, then removes the old hook, so
  // that a hook the system dropped without a word is back and no event slips past
  // in between (the UI thread runs no hook callback inside this call). Nothing
  // held or sent changes. A refused install keeps the old hook.
  THookReinstall Reinstall();

  HookSystem& System() const { return FSystem; }

  bool FActive = false;
  THookHandle FHook = 0;
  THookProcedure FHookProc = nullptr;
  std::int32_t FThreadID = 0;
  THookNotify FOnPreExecute;
  THookNotify FOnPostExecute;

 private:
  // THook is the only direct descendant, so a callback can always be handed a
  // THook.
  friend class THook;
  TCustomHook(HookSystem& system, THookProcedure proc);

  std::intptr_t CallNext(int code, std::uintptr_t wparam, std::intptr_t lparam) noexcept;

  HookSystem& FSystem;
};

class THook : public TCustomHook {
 public:
  bool Active() const { return FActive; }
  using TCustomHook::Reinstall;
  using TCustomHook::SetActive;

  const THookNotify& OnPreExecute() const { return FOnPreExecute; }
  void SetOnPreExecute(THookNotify notify) { FOnPreExecute = std::move(notify); }
  const THookNotify& OnPostExecute() const { return FOnPostExecute; }
  void SetOnPostExecute(THookNotify notify) { FOnPostExecute = std::move(notify); }

  // 0 means every thread of the desktop; low-level hooks set it to 0 when they
  // are installed.
  std::int32_t ThreadID() const { return FThreadID; }
  void SetThreadID(std::int32_t thread_id) { FThreadID = thread_id; }

  // The installed hook's handle; 0 while inactive.
  THookHandle Handle() const { return FHook; }
  // The procedure handed to the system.
  THookProcedure Procedure() const { return FHookProc; }

 protected:
  THook(HookSystem& system, THookProcedure proc) : TCustomHook(system, proc) {}
};

// WH_KEYBOARD_LL. At most one instance at a time (std::logic_error otherwise).
class TLowLevelKeyboardHook final : public THook {
 public:
  explicit TLowLevelKeyboardHook(HookSystem& system);
  ~TLowLevelKeyboardHook() override;

  int GetHookID() const override { return kHookKeyboardLowLevel; }
  std::string_view ClassName() const override { return "TLowLevelKeyboardHook"; }

  // The current event's record and the keyboard state read with it; zero
  // after an event that was passed on.
  const TKbdLlHookStruct& HookStruct() const { return FHookStruct; }
  const TKeyboardState& KeyboardStates() const { return FKeyboardState; }

 protected:
  bool PreExecute(TMessage& msg) override;
  void PostExecute(TMessage& msg) override;

 private:
  TKbdLlHookStruct FHookStruct{};
  TKeyboardState FKeyboardState{};
};

// WH_MOUSE_LL. At most one instance at a time (std::logic_error otherwise).
class TLowLevelMouseHook final : public THook {
 public:
  explicit TLowLevelMouseHook(HookSystem& system);
  ~TLowLevelMouseHook() override;

  int GetHookID() const override { return kHookMouseLowLevel; }
  std::string_view ClassName() const override { return "TLowLevelMouseHook"; }

  // The current event's record and message identifier; zero after an event
  // that was passed on.
  const TMsLlHookStruct& HookStruct() const { return FHookStruct; }
  std::uint32_t MouseState() const { return FMouseState; }

 protected:
  bool PreExecute(TMessage& msg) override;
  void PostExecute(TMessage& msg) override;

 private:
  TMsLlHookStruct FHookStruct{};
  std::uint32_t FMouseState = 0;
};

}  // namespace zek
