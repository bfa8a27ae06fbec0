#include "ui/script_actions.h"

#include "core/senders.h"
#include "protocol/commands.h"
#include "script/loader.h"
#include "script/script_frames.h"
#include "ui/device_target.h"

namespace zek {
namespace {

ScriptListRow ListRowOf(const TScriptRow& row) {
  return {row.command, row.arguments[0], row.arguments[1], row.arguments[2], row.note};
}

}  // namespace

void ScriptActions::ActionOpenFileExecute() {
  const std::optional<std::string> path = view_.ChooseScriptFile();
  if (!path) return;
  const std::vector<std::uint8_t> bytes = files_.ReadShared(*path);
  const TScriptLoad load = LoadScript(bytes, table_, view_);
  if (load.ReplacesList()) {
    view_.ClearScriptList();
    for (const TScriptRow& row : load.rows) view_.AddScriptListRow(ListRowOf(row));
  }
  if (load.enablesWrite) view_.SetDownloadEnabled(true);
}

std::vector<std::shared_ptr<TDevPara>> ScriptActions::Members(const TDevPara* lead) const {
  if (group_ == nullptr) return {};
  return group_->MembersBesides(lead);
}

void ScriptActions::BeginSummary(GroupScriptJob job, const TDevPara* lead, bool lead_sent,
                                 const std::vector<std::shared_ptr<TDevPara>>& members,
                                 const std::vector<std::optional<WriteTicket>>& member_tickets) {
  std::vector<GroupScriptTarget> targets;
  // The lead's frames were written on this thread: they have reached its port.
  targets.push_back({lead->bleName, group_->SerialOf(lead), !lead_sent, {}});
  for (std::size_t i = 0; i < members.size(); ++i) {
    GroupScriptTarget target{members[i]->bleName,
                             group_->SerialOf(members[i].get()),
                             !member_tickets[i].has_value(),
                             {}};
    if (const std::optional<WriteTicket> ticket = member_tickets[i]) {
      target.handedOver = [member = std::weak_ptr<const TDevPara>(members[i]), ticket = *ticket] {
        const std::shared_ptr<const TDevPara> alive = member.lock();
        return alive && SequenceHandedOver(alive.get(), ticket);
      };
    }
    targets.push_back(std::move(target));
  }
  summary_->Begin(job, std::move(targets), now_());
}

void ScriptActions::ActionDownloadFileExecute() {
  // The device stops its old script before the new one arrives.
  switches_.Set(Switch::Script, false);
  // So does every member, whatever the lead was doing.
  if (IsServed(engine_.CurDevPara().get())) {
    for (const auto& member : Members(engine_.CurDevPara().get())) {
      if (!member->isRunScript) continue;
      if (PostFrame(member.get(), BuildRunScriptFrame(false))) member->isRunScript = false;
    }
  }
  SendScript(engine_.CurDevPara().get());
}

void ScriptActions::SendToGroup(GroupScriptJob job, TDevPara* device,
                                std::span<const TFrame> frames) {
  const std::vector<std::shared_ptr<TDevPara>> members = Members(device);
  // Every member's writer holds the whole job, or refuses it at once, before the
  // lead writes on this thread, so all devices write at once. The answers come
  // through this thread, after the summary has begun.
  std::vector<std::optional<WriteTicket>> member_tickets;
  for (const auto& member : members) member_tickets.push_back(PostSequence(member.get(), frames));
  const bool lead_sent = SendSequence(device, frames).has_value();
  if (!members.empty()) BeginSummary(job, device, lead_sent, members, member_tickets);
}

void ScriptActions::SendScript(TDevPara* device) {
  if (!IsServed(device)) return;
  const std::vector<TFrame> frames = BuildScriptFrames(table_);
  if (!frames.empty()) SendToGroup(GroupScriptJob::Write, device, frames);
}

void ScriptActions::ActionEraseScriptExecute() {
  if (const std::shared_ptr<TDevPara> device = ReachableSelection(engine_)) {
    const TFrame restore = BuildRestoreDefaultScriptFrame();
    SendToGroup(GroupScriptJob::Restore, device.get(), std::span(&restore, 1));
  }
}

void ScriptActions::tsScriptClick() {
  const std::shared_ptr<TDevPara> device = ReachableSelection(engine_);
  if (!device) {
    // Springs back; the handler that runs again finds it off and does nothing.
    switches_.Set(Switch::Script, false);
    return;
  }
  const bool run = switches_.On(Switch::Script);
  // Equal when the switch follows the device's own status: nothing is echoed.
  if (run == device->isRunScript) return;
  if (!SendFrame(device.get(), BuildRunScriptFrame(run))) {
    // Not told: the switch shows what the device still does.
    switches_.Set(Switch::Script, device->isRunScript);
    return;
  }
  device->isRunScript = run;
  // Members follow only an operator's change of the lead, never an echo of its status.
  for (const auto& member : Members(device.get())) {
    if (member->isRunScript == run) continue;
    if (PostFrame(member.get(), BuildRunScriptFrame(run))) member->isRunScript = run;
  }
}

void ScriptActions::ActionAutoScriptExecute(bool shown_checked) {
  const std::shared_ptr<TDevPara> device = ReachableSelection(engine_);
  if (!device) return;
  const bool checked = !shown_checked;
  if (checked == device->autoScript) return;
  if (!SendFrame(device.get(), BuildAutoScriptFrame(checked))) return;
  device->autoScript = checked;
  for (const auto& member : Members(device.get())) {
    if (member->autoScript == checked) continue;
    if (PostFrame(member.get(), BuildAutoScriptFrame(checked))) member->autoScript = checked;
  }
}

}  // namespace zek
