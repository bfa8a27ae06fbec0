#include "core/group_send.h"

#include <optional>

#include "core/senders.h"
#include "protocol/commands.h"

namespace zek {

bool SendFrameToGroup(TDevPara* lead, TDevParaSpan members, const TFrame& frame) {
  // The members' writers first: they write while the lead's write runs here.
  for (const std::shared_ptr<TDevPara>& member : members) {
    if (member.get() == lead) continue;
    try {
      PostFrame(member.get(), frame);
    } catch (...) {
      // That member misses the frame (its queue could not grow); the lead does not.
    }
  }
  return SendFrame(lead, frame);
}

void SendReportToGroup(TDevPara* lead, TDevParaSpan members, std::int32_t slot,
                       std::span<const std::uint8_t> report) {
  if (const std::optional<TFrame> frame = BuildHidDataFrame(slot, report)) {
    SendFrameToGroup(lead, members, *frame);
  }
}

void DrainWriters(const TDevParaList& devices, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (const std::shared_ptr<TDevPara>& device : devices) {
    if (device->writer) device->writer->Drain(deadline);
  }
}

void SendHidReportToGroup(TDevPara* lead, TDevParaSpan members, EmulHid& hid, int kind,
                          std::int32_t cur_sub) {
  const ReportBytes report = hid.BuildReport(kind);
  if (!report.empty()) SendReportToGroup(lead, members, cur_sub, report.span());
}

}  // namespace zek
