// The settings (name, passkey, vidpid, steps) as the settings dialogs make them,
// shared by zek-tool's set command and the serve session's settings.set.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/device_engine.h"
#include "tools/tool_view.h"

namespace zek {

// How many values the setting takes; 0 for no such setting.
std::size_t SettingValueCount(std::string_view name);
// The dialog's refusal of the values, shown before any device is touched (its
// checks look at the values alone); nullopt when it takes them. name must be a
// setting.
std::optional<ShownBox> RefuseSetting(std::string_view name, std::vector<std::string> values);
// The dialog answered with the values for the engine's selected device, on the
// engine's thread: the boxes it showed (none: the device already had them).
std::vector<ShownBox> ApplySetting(DeviceEngine& engine, std::string_view name,
                                   std::vector<std::string> values);

}  // namespace zek
