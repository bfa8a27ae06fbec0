// What the UI thread does with a device's checked message: the entry fields each
// message writes, and the handshake's admit/refuse decision.
#pragma once

#include <array>
#include <span>

#include "core/dev_para.h"
#include "protocol/hid_report.h"
#include "protocol/messages.h"

namespace zek {

// isRunScript, repeatCount and subs, then connected/secured/rssi of the slots the
// message covers (k < subs); slots beyond keep what they held.
void ApplyStatusMessage(TDevPara& entry, const TStatusMessage& status);
// autoScript, stepMouse, stepTouch, vid, pid and bleName; passkey is not reported.
void ApplyConfigMessage(TDevPara& entry, const TConfigMessage& config);

// A MsgAuth of this entry: rand is always taken; a passing check admits the device,
// starts its writer and asks for its status, then its configuration; any other outcome refuses it
// (StopDeviceThread, admitted cleared). Nothing is shown to the operator.
void HandleAuthMessage(TDevPara& entry, const THIDbuffer& data,
                       std::span<const char, 16> expected_text);

}  // namespace zek
