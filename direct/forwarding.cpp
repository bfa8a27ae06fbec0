#include "direct/forwarding.h"

#include <span>

#include "direct/released_reports.h"

namespace zek {
namespace {

bool IsMouseButton(std::int32_t usage) {
  return usage >= kUsageButtonLeft && usage <= kUsageButton5;
}

bool IsTouchContact(std::int32_t usage) {
  return usage == kUsageTouchContact || usage == kUsageTipSwitch || usage == kUsageBarrelSwitch ||
         usage == kUsageInvert;
}

std::span<const TUsageValue> Counted(const EmulHid::TPointerList& list, std::int32_t count) {
  return {list.data(), static_cast<std::size_t>(count)};
}

}  // namespace

DirectControl::DirectControl(EmulHid& hid, ForwardingEnv& env) : FHid(hid), FEnv(env) {}

void DirectControl::CreateHooks(TComponentOwner& owner) {
  FHookSystem = &owner.Hooks();
  FKeyboardHook = &THookContainer<TLowLevelKeyboardHook>::Construct(owner);
  FKeyboardHook->SetOnPreExecute(
      [this](THook& hook, TMessage& msg) { OnKeyboardEvent(hook, msg); });
  FMouseHook = &THookContainer<TLowLevelMouseHook>::Construct(owner);
  FMouseHook->SetOnPreExecute([this](THook& hook, TMessage& msg) { OnMouseEvent(hook, msg); });
}

void DirectControl::ShutdownHooks() {
  if (FKeyboardHook == nullptr || !FKeyboardHook->Active()) return;
  FKeyboardHook->SetActive(false);
  if (FMouseHook != nullptr) FMouseHook->SetActive(false);
}

void DirectControl::SwitchOn() {
  // Whatever the tables hold now was released while the hooks were off.
  ForgetInput();
  FPhysical.Clear();
  if (FKeyboardHook != nullptr) FKeyboardHook->SetActive(true);
  if (FEnv.MouseChecked() && FMouseHook != nullptr) FMouseHook->SetActive(true);
  // Wheel steps and PadStep carry over from the last session.
  FState.LastSendTime = 0;
  FState.RefX = 0;
  FState.RefY = 0;
  FState.SumX = 0;
  FState.SumY = 0;
  FState.MouseDetached = false;
}

void DirectControl::SwitchOff() {
  ClearInputState();
  if (FKeyboardHook != nullptr) FKeyboardHook->SetActive(false);
  if (FEnv.MouseChecked() && FMouseHook != nullptr) FMouseHook->SetActive(false);
}

void DirectControl::ClearInputState() {
  // The host hears the release before the tables forget what was held. They
  // forget it too with no target to tell and with cbMouse unchecked (the
  // keypad mouse presses buttons all the same).
  EndForwarding();
  ForgetInput();
}

void DirectControl::ForgetInput() {
  FHid.KeyClear();
  FHid.PointerClear();
  FState.PadUp = false;
  FState.PadDown = false;
  FState.PadLeft = false;
  FState.PadRight = false;
  FState.PadWheelUp = false;
  FState.PadWheelDown = false;
}

void DirectControl::EndForwarding() {
  if (!FDriven) return;
  const TDrivenTarget driven = std::move(*FDriven);
  FDriven.reset();

  for (const ReportBytes& report : ReleasedReports(FHid, driven.mouseSent, driven.touchSent)) {
    FEnv.SendReport(driven.target, report.span());
  }
}

void DirectControl::SelectionChanged() {
  if (!FDriven) return;
  const std::optional<ForwardTarget> selected = FEnv.SelectedTarget();
  if (selected && SameTarget(*selected, FDriven->target)) return;
  if (InputHeld()) {
    ClearInputState();
  } else {
    FDriven.reset();
  }
}

bool DirectControl::InputHeld() const {
  for (std::int32_t i = 0; i < FHid.KeyCount(); ++i) {
    if (FHid.KeyList()[i].usage != 0) return true;
  }
  for (const TUsageValue& entry : Counted(FHid.MouseList(), FHid.MouseCount())) {
    if (IsMouseButton(entry.usage) && entry.value > 0) return true;
  }
  for (const TUsageValue& entry : Counted(FHid.TouchList(), FHid.TouchCount())) {
    if (IsTouchContact(entry.usage) && entry.value > 0) return true;
  }
  return false;
}

void DirectControl::Send(int kind) {
  const std::optional<ForwardTarget> target = FEnv.SelectedTarget();
  if (!target) return;
  RememberTarget(*target, kind);
  FEnv.SendReport(*target, FHid.BuildReport(kind).span());
}

void DirectControl::RememberTarget(const ForwardTarget& target, int kind) {
  if (!FDriven || !SameTarget(FDriven->target, target)) FDriven = TDrivenTarget{target};
  if (kind == kReportMouse) FDriven->mouseSent = true;
  if (kind == kReportTouch) FDriven->touchSent = true;
}

TTouchPoint DirectControl::ScreenToTouch(std::int32_t x, std::int32_t y) const {
  return zek::ScreenToTouch(x, y, FEnv.ScreenSize());
}

}  // namespace zek
