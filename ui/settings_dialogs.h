// The device menu's settings: Bluetooth name, passkey, VID/PID, maximum steps, and
// the reset. Each acts on the selected device: it asks for the value, checks it,
// stores it in the device's entry, sends the command built from the entry, and
// confirms or refuses in a "设置" box.
//
// A device that cannot be reached (none selected, refused, not yet admitted) gets
// nothing: no dialog, no box, no frame. The dialogs are modal while device messages
// and hot-plug go on, so each looks at its device again when the dialog returns.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/device_engine.h"
#include "ui/panel_view.h"

namespace zek {

// Accepted values.
inline constexpr std::size_t kMaxBleNameUtf8Bytes = 16;
inline constexpr std::int32_t kMaxPasskey = 999999;
inline constexpr std::int32_t kMinBleId = 1;
inline constexpr std::int32_t kMaxBleId = 65535;
inline constexpr std::int32_t kMinMoveStep = 8;
inline constexpr std::int32_t kMaxMoveStep = 127;

class SettingsDialogs {
 public:
  SettingsDialogs(PanelView& view, DeviceEngine& engine) : view_(view), engine_(engine) {}

  void ActionSetBleNameExecute();
  void ActionSetBlePassKeyExecute();
  void ActionSetBleVidPidExecute();
  void ActionSetMoveStepExecute();
  void ActionResetExecute();

 private:
  // The input query for target; the texts on OK, nullopt on Cancel or when the
  // target can no longer be reached once the dialog has closed.
  std::optional<std::vector<std::string>> Ask(const std::shared_ptr<TDevPara>& target,
                                              std::string_view title,
                                              std::span<const std::string_view> prompts,
                                              std::span<const std::string> initial_texts);
  void Confirm(std::string_view text);
  void Refuse(std::string_view text);

  PanelView& view_;
  DeviceEngine& engine_;
};

}  // namespace zek
