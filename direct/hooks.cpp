#include "direct/hooks.h"

#include <atomic>
#include <cstring>
#include <string>

#include "common/texts.h"

namespace zek {
namespace {

// The system calls a plain procedure; each reaches the one live hook of its
// type through these.
TLowLevelKeyboardHook* gKeyboardHook = nullptr;
TLowLevelMouseHook* gMouseHook = nullptr;

// What the system expects when nobody claims the event.
constexpr std::intptr_t kPassOn = 0;

// Set once by the crash report; lock-free, so any thread may set it.
std::atomic<bool> gPassEverything{false};
static_assert(std::atomic<bool>::is_always_lock_free);

std::intptr_t KeyboardHookProc(int code, std::uintptr_t wparam, std::intptr_t lparam) {
  // Unregistered only after the hook was removed, so no event can arrive here
  // then; pass it on should the system deliver a late one.
  if (gKeyboardHook == nullptr || gPassEverything.load()) return kPassOn;
  return gKeyboardHook->HookProc(code, wparam, lparam);
}

std::intptr_t MouseHookProc(int code, std::uintptr_t wparam, std::intptr_t lparam) {
  if (gMouseHook == nullptr || gPassEverything.load()) return kPassOn;
  return gMouseHook->HookProc(code, wparam, lparam);
}

// Copies the system's record at the message's WParam; a null address (never
// sent for a real event) reads as an all-zero record.
template <class Record>
void CopyRecord(Record& into, std::uintptr_t address) {
  if (address == 0) {
    into = Record{};
    return;
  }
  std::memcpy(&into, reinterpret_cast<const void*>(address), sizeof(Record));
}

}  // namespace

void PassAllHookEvents() noexcept {
  gPassEverything.store(true);
}

EHookCreationFailed::EHookCreationFailed(std::string_view class_name)
    : std::runtime_error(std::string(class_name) + std::string(texts::kHookCreationFailedSuffix)) {}

TCustomHook::TCustomHook(HookSystem& system, THookProcedure proc)
    : FHookProc(proc),
      FThreadID(static_cast<std::int32_t>(system.CurrentThreadId())),
      FSystem(system) {}

TCustomHook::~TCustomHook() {
  SetActive(false);
}

void TCustomHook::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  if (value) {
    const int id = GetHookID();
    if (id == kHookKeyboardLowLevel || id == kHookMouseLowLevel) FThreadID = 0;
    FHook = FSystem.SetHook(id, FHookProc, FSystem.ModuleInstance(),
                            static_cast<std::uint32_t>(FThreadID));
    if (FHook == 0) {
      FActive = false;
      throw EHookCreationFailed(ClassName());
    }
  } else {
    // A failed removal is ignored: the hook counts as removed.
    if (FHook != 0) FSystem.Unhook(FHook);
    FHook = 0;
  }
}

THookReinstall TCustomHook::Reinstall() {
  if (!FActive) return THookReinstall::Renewed;
  const THookHandle fresh = FSystem.SetHook(GetHookID(), FHookProc, FSystem.ModuleInstance(),
                                            static_cast<std::uint32_t>(FThreadID));
  if (fresh == 0) return THookReinstall::Refused;
  // Removing a hook the system already dropped fails; either way it is gone.
  const bool was_in_place = FSystem.Unhook(FHook);
  FHook = fresh;
  return was_in_place ? THookReinstall::Renewed : THookReinstall::FoundGone;
}

bool TCustomHook::PreExecute(TMessage& msg) {
  if (FOnPreExecute) FOnPreExecute(static_cast<THook&>(*this), msg);
  return msg.Result != 0;
}

void TCustomHook::PostExecute(TMessage& msg) {
  if (FOnPostExecute) FOnPostExecute(static_cast<THook&>(*this), msg);
}

std::intptr_t TCustomHook::CallNext(int code, std::uintptr_t wparam,
                                    std::intptr_t lparam) noexcept {
  try {
    return FSystem.CallNextHook(FHook, code, wparam, lparam);
  } catch (...) {
    return kPassOn;
  }
}

std::intptr_t TCustomHook::HookProc(int code, std::uintptr_t wparam,
                                    std::intptr_t lparam) noexcept {
  // The system's contract: a negative code is not ours to look at.
  if (code < 0) return CallNext(code, wparam, lparam);

  TMessage msg;
  msg.Msg = static_cast<std::uint32_t>(wparam);
  msg.WParam = static_cast<std::uintptr_t>(lparam);
  bool handled = false;
  try {
    handled = PreExecute(msg);
  } catch (...) {
    // No exception may cross into the system; the PC keeps the event.
    handled = false;
  }
  if (handled) return msg.Result;

  msg.Result = CallNext(code, wparam, lparam);
  try {
    PostExecute(msg);
  } catch (...) {
  }
  return msg.Result;
}

TLowLevelKeyboardHook::TLowLevelKeyboardHook(HookSystem& system)
    : THook(system, &KeyboardHookProc) {
  if (gKeyboardHook != nullptr) {
    throw std::logic_error("only one TLowLevelKeyboardHook may exist at a time");
  }
  gKeyboardHook = this;
}

TLowLevelKeyboardHook::~TLowLevelKeyboardHook() {
  // Removed before it is unregistered, so the procedure never finds it gone.
  SetActive(false);
  gKeyboardHook = nullptr;
}

bool TLowLevelKeyboardHook::PreExecute(TMessage& msg) {
  CopyRecord(FHookStruct, msg.WParam);
  if (!System().GetKeyboardState(FKeyboardState)) FKeyboardState.fill(0);
  return THook::PreExecute(msg);
}

void TLowLevelKeyboardHook::PostExecute(TMessage& msg) {
  THook::PostExecute(msg);
  FHookStruct = {};
  FKeyboardState.fill(0);
}

TLowLevelMouseHook::TLowLevelMouseHook(HookSystem& system) : THook(system, &MouseHookProc) {
  if (gMouseHook != nullptr) {
    throw std::logic_error("only one TLowLevelMouseHook may exist at a time");
  }
  gMouseHook = this;
}

TLowLevelMouseHook::~TLowLevelMouseHook() {
  SetActive(false);
  gMouseHook = nullptr;
}

bool TLowLevelMouseHook::PreExecute(TMessage& msg) {
  CopyRecord(FHookStruct, msg.WParam);
  FMouseState = msg.Msg;
  return THook::PreExecute(msg);
}

void TLowLevelMouseHook::PostExecute(TMessage& msg) {
  THook::PostExecute(msg);
  FHookStruct = {};
  FMouseState = 0;
}

}  // namespace zek
