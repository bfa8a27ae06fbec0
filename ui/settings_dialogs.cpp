#include "ui/settings_dialogs.h"

#include <array>

#include "common/texts.h"
#include "core/senders.h"
#include "ui/device_target.h"
#include "ui/settings_input.h"

namespace zek {
namespace {

// Two fields that must both read as integers; nullopt when either does not, or
// is exactly empty.
std::optional<std::array<std::int32_t, 2>> ParsePair(const std::vector<std::string>& texts) {
  if (texts.size() != 2) return std::nullopt;
  const std::optional<std::int32_t> first = ParseDecimalInt32(TrimBlanks(texts[0]));
  const std::optional<std::int32_t> second = ParseDecimalInt32(TrimBlanks(texts[1]));
  if (!first || !second) return std::nullopt;
  return std::array<std::int32_t, 2>{*first, *second};
}

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value >= low && value <= high;
}

}  // namespace

std::optional<std::vector<std::string>> SettingsDialogs::Ask(
    const std::shared_ptr<TDevPara>& target, std::string_view title,
    std::span<const std::string_view> prompts, std::span<const std::string> initial_texts) {
  std::optional<std::vector<std::string>> texts = view_.InputQuery(title, prompts, initial_texts);
  if (!texts || texts->size() != prompts.size()) return std::nullopt;
  if (!StillReachable(engine_, target)) return std::nullopt;
  return texts;
}

void SettingsDialogs::Confirm(std::string_view text) {
  view_.ShowMessage(texts::kCaptionSettings, text, BoxIcon::Information);
}

void SettingsDialogs::Refuse(std::string_view text) {
  view_.ShowMessage(texts::kCaptionSettings, text, BoxIcon::Warning);
}

void SettingsDialogs::ActionSetBleNameExecute() {
  const std::shared_ptr<TDevPara> device = ReachableSelection(engine_);
  if (!device) return;
  const std::array<std::string_view, 1> prompts = {texts::kBleNamePrompt};
  const std::array<std::string, 1> initial = {device->bleName};
  const auto answer = Ask(device, texts::kBleNameTitle, prompts, initial);
  if (!answer) return;

  // Blanks alone mean the default name too, as the dialog's title promises.
  const std::string_view name = TrimBlanks((*answer)[0]);
  if (name.empty()) {
    device->bleName = texts::kDefaultBleName;
    CmdSetBleName(device.get());
    Confirm(texts::kBleNameRestored);
    return;
  }
  if (name.size() > kMaxBleNameUtf8Bytes) {
    std::string refusal(texts::kBleNameTooLongPrefix);
    refusal += name;
    Refuse(refusal);
    return;
  }
  if (name == device->bleName) return;
  device->bleName = name;
  CmdSetBleName(device.get());
  Confirm(texts::kBleNameSet);
}

void SettingsDialogs::ActionSetBlePassKeyExecute() {
  const std::shared_ptr<TDevPara> device = ReachableSelection(engine_);
  if (!device) return;
  const std::array<std::string_view, 1> prompts = {texts::kPasskeyPrompt};
  const std::array<std::string, 1> initial = {std::to_string(device->passkey)};
  const auto answer = Ask(device, texts::kPasskeyTitle, prompts, initial);
  if (!answer) return;

  const std::string& typed = (*answer)[0];
  const std::optional<std::int32_t> value = ParseDecimalInt32(TrimBlanks(typed));
  // A negative passkey cannot be typed on a host as six digits.
  if (!value || *value < 0) {
    Refuse(texts::kPasskeyInvalid);
    return;
  }
  if (*value == 0) {
    device->passkey = 0;
    CmdSetPasskey(device.get());
    Confirm(texts::kPasskeyRestored);
    return;
  }
  if (*value > kMaxPasskey) {
    std::string refusal(texts::kPasskeyTooLongPrefix);
    refusal += typed;
    Refuse(refusal);
    return;
  }
  if (*value == device->passkey) return;
  device->passkey = *value;
  CmdSetPasskey(device.get());
  std::string confirmation(texts::kPasskeySetPrefix);
  confirmation += PasskeyDigits(*value);
  confirmation += texts::kPasskeySetSuffix;
  Confirm(confirmation);
}

void SettingsDialogs::ActionSetBleVidPidExecute() {
  const std::shared_ptr<TDevPara> device = ReachableSelection(engine_);
  if (!device) return;
  const std::array<std::string_view, 2> prompts = {texts::kVidPrompt, texts::kPidPrompt};
  const std::array<std::string, 2> initial = {std::to_string(device->vid),
                                              std::to_string(device->pid)};
  const auto answer = Ask(device, texts::kVidPidTitle, prompts, initial);
  if (!answer) return;

  const auto ids = ParsePair(*answer);
  if (!ids) {
    Refuse(texts::kVidPidInvalid);
    return;
  }
  const auto [vid, pid] = *ids;
  if (vid == 0 || pid == 0) {
    Refuse(texts::kVidPidZero);
    return;
  }
  // The frame carries 16 bits per value: anything else is no ID.
  if (!InRange(vid, kMinBleId, kMaxBleId) || !InRange(pid, kMinBleId, kMaxBleId)) {
    Refuse(texts::kVidPidInvalid);
    return;
  }
  if (vid == device->vid && pid == device->pid) return;
  device->vid = vid;
  device->pid = pid;
  CmdSetBleVidPid(device.get());
  Confirm(texts::kVidPidSet);
}

void SettingsDialogs::ActionSetMoveStepExecute() {
  const std::shared_ptr<TDevPara> device = ReachableSelection(engine_);
  if (!device) return;
  const std::array<std::string_view, 2> prompts = {texts::kStepMousePrompt,
                                                   texts::kStepTouchPrompt};
  const std::array<std::string, 2> initial = {std::to_string(device->stepMouse),
                                              std::to_string(device->stepTouch)};
  const auto answer = Ask(device, texts::kStepTitle, prompts, initial);
  if (!answer) return;

  const auto steps = ParsePair(*answer);
  if (!steps) {
    Refuse(texts::kStepInvalid);
    return;
  }
  const auto [mouse, touch] = *steps;
  if (!InRange(mouse, kMinMoveStep, kMaxMoveStep) || !InRange(touch, kMinMoveStep, kMaxMoveStep)) {
    Refuse(texts::kStepOutOfRange);
    return;
  }
  if (mouse == device->stepMouse && touch == device->stepTouch) return;
  device->stepMouse = mouse;
  device->stepTouch = touch;
  CmdSetStep(device.get());
  Confirm(texts::kStepSet);
}

void SettingsDialogs::ActionResetExecute() {
  if (const std::shared_ptr<TDevPara> device = ReachableSelection(engine_)) CmdReset(device.get());
}

}  // namespace zek
