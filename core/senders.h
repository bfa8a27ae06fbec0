// Every frame to a device goes out through SendFrame. The senders take the target
// entry (null: no device) and read their payload from it at the moment they send;
// callers store a setting in the entry first. Nothing is reported back.
#pragma once

#include <cstdint>

#include "core/dev_para.h"
#include "emulhid/emul_hid.h"
#include "protocol/frame.h"

namespace zek {

// Writes of one frame before it is dropped.
inline constexpr int kSendAttempts = 3;

// Up to three writes, no pause between them; none for a null entry or one without a
// reader thread. Until the device is admitted only CmdQueryAuth is written to it.
void SendFrame(TDevPara* device, const TFrame& frame);

// The frame through the device's own writer (started on first use), with the
// rule of SendFrame; returns at once. False when nothing was queued: no device, no
// reader, not admitted, or the writer's queue is full.
bool PostFrame(TDevPara* device, const TFrame& frame);

void CmdQueryAuth(TDevPara* device);
void CmdQueryStatus(TDevPara* device);
void CmdQueryConfig(TDevPara* device);
void CmdRunScript(TDevPara* device);     // isRunScript
void CmdAutoScript(TDevPara* device);    // autoScript
void CmdSetStep(TDevPara* device);       // stepMouse, stepTouch
void CmdSetPasskey(TDevPara* device);    // passkey
void CmdSetBleName(TDevPara* device);    // bleName; nothing above 16 UTF-8 bytes
void CmdSetBleVidPid(TDevPara* device);  // vid, pid
void CmdReset(TDevPara* device);         // rand

// The report of `kind` (kReportKeyboard …) from the input tables, in a CmdHidData
// frame for slot cur_sub (0 … 2, or -1 for every slot). The report is built even
// when nothing can be sent, as building a mouse report consumes its movement; an
// unknown kind builds nothing and sends nothing.
void SendHidReport(TDevPara* device, EmulHid& hid, int kind, std::int32_t cur_sub);

}  // namespace zek
