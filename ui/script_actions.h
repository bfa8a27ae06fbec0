// The script page and the device's script controls: loading a script file into
// the table and the list, writing it into the selected device, restoring the
// device's default script, the run switch and the auto-run menu item.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/device_engine.h"
#include "script/script_table.h"
#include "ui/device_group.h"
#include "ui/group_script_summary.h"
#include "ui/panel_view.h"
#include "ui/script_file_reader.h"
#include "ui/switch_control.h"

namespace zek {

class ScriptActions {
 public:
  ScriptActions(PanelView& view, DeviceEngine& engine, SwitchControl& switches,
                ScriptFileReader& files)
      : view_(view), engine_(engine), switches_(switches), files_(files) {}

  // Open dialog, file, loader, list. A file that cannot be read and an argument
  // that is no integer end it with an error (the handler's error box).
  void ActionOpenFileExecute();
  // Stops a running script first (the run switch goes off), then writes the
  // table into the selected device.
  void ActionDownloadFileExecute();
  // The frames of the table to device; nothing for a device that cannot be
  // reached, or for a table that is not a complete, checked script. With a group,
  // every other member gets them through its own writer, and their answers make
  // one summary box; a device whose writer cannot take the whole script is
  // reported failed in it.
  void SendScript(TDevPara* device);
  void ActionEraseScriptExecute();
  // The run switch changed: tells the device when its state differs.
  void tsScriptClick();
  // The auto-run item was chosen from the device menu, which showed shown_checked
  // as its check mark.
  void ActionAutoScriptExecute(bool shown_checked);

  const TScriptTable& Table() const { return table_; }

  // Group control: with members checked, each action above reaches them too.
  void AttachGroup(const DeviceGroup& group, GroupScriptSummary& summary,
                   std::function<std::chrono::steady_clock::time_point()> now) {
    group_ = &group;
    summary_ = &summary;
    now_ = std::move(now);
  }

 private:
  std::vector<std::shared_ptr<TDevPara>> Members(const TDevPara* lead) const;
  // The summary of a job to lead and members begins; a device whose frames were
  // refused (no ticket) is reported failed at once and not awaited, and a member
  // counts only answers that come after its ticket's last frame reached its port.
  void BeginSummary(GroupScriptJob job, const TDevPara* lead, bool lead_sent,
                    const std::vector<std::shared_ptr<TDevPara>>& members,
                    const std::vector<std::optional<WriteTicket>>& member_tickets);
  // The frames to device, whole, and to every other member through its writer,
  // whole or not at all; with members, one summary of their answers.
  void SendToGroup(GroupScriptJob job, TDevPara* device, std::span<const TFrame> frames);

  PanelView& view_;
  DeviceEngine& engine_;
  SwitchControl& switches_;
  ScriptFileReader& files_;
  TScriptTable table_;
  const DeviceGroup* group_ = nullptr;
  GroupScriptSummary* summary_ = nullptr;
  std::function<std::chrono::steady_clock::time_point()> now_;
};

}  // namespace zek
