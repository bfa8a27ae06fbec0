#include "ui/script_actions.h"

#include "core/group_send.h"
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

void ScriptActions::BeginSummary(GroupScriptJob job, const TDevPara* lead,
                                 const std::vector<std::shared_ptr<TDevPara>>& members) {
  std::vector<GroupScriptTarget> targets;
  targets.push_back({lead->bleName, group_->SerialOf(lead)});
  for (const auto& member : members) {
    targets.push_back({member->bleName, group_->SerialOf(member.get())});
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
      member->isRunScript = false;
      PostFrame(member.get(), BuildRunScriptFrame(false));
    }
  }
  SendScript(engine_.CurDevPara().get());
}

void ScriptActions::SendScript(TDevPara* device) {
  if (!IsServed(device)) return;
  const std::vector<TFrame> frames = BuildScriptFrames(table_);
  const std::vector<std::shared_ptr<TDevPara>> members = Members(device);
  // Gathering first: a member may answer before the lead's own writes are done.
  if (!frames.empty() && !members.empty()) BeginSummary(GroupScriptJob::Write, device, members);
  // Every member's writer holds the whole script before the lead writes on this
  // thread, so all devices write at once.
  for (const auto& member : members) {
    for (const TFrame& frame : frames) PostFrame(member.get(), frame);
  }
  for (const TFrame& frame : frames) SendFrame(device, frame);
}

void ScriptActions::ActionEraseScriptExecute() {
  if (const std::shared_ptr<TDevPara> device = ReachableSelection(engine_)) {
    const std::vector<std::shared_ptr<TDevPara>> members = Members(device.get());
    if (!members.empty()) BeginSummary(GroupScriptJob::Restore, device.get(), members);
    SendFrameToGroup(device.get(), members, BuildRestoreDefaultScriptFrame());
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
  device->isRunScript = run;
  CmdRunScript(device.get());
  // Members follow only an operator's change of the lead, never an echo of its status.
  for (const auto& member : Members(device.get())) {
    if (member->isRunScript == run) continue;
    member->isRunScript = run;
    PostFrame(member.get(), BuildRunScriptFrame(run));
  }
}

void ScriptActions::ActionAutoScriptExecute(bool shown_checked) {
  const std::shared_ptr<TDevPara> device = ReachableSelection(engine_);
  if (!device) return;
  const bool checked = !shown_checked;
  if (checked == device->autoScript) return;
  device->autoScript = checked;
  CmdAutoScript(device.get());
  for (const auto& member : Members(device.get())) {
    if (member->autoScript == checked) continue;
    member->autoScript = checked;
    PostFrame(member.get(), BuildAutoScriptFrame(checked));
  }
}

}  // namespace zek
