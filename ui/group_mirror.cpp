/*
 * Forwards each lead report to the group and records, per member, the slot it was driven at and
 * whether mouse or touch reports reached it. MemberLeft uses that record to send the matching
 * released reports to that member alone. ForgetVanished drops records whose entry died or left the
 * table.
 */
#include "ui/group_mirror.h"

#include <algorithm>

#include "core/group_send.h"
#include "direct/released_reports.h"

namespace zek {
namespace {

constexpr std::size_t kReportIdOffset = 0;

}  // namespace

void GroupMirror::Send(const std::shared_ptr<TDevPara>& lead, std::int32_t slot,
                       std::span<const std::uint8_t> report) {
  // An empty report has no ID byte to read at kReportIdOffset.
  if (report.empty()) return;
  // A lead gone from the table is passed as null, so only the members get the report.
  TDevPara* const reachable_lead = engine_.IndexOf(lead.get()) >= 0 ? lead.get() : nullptr;
  const std::vector<std::shared_ptr<TDevPara>> members = group_.MembersBesides(lead.get());
  SendReportToGroup(reachable_lead, members, slot, report);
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
  // Copied before erase, which invalidates found.
  const Driven driven = *found;
  driven_.erase(found);
  // A one-element list sends the release to this device only, with no lead.
  const std::shared_ptr<TDevPara> member[] = {entry};
  for (const ReportBytes& released : ReleasedReports(hid_, driven.mouseSent, driven.touchSent)) {
    SendReportToGroup(nullptr, member, driven.slot, released.span());
  }
}

}  // namespace zek
