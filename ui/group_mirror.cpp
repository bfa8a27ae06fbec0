#include "ui/group_mirror.h"

#include <algorithm>
#include <optional>

#include "core/group_send.h"
#include "core/senders.h"
#include "protocol/commands.h"

namespace zek {
namespace {

constexpr std::size_t kReportIdOffset = 0;

std::int32_t TouchValue(const EmulHid& hid, std::int32_t usage) {
  for (std::int32_t i = 0; i < hid.TouchCount(); ++i) {
    if (hid.TouchList()[static_cast<std::size_t>(i)].usage == usage) {
      return hid.TouchList()[static_cast<std::size_t>(i)].value;
    }
  }
  return 0;
}

void SendReportTo(TDevPara* device, std::int32_t slot, const ReportBytes& report) {
  if (const std::optional<TFrame> frame = BuildHidDataFrame(slot, report.span())) {
    PostFrame(device, *frame);
  }
}

}  // namespace

void GroupMirror::Send(const std::shared_ptr<TDevPara>& lead, std::int32_t slot,
                       std::span<const std::uint8_t> report) {
  const std::optional<TFrame> frame = BuildHidDataFrame(slot, report);
  if (!frame) return;
  TDevPara* const reachable_lead = engine_.IndexOf(lead.get()) >= 0 ? lead.get() : nullptr;
  const std::vector<std::shared_ptr<TDevPara>> members = group_.MembersBesides(lead.get());
  SendFrameToGroup(reachable_lead, members, *frame);
  if (members.empty()) return;
  ForgetVanished();
  for (const auto& member : members) Remember(member, slot, report[kReportIdOffset]);
}

void GroupMirror::Remember(const std::shared_ptr<TDevPara>& member, std::int32_t slot,
                           std::uint8_t id) {
  auto found = std::find_if(driven_.begin(), driven_.end(),
                            [&](const Driven& d) { return d.entry.lock() == member; });
  if (found == driven_.end()) {
    driven_.push_back({member, slot});
    found = driven_.end() - 1;
  }
  // A new slot: the old one heard the release that ended forwarding to it.
  if (found->slot != slot) *found = Driven{member, slot};
  if (id == kReportIdMouse) found->mouseSent = true;
  if (id == kReportIdTouch) found->touchSent = true;
}

void GroupMirror::ForgetVanished() {
  std::erase_if(driven_, [this](const Driven& d) {
    const std::shared_ptr<TDevPara> entry = d.entry.lock();
    return !entry || engine_.IndexOf(entry.get()) < 0;
  });
}

void GroupMirror::MemberLeft(const std::shared_ptr<TDevPara>& entry) {
  ForgetVanished();
  const auto found = std::find_if(driven_.begin(), driven_.end(),
                                  [&](const Driven& d) { return d.entry.lock() == entry; });
  if (found == driven_.end()) return;
  const Driven driven = *found;
  driven_.erase(found);
  // Built from empty tables, as the end of forwarding builds them; the contact
  // lifts where it was.
  EmulHid released;
  SendReportTo(entry.get(), driven.slot, released.BuildReport(kReportKeyboard));
  if (driven.mouseSent) SendReportTo(entry.get(), driven.slot, released.BuildReport(kReportMouse));
  if (driven.touchSent) {
    released.TouchSet(kUsageX, TouchValue(hid_, kUsageX));
    released.TouchSet(kUsageY, TouchValue(hid_, kUsageY));
    SendReportTo(entry.get(), driven.slot, released.BuildReport(kReportTouch));
  }
}

}  // namespace zek
