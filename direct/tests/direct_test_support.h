// Fakes for the hook and forwarding tests: a hook system that delivers events
// by calling the procedure it was handed, as Windows does, and an environment
// that records every report with the target it went to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "direct/forwarding.h"
#include "direct/hook_container.h"
#include "direct/hook_system.h"
#include "direct/hooks.h"
#include "direct/input_messages.h"
#include "emulhid/emul_hid.h"

namespace zek::test {

using Bytes = std::vector<std::uint8_t>;

class FakeHookSystem : public HookSystem {
 public:
  struct Install {
    int id;
    THookProcedure proc;
    TModuleHandle module;
    std::uint32_t threadId;
    THookHandle handle;
  };
  struct NextCall {
    THookHandle hook;
    int code;
    std::uintptr_t wparam;
    std::intptr_t lparam;
  };

  static constexpr TModuleHandle kModule = 0x400000;
  static constexpr std::uint32_t kThreadId = 4242;

  std::vector<Install> installs;  // every SetHook call the system accepted
  std::vector<THookHandle> unhooked;
  std::vector<std::size_t> liveAtUnhook;  // hooks installed when each Unhook came
  std::vector<NextCall> nextCalls;
  std::set<int> refusedIds;
  std::intptr_t nextResult = 0;
  TKeyboardState keyboardState{};
  bool keyboardStateFails = false;

  THookHandle SetHook(int id, THookProcedure proc, TModuleHandle module,
                      std::uint32_t thread_id) override {
    if (refusedIds.contains(id)) return 0;
    const THookHandle handle = nextHandle_++;
    installs.push_back({id, proc, module, thread_id, handle});
    live_.insert(handle);
    return handle;
  }
  std::intptr_t CallNextHook(THookHandle hook, int code, std::uintptr_t wparam,
                             std::intptr_t lparam) override {
    nextCalls.push_back({hook, code, wparam, lparam});
    return nextResult;
  }
  bool Unhook(THookHandle hook) override {
    unhooked.push_back(hook);
    liveAtUnhook.push_back(live_.size());
    return live_.erase(hook) == 1;
  }
  bool GetKeyboardState(TKeyboardState& state) override {
    if (keyboardStateFails) return false;
    state = keyboardState;
    return true;
  }
  TModuleHandle ModuleInstance() override { return kModule; }
  std::uint32_t CurrentThreadId() override { return kThreadId; }

  // The procedure of the installed hook of type id; null when none is installed.
  THookProcedure Installed(int id) const {
    for (auto it = installs.rbegin(); it != installs.rend(); ++it) {
      if (it->id == id && live_.contains(it->handle)) return it->proc;
    }
    return nullptr;
  }
  std::size_t LiveCount() const { return live_.size(); }
  // Windows removing a hook on its own (a callback ran past its time limit): no
  // Unhook call, and a later Unhook of the handle fails.
  void Drop(THookHandle hook) { live_.erase(hook); }

  // One event as the system delivers it: through the installed procedure.
  // Without an installed hook the PC simply gets the event (nullopt).
  std::optional<std::intptr_t> Deliver(int id, int code, std::uint32_t message,
                                       const void* record) const {
    const THookProcedure proc = Installed(id);
    if (proc == nullptr) return std::nullopt;
    return proc(code, message, reinterpret_cast<std::intptr_t>(record));
  }

 private:
  THookHandle nextHandle_ = 0x1000;
  std::set<THookHandle> live_;
};

// The window's side of direct control as the controller provides it.
class RecordingEnv : public ForwardingEnv {
 public:
  struct Sent {
    const void* device;
    std::int32_t slot;
    Bytes bytes;
  };

  bool keyboard = true;  // cbKeyboard, checked at start
  bool mouse = false;    // cbMouse
  bool touch = false;    // cbTouch
  bool direct = false;   // tsDirect
  TScreenSize screen{1920, 1080};
  std::vector<std::string> statusTexts;
  std::vector<Sent> sent;
  int switchOffCount = 0;

  std::shared_ptr<int> deviceA = std::make_shared<int>(1);
  std::shared_ptr<int> deviceB = std::make_shared<int>(2);
  std::shared_ptr<int> selected;  // CurDevPara
  std::int32_t slot = -1;         // CurSub

  // The click handler that SwitchDirectOff runs.
  DirectControl* control = nullptr;

  bool KeyboardChecked() const override { return keyboard; }
  bool MouseChecked() const override { return mouse; }
  bool TouchChecked() const override { return touch; }
  bool DirectOn() const override { return direct; }
  void SwitchDirectOff() override {
    if (!direct) return;
    direct = false;
    ++switchOffCount;
    control->SwitchOff();
  }
  void SetStatusText(std::string_view text) override { statusTexts.emplace_back(text); }
  TScreenSize ScreenSize() const override { return screen; }
  std::optional<ForwardTarget> SelectedTarget() const override {
    if (!selected) return std::nullopt;
    return ForwardTarget{selected, slot};
  }
  void SendReport(const ForwardTarget& target, std::span<const std::uint8_t> report) override {
    const std::shared_ptr<void> device = target.device.lock();
    if (!device) return;  // the device left: nothing reaches it
    sent.push_back({device.get(), target.slot, Bytes(report.begin(), report.end())});
  }

  std::vector<Bytes> SentBytes() const {
    std::vector<Bytes> out;
    for (const Sent& s : sent) out.push_back(s.bytes);
    return out;
  }
};

// Golden reports, report ID first.
// Keyboard: ID 1, modifier bits, reserved 0, six key usages.
inline Bytes KeyboardReport(std::uint8_t modifiers, std::vector<std::uint8_t> keys = {}) {
  Bytes r{kReportIdKeyboard, modifiers, 0, 0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < keys.size() && i < 6; ++i) r[3 + i] = keys[i];
  return r;
}
inline const Bytes kAllKeysUp = KeyboardReport(0);

// Mouse: ID 2, button bits, X, Y, wheel (two's complement).
inline Bytes MouseReport(std::uint8_t buttons, std::int8_t x = 0, std::int8_t y = 0,
                         std::int8_t wheel = 0) {
  return {kReportIdMouse, buttons, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
          static_cast<std::uint8_t>(wheel)};
}
inline const Bytes kMouseAllUp = MouseReport(0);

// Touch: ID 8, pressure bits 0–7, flags (pressure bits 8–9, contact bit 2,
// tip bit 3, barrel bit 4, invert bit 5), X (12 bits), Y (12 bits).
inline Bytes TouchReport(std::uint16_t pressure, std::uint8_t flag_bits, std::uint16_t x,
                         std::uint16_t y) {
  return {kReportIdTouch,
          static_cast<std::uint8_t>(pressure & 0xFF),
          static_cast<std::uint8_t>(((pressure >> 8) & 0x03) | flag_bits),
          static_cast<std::uint8_t>(x & 0xFF),
          static_cast<std::uint8_t>(x >> 8),
          static_cast<std::uint8_t>(y & 0xFF),
          static_cast<std::uint8_t>(y >> 8)};
}
inline constexpr std::uint8_t kTouchContactBit = 0x04;
inline constexpr std::uint8_t kTouchTipBit = 0x08;
inline constexpr std::uint8_t kTouchBarrelBit = 0x10;
inline constexpr std::uint8_t kTouchInvertBit = 0x20;

// Scan codes as the lookup takes them (0xE0xx: extended).
inline constexpr std::int32_t kScanA = 0x1E;
inline constexpr std::int32_t kScanB = 0x30;
inline constexpr std::int32_t kScanCtrlL = 0x1D;
inline constexpr std::int32_t kScanShiftL = 0x2A;
inline constexpr std::int32_t kScanCtrlR = 0xE01D;
inline constexpr std::int32_t kScanShiftR = 0xE036;
inline constexpr std::int32_t kScanF12 = 0x58;
inline constexpr std::int32_t kScanGrave = 0x29;  // the key left of 1
inline constexpr std::int32_t kScanPad8 = 0x48;
inline constexpr std::int32_t kScanPad2 = 0x50;
inline constexpr std::int32_t kScanPad4 = 0x4B;
inline constexpr std::int32_t kScanPad6 = 0x4D;
inline constexpr std::int32_t kScanPadMinus = 0x4A;
inline constexpr std::int32_t kScanPadPlus = 0x4E;
inline constexpr std::int32_t kScanPad7 = 0x47;
inline constexpr std::int32_t kScanPad9 = 0x49;
inline constexpr std::int32_t kScanPad5 = 0x4C;
inline constexpr std::int32_t kScanPad0 = 0x52;
inline constexpr std::int32_t kScanUnknown = 0x59;

// Direct control wired as the window wires it, on a fake system: hooks
// created, device A slot 0 selected, direct control off.
class DirectControlTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kStart = 100000;  // event time of the first event

  DirectControlTest() {
    env.control = &control;
    env.selected = env.deviceA;
    env.slot = 0;
    control.CreateHooks(owner);
  }

  // tsDirect switched on by the operator.
  void SwitchOn() {
    env.direct = true;
    control.SwitchOn();
  }

  // A key event through the installed keyboard hook; nullopt when no hook is
  // installed (the PC gets the key).
  std::optional<std::intptr_t> Key(std::int32_t code, bool release) {
    TKbdLlHookStruct record;
    record.scanCode = static_cast<std::uint32_t>(code & 0xFF);
    record.flags = ((code & 0xE000) == 0xE000 ? kLlkhfExtended : 0) | (release ? kLlkhfUp : 0);
    record.time = time_;
    time_ += 1;
    return system.Deliver(kHookKeyboardLowLevel, 0, release ? kWmKeyUp : kWmKeyDown, &record);
  }
  std::optional<std::intptr_t> Press(std::int32_t code) { return Key(code, false); }
  std::optional<std::intptr_t> Release(std::int32_t code) { return Key(code, true); }

  // A mouse event at time t through the installed mouse hook.
  std::optional<std::intptr_t> Mouse(std::uint32_t message, std::int32_t x, std::int32_t y,
                                     std::uint32_t t, std::uint32_t mouse_data = 0) {
    TMsLlHookStruct record;
    record.pt = {x, y};
    record.mouseData = mouse_data;
    record.time = t;
    return system.Deliver(kHookMouseLowLevel, 0, message, &record);
  }
  static std::uint32_t WheelData(std::int16_t delta) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16;
  }

  FakeHookSystem system;
  EmulHid hid;
  RecordingEnv env;
  DirectControl control{hid, env};
  // After the control: the hooks, whose callbacks refer to it, go first.
  TComponentOwner owner{system};

 private:
  std::uint32_t time_ = kStart;
};

}  // namespace zek::test
