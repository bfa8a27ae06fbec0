// Every frame to a device goes out through its writer's rule (DeviceWriter): on the
// calling thread while the writer is idle, through the writer's queue otherwise. The
// senders take the target entry (null: no device) and read their payload from it at
// the moment they send; callers store a setting in the entry first. Each says
// whether the frame was taken (written here, whatever the port did with it, or
// queued) or refused.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/dev_para.h"
#include "emulhid/emul_hid.h"
#include "protocol/frame.h"

namespace zek {

// Writes of one frame before it is dropped.
inline constexpr int kSendAttempts = 3;

// One frame written on the calling thread: up to kSendAttempts writes, no pause
// between them; true at the first one the port accepts. Every path to a device
// writes a frame this way.
bool WriteFrame(THIDthread& device, const TFrame& frame);

// Up to three writes, no pause between them, on the calling thread when the
// device's writer is idle (or it has none); queued to the writer otherwise. None for
// a null entry or one without a reader thread. Until the device is admitted only
// CmdQueryAuth is written to it. False when refused: nothing reachable, or a queue
// that cannot take it.
bool SendFrame(TDevPara* device, const TFrame& frame);

// The frame through the device's own writer, with the rule of SendFrame; returns at
// once. False when nothing was queued: no device, no reader, not admitted (so no
// writer), or a sequence the writer's queue cannot take.
bool PostFrame(TDevPara* device, const TFrame& frame);

// Frames that must arrive together and in order (a script write): written whole on
// the calling thread when the device's writer is idle, else queued whole. None when
// refused, as SendFrame refuses, or when the queue cannot take them all.
std::optional<WriteTicket> SendSequence(TDevPara* device, std::span<const TFrame> frames);
// The same, always through the writer's queue (a group member): none when refused.
std::optional<WriteTicket> PostSequence(TDevPara* device, std::span<const TFrame> frames);
// Whether the last frame of the ticket's sequence has been handed to the device's
// port: an answer that comes afterwards answers that sequence. True for a device
// without a writer (its sequences are written before SendSequence returns).
bool SequenceHandedOver(const TDevPara* device, WriteTicket ticket);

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
