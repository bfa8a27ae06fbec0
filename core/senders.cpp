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

}  // namespace

void SendFrame(TDevPara* device, const TFrame& frame) {
  if (!MayReceive(device, frame)) return;
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    if (device->thread->SendReport(frame) > 0) return;
  }
}

bool PostFrame(TDevPara* device, const TFrame& frame) {
  if (!MayReceive(device, frame)) return false;
  if (!device->writer) device->writer = std::make_shared<DeviceWriter>(device->thread);
  return device->writer->Post(frame);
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
