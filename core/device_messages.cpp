#include "core/device_messages.h"

#include <algorithm>
#include <memory>

#include "core/senders.h"
#include "protocol/auth.h"

namespace zek {

void ApplyStatusMessage(TDevPara& entry, const TStatusMessage& status) {
  entry.isRunScript = status.isRunScript;
  entry.repeatCount = status.repeatCount;
  entry.subs = std::clamp(status.subs, 0, kSlotCount);
  for (int k = 0; k < entry.subs; ++k) {
    entry.connected[k] = status.connected[k];
    entry.secured[k] = status.secured[k];
    entry.rssi[k] = status.rssi[k];
  }
}

void ApplyConfigMessage(TDevPara& entry, const TConfigMessage& config) {
  entry.autoScript = config.autoScript;
  entry.stepMouse = config.stepMouse;
  entry.stepTouch = config.stepTouch;
  entry.vid = config.vid;
  entry.pid = config.pid;
  entry.bleName = config.bleName;
}

void HandleAuthMessage(TDevPara& entry, const THIDbuffer& data,
                       std::span<const char, 16> expected_text) {
  const TAuthDecision decision = CheckAuthMessage(data, expected_text);
  entry.rand = decision.rand;
  if (decision.admit) {
    entry.admitted = true;
    // Started here, on the UI thread, never by the first send (a hook callback).
    if (!entry.writer && entry.thread) entry.writer = std::make_shared<DeviceWriter>(entry.thread);
    CmdQueryStatus(&entry);
    CmdQueryConfig(&entry);
  } else {
    entry.admitted = false;
    StopDeviceThread(&entry);
  }
}

}  // namespace zek
