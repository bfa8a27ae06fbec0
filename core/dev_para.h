// The panel's state of one attached device: an entry of the device table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/device_writer.h"
#include "core/hid_thread.h"
#include "protocol/messages.h"

namespace zek {

// Values InitDevPara gives a new entry until the device reports its own. The
// Bluetooth VID/PID are decimal 2007/2107, unrelated to the USB identity.
inline constexpr std::int32_t kDefaultStepMouse = 32;
inline constexpr std::int32_t kDefaultStepTouch = 64;
inline constexpr std::int32_t kDefaultBleVid = 2007;
inline constexpr std::int32_t kDefaultBlePid = 2107;

// A new entry is all zero, false, empty and none until InitDevPara fills it.
struct TDevPara {
  // None: the device is not served (refused, removed or stopped at close).
  std::shared_ptr<THIDthread> thread;
  // The device's own writer, through which every frame to it goes: started when the
  // device is admitted; stopped and joined with the reader.
  std::shared_ptr<DeviceWriter> writer;
  bool isRunScript = false;
  std::int32_t repeatCount = 0;
  std::int32_t subs = 0;  // slots the device reports, 0 … 3
  std::array<bool, kSlotCount> connected{};
  std::array<bool, kSlotCount> secured{};
  std::array<std::int32_t, kSlotCount> rssi{};  // dBm, negative; 0 = no reading
  bool autoScript = false;
  std::int32_t stepMouse = 0;
  std::int32_t stepTouch = 0;
  std::string bleName;  // UTF-8
  std::int32_t passkey = 0;
  std::int32_t vid = 0;
  std::int32_t pid = 0;
  std::array<std::uint8_t, 2> rand{};  // echoed by CmdReset
  // A MsgAuth of this device passed the check. Until then only CmdQueryAuth is
  // written to it and only its MsgAuth is applied; a later failing MsgAuth clears it.
  bool admitted = false;
};

// Entries are allocated one by one so that references to them (the selection, tree
// nodes holding a weak_ptr) survive any change of the table around them.
using TDevParaList = std::vector<std::shared_ptr<TDevPara>>;

// Ends the service of one device: asks its reader to end, closes the port through
// it, and clears `thread`. Does not wait for the reader, which frees itself; its
// writer, if any, drops what it holds and is joined (its write in progress ends at
// once on the closed port). Null or an entry without a thread: nothing happens.
void StopDeviceThread(TDevPara* entry);

// The device can be talked to: it has a reader thread and has been admitted.
bool IsServed(const TDevPara* entry);

}  // namespace zek
