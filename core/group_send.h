// Sends to a group of devices: the lead (the selected device) gets each frame on
// its path as ever, on the calling thread; every other member gets it through its
// own writer, so a slow or stalled member delays no one, the caller included.
#pragma once

#include <chrono>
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
void SendFrameToGroup(TDevPara* lead, TDevParaSpan members, const TFrame& frame);

// The report of `kind` from the input tables, built once, in a CmdHidData frame for
// slot cur_sub, to the group as SendFrameToGroup sends it. Built even when nothing
// can be sent, as SendHidReport builds it.
void SendHidReportToGroup(TDevPara* lead, TDevParaSpan members, EmulHid& hid, int kind,
                          std::int32_t cur_sub);

// Waits, at most `limit` in all, until every writer of the devices has written what
// it was given: at the close, the release must go out before the ports close.
void DrainWriters(const TDevParaList& devices,
                  std::chrono::milliseconds limit = kWritersDrainLimit);

}  // namespace zek
