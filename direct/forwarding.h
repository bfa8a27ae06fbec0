// Direct control: the PC's keyboard and mouse, caught by the low-level hooks,
// drive the selected Bluetooth host. Each event updates the input tables, one
// report goes to the selected device, and the callback's Result decides
// whether the PC itself still receives the event. On top: the keypad mouse
// while Ctrl+Shift are held, the stop chord, and the touch mode.
//
// When forwarding to a target ends — direct control switched off (by the
// operator, the stop chord or the selection of another device), the slot
// changed while input is held, the window closing — the target that last
// received reports is sent an all-released keyboard report and every button
// up, so the host is never left holding keys. The tables then forget what was
// released, and direct control always starts from empty tables: input still
// in them was released while the hooks were off, and would come back as held.
//
// UI thread only, like the hooks that call it.
#pragma once

#include <cstdint>
#include <optional>

#include "direct/forwarding_env.h"
#include "direct/hook_container.h"
#include "direct/hooks.h"
#include "direct/key_chords.h"
#include "direct/touch_mapping.h"
#include "emulhid/emul_hid.h"

namespace zek {

// Keypad movement per key event: 4, 8, 16, 32, 2, 4, …
inline constexpr std::int32_t kPadStepInitial = 4;
inline constexpr std::int32_t kPadStepMax = 32;
inline constexpr std::int32_t kPadStepWrapped = 2;

// Pointer reports go out at most once per this many ms of event time.
inline constexpr std::uint32_t kPointerReportInterval = 26;

// The forwarding's module state.
struct TForwardingState {
  // A Ctrl and a Shift were held when the key table last changed.
  bool MouseDetached = false;
  // Event time (ms) of the last throttled pointer report or of the last mouse
  // event that was neither a move nor a wheel turn; 0 = none yet.
  std::uint32_t LastSendTime = 0;
  // Screen position of the last mouse event that was not a plain move;
  // (0, 0) = no reference.
  std::int32_t RefX = 0;
  std::int32_t RefY = 0;
  // Movement and wheel steps gathered since the last report.
  std::int32_t SumX = 0;
  std::int32_t SumY = 0;
  std::int32_t WheelSum = 0;
  // Keypad direction keys held in keypad-mouse mode.
  bool PadUp = false;
  bool PadDown = false;
  bool PadLeft = false;
  bool PadRight = false;
  bool PadWheelUp = false;
  bool PadWheelDown = false;
  std::int32_t PadStep = kPadStepInitial;
};

class DirectControl {
 public:
  DirectControl(EmulHid& hid, ForwardingEnv& env);
  DirectControl(const DirectControl&) = delete;
  DirectControl& operator=(const DirectControl&) = delete;

  // Hook creation (the last step of the window's creation): the keyboard and
  // the mouse hook, owned by owner, inactive, with OnKeyboardEvent and
  // OnMouseEvent as their pre-execute callbacks. The callbacks refer to this
  // object: owner must free the hooks before this object goes.
  void CreateHooks(TComponentOwner& owner);
  // Hook shutdown (closing the window, after the device shutdown): when the
  // keyboard hook is active, both hooks are removed.
  void ShutdownHooks();

  // tsDirect switched on, after the script switch is off: forgets the input
  // (ForgetInput), installs the keyboard hook, and the mouse hook when cbMouse
  // is checked, then resets the pointer state. Raises EHookCreationFailed at
  // the step that failed.
  void SwitchOn();
  // tsDirect switched off: ClearInputState, then the hooks are removed (the
  // mouse hook when cbMouse is checked).
  void SwitchOff();

  // Ends forwarding to the last target (EndForwarding), then forgets the
  // input (ForgetInput), whether a device is selected or not and whatever
  // cbMouse says: what the host was told is released must not stay held here.
  void ClearInputState();
  // Sends the target that last received reports an all-released keyboard
  // report and, when it ever got a mouse or touch report, that report with
  // every button up (the touch contact lifted), and forgets it. Nothing when
  // no report was sent since. Call it when the window closes, before the
  // devices are shut down.
  void EndForwarding();
  // The selected device or slot changed. While input is held, forwarding to
  // the previous target ends (ClearInputState); otherwise it is just forgotten.
  void SelectionChanged();

  // Installs the active hooks afresh (the hook watchdog). When events may have
  // gone to the PC instead (lossSuspected: the system may have dropped a hook), or
  // a re-install finds a hook the system had dropped, a release may have been
  // among them: the host is first told that everything is released and the
  // tables forget it (ClearInputState), as when direct control starts. A routine
  // re-install that finds both hooks in place changes nothing held or sent.
  void RenewHooks(bool lossSuspected);

  // Windows took the keyboard from the hooks (a window they cannot see came to the
  // front, another desktop or session took the input, the session ends): the keys
  // held now go up where the hooks never see it. The host hears everything
  // released (ClearInputState), the keypad mouse ends, and the keys the operator
  // held are forgotten too.
  void InputTakenAway();

  // The hooks' pre-execute callbacks; hook must be the keyboard or the mouse
  // hook respectively (any other hook leaves the event to the PC).
  void OnKeyboardEvent(THook& hook, TMessage& msg);
  void OnMouseEvent(THook& hook, TMessage& msg);

  // The screen pixel (x, y) on the touch digitizer, for the current screen.
  TTouchPoint ScreenToTouch(std::int32_t x, std::int32_t y) const;

  const TForwardingState& State() const { return FState; }
  // The hooks; null before CreateHooks.
  TLowLevelKeyboardHook* KeyboardHook() const { return FKeyboardHook; }
  TLowLevelMouseHook* MouseHook() const { return FMouseHook; }

 private:
  // The target that last received reports, and which pointer reports it got.
  struct TDrivenTarget {
    ForwardTarget target;
    bool mouseSent = false;
    bool touchSent = false;
  };

  void OnKey(const TKbdLlHookStruct& event, TMessage& msg);
  // The keypad mouse; false when the key has no action, so the PC gets it.
  bool OnPadKey(std::int32_t usage, bool release);
  void SetPadMovement();
  void OnMouse(const TMsLlHookStruct& event, std::uint32_t message, TMessage& msg);
  // Touch-mode move; true when a report is due.
  bool OnTouchMove(const TMsLlHookStruct& event);
  // Relative-mode move; true when a report is due.
  bool OnRelativeMove(const TMsLlHookStruct& event);
  bool OnWheel(const TMsLlHookStruct& event);
  void UpdateMouseDetached();
  // The stop chord, from the keys the operator holds (the tables may have
  // forgotten them) while the keyboard hook is active.
  bool StopChordHeld() const;
  // Input the hooks may have missed: ClearInputState, and the keypad mouse ends.
  void ForgetLostInput();
  void ShowTouchPosition(TTouchPoint point);

  // Sends the report of kind to the selected device, if any.
  void Send(int kind);
  void RememberTarget(const ForwardTarget& target, int kind);
  // Keys held, buttons down or a touch contact in the tables.
  bool InputHeld() const;
  // Empties the key and the pointer tables (no key, no button, no touch
  // contact) and drops the keypad directions held. PadStep and WheelSum stay.
  void ForgetInput();

  EmulHid& FHid;
  ForwardingEnv& FEnv;
  TForwardingState FState;
  std::optional<TDrivenTarget> FDriven;
  PhysicalKeys FPhysical;
  HookSystem* FHookSystem = nullptr;  // set by CreateHooks
  TLowLevelKeyboardHook* FKeyboardHook = nullptr;
  TLowLevelMouseHook* FMouseHook = nullptr;
};

}  // namespace zek
