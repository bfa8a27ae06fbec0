#include "ui/script_actions.h"

#include "core/senders.h"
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

void ScriptActions::ActionDownloadFileExecute() {
  // The device stops its old script before the new one arrives.
  switches_.Set(Switch::Script, false);
  SendScript(engine_.CurDevPara().get());
}

void ScriptActions::SendScript(TDevPara* device) {
  if (!IsServed(device)) return;
  for (const TFrame& frame : BuildScriptFrames(table_)) SendFrame(device, frame);
}

void ScriptActions::ActionEraseScriptExecute() {
  if (const std::shared_ptr<TDevPara> device = ReachableSelection(engine_)) {
    SendFrame(device.get(), BuildRestoreDefaultScriptFrame());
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
}

void ScriptActions::ActionAutoScriptExecute(bool shown_checked) {
  const std::shared_ptr<TDevPara> device = ReachableSelection(engine_);
  if (!device) return;
  const bool checked = !shown_checked;
  if (checked == device->autoScript) return;
  device->autoScript = checked;
  CmdAutoScript(device.get());
}

}  // namespace zek
