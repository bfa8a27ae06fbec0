// Sends to a group of devices: the lead (the selected device) gets each frame by
// SendFrame, on the calling thread while its writer is idle; every other member gets
// it through its own writer, so a slow or stalled member delays no one, the caller
// included, and no member's refusal or failure keeps the frame from the lead.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "core/dev_para.h"
#include "emulhid/emul_hid.h"
#include "protocol/frame.h"

namespace zek {

using TDevParaSpan = std::span<const std::shared_ptr<TDevPara>>;

// How long the close waits for the members' writers: long enough for the released
// reports of a healthy device, bounded for a stalled one.
inline constexpr std::chrono::milliseconds kWritersDrainLimit{250};

// SendFrame to lead (null: none), PostFrame to each member that is not the lead.
// Whether the lead's frame was written or queued (false without a lead).
bool SendFrameToGroup(TDevPara* lead, TDevParaSpan members, const TFrame& frame);

// The one path of an input report (report ID first) to a group: in a CmdHidData
// frame for slot, as SendFrameToGroup sends it. Nothing for a report no frame holds.
void SendReportToGroup(TDevPara* lead, TDevParaSpan members, std::int32_t slot,
                       std::span<const std::uint8_t> report);

// The report of `kind` from the input tables, built once, to the group for slot
// cur_sub as SendReportToGroup sends it. Built even when nothing can be sent, as
// SendHidReport builds it.
void SendHidReportToGroup(TDevPara* lead, TDevParaSpan members, EmulHid& hid, int kind,
                          std::int32_t cur_sub);

// Waits, at most `limit` in all, until every writer of the devices has written what
// it was given: at the close, the release must go out before the ports close.
void DrainWriters(const TDevParaList& devices,
                  std::chrono::milliseconds limit = kWritersDrainLimit);

}  // namespace zek
