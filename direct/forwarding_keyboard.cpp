// Keyboard forwarding: keys, the keypad mouse and the stop chord.
#include <array>

#include "direct/forwarding.h"
#include "direct/input_messages.h"
#include "direct/key_chords.h"
#include "direct/scan_codes.h"

namespace zek {
namespace {

// The keypad block, "Pad /" … "Pad .".
constexpr std::int32_t kUsageFirstPadKey = 84;
constexpr std::int32_t kUsageLastPadKey = 99;

enum class PadAction {
  None,
  Up,
  Down,
  Left,
  Right,
  WheelUp,
  WheelDown,
  LeftButton,
  RightButton,
  Step
};

struct TPadKey {
  std::int32_t usage;
  PadAction action;
};

// Keys of the block missing here ("Pad /", "Pad *", "Pad Enter", "Pad 1",
// "Pad 3", "Pad 0", "Pad .") have no action and reach the PC.
constexpr std::array<TPadKey, 9> kPadKeys{{
    {96, PadAction::Up},           // Pad 8
    {90, PadAction::Down},         // Pad 2
    {92, PadAction::Left},         // Pad 4
    {94, PadAction::Right},        // Pad 6
    {86, PadAction::WheelUp},      // Pad -
    {87, PadAction::WheelDown},    // Pad +
    {95, PadAction::LeftButton},   // Pad 7
    {97, PadAction::RightButton},  // Pad 9
    {93, PadAction::Step},         // Pad 5, on press only
}};

PadAction PadActionOf(std::int32_t usage) {
  for (const TPadKey& key : kPadKeys) {
    if (key.usage == usage) return key.action;
  }
  return PadAction::None;
}

bool IsPadKey(std::int32_t usage) {
  return usage >= kUsageFirstPadKey && usage <= kUsageLastPadKey;
}

// -step, +step or 0 for a pair of opposite keys.
std::int32_t Direction(bool negative, bool positive, std::int32_t step) {
  if (negative && !positive) return -step;
  if (positive && !negative) return step;
  return 0;
}

}  // namespace

void DirectControl::OnKeyboardEvent(THook& hook, TMessage& msg) {
  const auto* keyboard = dynamic_cast<const TLowLevelKeyboardHook*>(&hook);
  if (keyboard == nullptr) return;
  OnKey(keyboard->HookStruct(), msg);
}

void DirectControl::OnKey(const TKbdLlHookStruct& event, TMessage& msg) {
  const std::int32_t code = LookupScanCode(static_cast<std::int32_t>(event.scanCode),
                                           (event.flags & kLlkhfExtended) != 0);
  const std::int32_t usage = ScanCodeToUsage(code);
  const bool release = (event.flags & kLlkhfUp) != 0;
  if (release) {
    FPhysical.Release(usage);
  } else {
    FPhysical.Press(usage);
    if (StopChordHeld()) {
      // The chord's key is not sent; switching off releases the rest.
      if (FEnv.DirectOn()) FEnv.SwitchDirectOff();
      msg.Result = FEnv.KeyboardChecked() ? 1 : 0;
      return;
    }
  }

  if (FState.MouseDetached && IsPadKey(usage)) {
    if (!OnPadKey(usage, release)) return;  // Result stays 0: the PC gets the key
  } else if (release) {
    if (FHid.KeyRemove(usage)) {
      UpdateMouseDetached();
      if (FEnv.KeyboardChecked()) Send(kReportKeyboard);
    }
  } else if (FHid.KeyAdd(usage)) {
    UpdateMouseDetached();
    if (FEnv.KeyboardChecked()) Send(kReportKeyboard);
  }
  msg.Result = FEnv.KeyboardChecked() ? 1 : 0;
}

bool DirectControl::OnPadKey(std::int32_t usage, bool release) {
  if (!release) {
    // The host sees every key released before the keypad moves its mouse.
    FHid.KeyClear();
    Send(kReportKeyboard);
  }
  const PadAction action = PadActionOf(usage);
  const bool down = !release;
  switch (action) {
    case PadAction::None:
      return false;
    case PadAction::Up:
      FState.PadUp = down;
      break;
    case PadAction::Down:
      FState.PadDown = down;
      break;
    case PadAction::Left:
      FState.PadLeft = down;
      break;
    case PadAction::Right:
      FState.PadRight = down;
      break;
    case PadAction::WheelUp:
      FState.PadWheelUp = down;
      break;
    case PadAction::WheelDown:
      FState.PadWheelDown = down;
      break;
    case PadAction::LeftButton:
      FHid.MouseSet(kUsageButtonLeft, down ? 1 : 0);
      break;
    case PadAction::RightButton:
      FHid.MouseSet(kUsageButtonRight, down ? 1 : 0);
      break;
    case PadAction::Step:
      if (release) return false;
      FState.PadStep *= 2;
      if (FState.PadStep > kPadStepMax) FState.PadStep = kPadStepWrapped;
      break;
  }
  SetPadMovement();
  // The keypad drives the mouse report whatever cbMouse and cbTouch say.
  Send(kReportMouse);
  return true;
}

void DirectControl::SetPadMovement() {
  const std::int32_t step = FState.PadStep;
  FHid.MouseSet(kUsageY, Direction(FState.PadUp, FState.PadDown, step));
  FHid.MouseSet(kUsageX, Direction(FState.PadLeft, FState.PadRight, step));
  // Wheel up is a positive wheel value.
  FHid.MouseSet(kUsageWheel, Direction(FState.PadWheelDown, FState.PadWheelUp, 1));
}

bool DirectControl::StopChordHeld() const {
  if (FKeyboardHook == nullptr || !FKeyboardHook->Active()) return false;
  if (!HoldsStopKey(FPhysical)) return false;
  // The system is asked only when a stop key is down: the modifiers that went
  // down while no hook of ours saw them.
  const auto on_desktop = [this](std::uint32_t key) {
    return FHookSystem != nullptr && FHookSystem->KeyDownOnDesktop(key);
  };
  return HoldsStopChord(FPhysical, on_desktop(kVirtualKeyControl), on_desktop(kVirtualKeyShift));
}

void DirectControl::UpdateMouseDetached() {
  FState.MouseDetached = HasCtrlShift(FHid.KeyUsages());
}

}  // namespace zek
