#include "core/group_send.h"

#include <optional>

#include "core/senders.h"
#include "protocol/commands.h"

namespace zek {

void SendFrameToGroup(TDevPara* lead, TDevParaSpan members, const TFrame& frame) {
  // The members' writers first: they write while the lead's write runs here.
  for (const std::shared_ptr<TDevPara>& member : members) {
    if (member.get() != lead) PostFrame(member.get(), frame);
  }
  SendFrame(lead, frame);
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
  if (report.empty()) return;
  if (const std::optional<TFrame> frame = BuildHidDataFrame(cur_sub, report.span())) {
    SendFrameToGroup(lead, members, *frame);
  }
}

}  // namespace zek
