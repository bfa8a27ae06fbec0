#include "core/senders.h"

#include <memory>
#include <optional>

#include "protocol/commands.h"

namespace zek {
namespace {

// An unverified device gets nothing but the question that can admit it.
bool MayReceive(const TDevPara* device, const TFrame& frame) {
  if (device == nullptr || !device->thread) return false;
  return device->admitted || frame[kFrameCodeOffset] == kCmdQueryAuth;
}

bool MayReceive(const TDevPara* device, std::span<const TFrame> frames) {
  if (frames.empty()) return false;
  for (const TFrame& frame : frames) {
    if (!MayReceive(device, frame)) return false;
  }
  return true;
}

// No writer (the device is not admitted yet): the caller's thread writes.
void WriteHere(TDevPara* device, std::span<const TFrame> frames) {
  for (const TFrame& frame : frames) WriteFrame(*device->thread, frame);
}

}  // namespace

bool WriteFrame(THIDthread& device, const TFrame& frame) {
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    if (device.SendReport(frame) > 0) return true;
  }
  return false;
}

bool SendFrame(TDevPara* device, const TFrame& frame) {
  return SendSequence(device, std::span(&frame, 1)).has_value();
}

bool PostFrame(TDevPara* device, const TFrame& frame) {
  if (!MayReceive(device, frame) || !device->writer) return false;
  return device->writer->Post(frame);
}

std::optional<WriteTicket> SendSequence(TDevPara* device, std::span<const TFrame> frames) {
  if (!MayReceive(device, frames)) return std::nullopt;
  if (!device->writer) {
    WriteHere(device, frames);
    return WriteTicket{0};
  }
  return device->writer->Send(frames).ticket;
}

std::optional<WriteTicket> PostSequence(TDevPara* device, std::span<const TFrame> frames) {
  if (!MayReceive(device, frames) || !device->writer) return std::nullopt;
  return device->writer->Post(frames);
}

bool SequenceHandedOver(const TDevPara* device, WriteTicket ticket) {
  if (device == nullptr || !device->writer) return true;
  return device->writer->HandedOver(ticket);
}

void CmdQueryAuth(TDevPara* device) {
  SendFrame(device, BuildQueryAuthFrame());
}

void CmdQueryStatus(TDevPara* device) {
  SendFrame(device, BuildQueryStatusFrame());
}

void CmdQueryConfig(TDevPara* device) {
  SendFrame(device, BuildQueryConfigFrame());
}

void CmdRunScript(TDevPara* device) {
  if (device != nullptr) SendFrame(device, BuildRunScriptFrame(device->isRunScript));
}

void CmdAutoScript(TDevPara* device) {
  if (device != nullptr) SendFrame(device, BuildAutoScriptFrame(device->autoScript));
}

void CmdSetStep(TDevPara* device) {
  if (device != nullptr) SendFrame(device, BuildSetStepFrame(device->stepMouse, device->stepTouch));
}

void CmdSetPasskey(TDevPara* device) {
  if (device != nullptr) SendFrame(device, BuildSetPasskeyFrame(device->passkey));
}

void CmdSetBleName(TDevPara* device) {
  if (device == nullptr) return;
  if (const std::optional<TFrame> frame = BuildSetBleNameFrame(device->bleName)) {
    SendFrame(device, *frame);
  }
}

void CmdSetBleVidPid(TDevPara* device) {
  if (device != nullptr) SendFrame(device, BuildSetBleVidPidFrame(device->vid, device->pid));
}

void CmdReset(TDevPara* device) {
  if (device != nullptr) SendFrame(device, BuildResetFrame(device->rand));
}

void SendHidReport(TDevPara* device, EmulHid& hid, int kind, std::int32_t cur_sub) {
  const ReportBytes report = hid.BuildReport(kind);
  if (report.empty()) return;
  if (const std::optional<TFrame> frame = BuildHidDataFrame(cur_sub, report.span())) {
    SendFrame(device, *frame);
  }
}

}  // namespace zek
