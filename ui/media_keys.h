// The fourteen media-key buttons: each sends one press and one release of a HID
// Consumer-page usage to the selected device, back to back.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/device_engine.h"
#include "core/group_send.h"
#include "emulhid/emul_hid.h"
#include "ui/panel_view.h"

namespace zek {

struct TMediaKey {
  std::string_view caption;
  std::int32_t code;  // Consumer-page usage; the button's Tag
};

// Button1 … Button14.
extern const std::array<TMediaKey, kMediaKeyCount> kMediaKeys;

// The code of button index (Button1 is 0); 0 for anything that is no media key.
std::int32_t MediaKeyCode(int index);

// ActionConsumerExecute: press and release of code to the selected device and
// slot, and to every group member besides it through its writer. Nothing for code
// 0 or a selected device that cannot be reached.
void ActionConsumerExecute(DeviceEngine& engine, EmulHid& hid, std::int32_t code,
                           TDevParaSpan members = {});

}  // namespace zek
