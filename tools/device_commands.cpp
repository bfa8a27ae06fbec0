/*
 * Dispatches one device command. "devices" runs on its own. Every other command is first checked
 * without a device, then run through RunOnTargets when several targets are named, or once on a
 * single target. Status, config and reset run here, each on its own DeviceSession; the other words
 * go to the script, setting and input families.
 */
#include "tools/device_commands.h"

#include <ostream>

#include "common/bytes.h"
#include "core/senders.h"
#include "protocol/messages.h"
#include "tools/device_targets.h"
#include "tools/tool_message.h"
#include "tools/tool_usage.h"
#include "tools/zek_tool.h"

namespace zek {
namespace {

// The answer in the formats of "zek-tool message".
int PrintAnswer(const THIDbuffer& data, std::ostream& out, std::ostream& err) {
  return RunMessage(ToHexLower(data), out, err);
}

int RunQuery(const ToolDeviceBackend& backend, const DeviceOptions& options, std::ostream& out,
             std::ostream& err) {
  if (const std::string problem = ArityProblem(options.command, 1, {}); !problem.empty()) {
    return RefuseUsage(err, problem);
  }
  // Only status and config reach here, so any word other than status means config.
  const bool status = options.command[0] == "status";
  DeviceSession session(backend, options, err);
  if (const int opened = session.Open(); opened != kToolOk) return opened;
  TDevPara* device = session.Device();
  const auto answer = status ? session.Ask([device] { CmdQueryStatus(device); }, kMsgStatus)
                             : session.Ask([device] { CmdQueryConfig(device); }, kMsgConfig);
  // Ask has already printed why no answer came.
  if (!answer) return kToolRefused;
  return PrintAnswer(*answer, out, err);
}

int RunReset(const ToolDeviceBackend& backend, const DeviceOptions& options, std::ostream& out,
             std::ostream& err) {
  if (const std::string problem = ArityProblem(options.command, 1, {}); !problem.empty()) {
    return RefuseUsage(err, problem);
  }
  DeviceSession session(backend, options, err);
  if (const int opened = session.Open(); opened != kToolOk) return opened;
  // The device restarts: no answer is waited for, only the write.
  CmdReset(session.Device());
  // Only the write is checked: "ok reset" means the frame went out, not that the device restarted.
  if (session.FramesDropped()) return session.Fail("a frame could not be written", kToolRefused);
  out << "ok reset\n";
  return kToolOk;
}

// Every command but devices, on the one device options.serial names (or the only one).
int RunOnOneTarget(const ToolDeviceBackend& backend, const DeviceOptions& options,
                   std::ostream& out, std::ostream& err) {
  const std::string& word = options.command[0];
  if (word == "status" || word == "config") return RunQuery(backend, options, out, err);
  if (word == "reset") return RunReset(backend, options, out, err);
  if (word == "script") return RunScriptCommand(backend, options, out, err);
  if (word == "set") return RunSettingCommand(backend, options, out, err);
  // "devices" never reaches here, and IsDeviceCommand admits only listed words, so what is left
  // are the input words such as key, tap and touch.
  return RunInputCommand(backend, options, out, err);
}

// The checks of RunOnOneTarget that need no device.
int CheckOneTargetCommand(const DeviceOptions& options, std::ostream& err) {
  const std::string& word = options.command[0];
  // This is the same arity check that RunQuery and RunReset make, done here once before any device
  // is opened so that a run on several targets refuses only once.
  if (word == "status" || word == "config" || word == "reset") {
    const std::string problem = ArityProblem(options.command, 1, {});
    return problem.empty() ? kToolOk : RefuseUsage(err, problem);
  }
  if (word == "script") return CheckScriptCommand(options, err);
  if (word == "set") return CheckSettingCommand(options, err);
  return CheckInputCommand(options, err);
}

}  // namespace

int RunDeviceCommand(const DeviceOptions& options, const ToolDeviceBackend& backend,
                     std::ostream& out, std::ostream& err) {
  // "devices" skips both the checks and the choice of target.
  if (options.command[0] == "devices") return RunDevicesCommand(backend, options, out, err);
  // Whatever can be refused without a device is, before any device is looked for.
  if (const int checked = CheckOneTargetCommand(options, err); checked != kToolOk) return checked;
  // Several targets come either from the options or from one serial that matches several devices;
  // RunOnTargets calls RunOnOneTarget for each of them.
  if (NamesSeveralTargets(options) || SerialNamesSeveralDevices(backend, options)) {
    return RunOnTargets(backend, options, RunOnOneTarget, out, err);
  }
  return RunOnOneTarget(backend, options, out, err);
}

}  // namespace zek
