// script write FILE, script run | stop | restore, script autorun on | off.
#include <memory>
#include <ostream>
#include <stdexcept>

#include "common/texts.h"
#include "core/senders.h"
#include "protocol/messages.h"
#include "script/check.h"
#include "script/loader.h"
#include "script/script_frames.h"
#include "tools/device_commands.h"
#include "tools/tool_usage.h"
#include "tools/zek_tool.h"
#include "ui/script_file_reader.h"

namespace zek {
namespace {

// The loader's message boxes as "CAPTION: TEXT" lines.
class BoxLines final : public MessageBoxes {
 public:
  explicit BoxLines(std::ostream& stream) : stream_(stream) {}
  void ShowMessage(std::string_view caption, std::string_view text, BoxIcon) override {
    stream_ << caption << ": " << text << '\n';
  }

 private:
  std::ostream& stream_;
};

// The file loaded and checked as the panel loads it; the boxes go to err. Null
// with the exit code set when it cannot be read or does not pass.
std::unique_ptr<TScriptTable> LoadCheckedScript(const std::string& path, std::ostream& err,
                                                int& exit_code) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = StdScriptFileReader().ReadShared(path);
  } catch (const std::runtime_error&) {
    err << "zek-tool: cannot read " << path << '\n';
    exit_code = kToolBadInput;
    return nullptr;
  }
  auto table = std::make_unique<TScriptTable>();
  BoxLines boxes(err);
  exit_code = kToolRefused;
  try {
    if (LoadScript(bytes, *table, boxes).status != ScriptLoadStatus::Loaded) return nullptr;
  } catch (const ScriptConversionError& error) {
    err << texts::kAppTitle << ": " << error.what() << '\n';
    return nullptr;
  }
  exit_code = kToolOk;
  return table;
}

int WriteScript(const ToolDeviceBackend& backend, const DeviceOptions& options,
                const std::string& path, std::ostream& out, std::ostream& err) {
  int exit_code = kToolOk;
  // A file that fails is refused before any device is touched.
  const std::unique_ptr<TScriptTable> table = LoadCheckedScript(path, err, exit_code);
  if (!table) return exit_code;
  DeviceSession session(backend, options, err);
  if (const int opened = session.Open(); opened != kToolOk) return opened;
  TDevPara* device = session.Device();
  const auto answer = session.Ask(
      [device, &table, &session] {
        // The device stops its old script before the new one arrives, as the panel does.
        if (device->isRunScript) {
          device->isRunScript = false;
          CmdRunScript(device);
        }
        // The first frame dropped ends the write: the rest would only wait out
        // their attempts on a device that takes nothing.
        for (const TFrame& frame : BuildScriptFrames(*table)) {
          if (session.FramesDropped()) return;
          SendFrame(device, frame);
        }
      },
      kMsgScriptWritten);
  if (!answer) return kToolRefused;
  out << "script-written " << ScriptWrittenText(*answer) << '\n';
  return kToolOk;
}

int RestoreScript(DeviceSession& session, std::ostream& out) {
  TDevPara* device = session.Device();
  const auto answer = session.Ask([device] { SendFrame(device, BuildRestoreDefaultScriptFrame()); },
                                  kMsgScriptWritten);
  if (!answer) return kToolRefused;
  out << "script-written " << ScriptWrittenText(*answer) << '\n';
  return kToolOk;
}

int RunOrStop(DeviceSession& session, bool run, std::ostream& out) {
  TDevPara* device = session.Device();
  device->isRunScript = run;
  const auto ask = [device] { CmdQueryStatus(device); };
  const auto answer = session.AwaitState(
      [&] {
        CmdRunScript(device);
        if (!session.FramesDropped()) ask();
      },
      ask, kMsgStatus,
      [run](const THIDbuffer& status) { return DecodeStatus(status).isRunScript == run; },
      run ? "did not start its script" : "did not stop its script");
  if (!answer) return kToolRefused;
  out << "ok script " << (run ? "run" : "stop") << '\n';
  return kToolOk;
}

int AutoRun(DeviceSession& session, bool on, std::ostream& out) {
  TDevPara* device = session.Device();
  device->autoScript = on;
  const auto ask = [device] { CmdQueryConfig(device); };
  const auto answer = session.AwaitState(
      [&] {
        CmdAutoScript(device);
        if (!session.FramesDropped()) ask();
      },
      ask, kMsgConfig,
      [on](const THIDbuffer& config) { return DecodeConfig(config).autoScript == on; },
      "kept its auto-run setting");
  if (!answer) return kToolRefused;
  out << "ok script autorun " << (on ? "on" : "off") << '\n';
  return kToolOk;
}

bool IsWrite(const std::vector<std::string>& c) {
  return c.size() == 3 && c[1] == "write";
}
bool IsPlain(const std::vector<std::string>& c) {
  return c.size() == 2 && (c[1] == "run" || c[1] == "stop" || c[1] == "restore");
}
bool IsAutorun(const std::vector<std::string>& c) {
  return c.size() == 3 && c[1] == "autorun" && (c[2] == "on" || c[2] == "off");
}

// Why c is none of the forms above.
std::string UsageProblem(const std::vector<std::string>& c) {
  if (c[1] == "write") return ArityProblem(c, 2, {"FILE"});
  if (c[1] != "autorun") return ArityProblem(c, 2, {});
  if (c.size() == 3) return "script autorun: not on or off: " + c[2];
  return ArityProblem(c, 2, {"on or off"});
}

}  // namespace

int CheckScriptCommand(const DeviceOptions& options, std::ostream& err) {
  const std::vector<std::string>& c = options.command;
  if (IsWrite(c)) {
    int exit_code = kToolOk;
    static_cast<void>(LoadCheckedScript(c[2], err, exit_code));
    return exit_code;
  }
  return IsPlain(c) || IsAutorun(c) ? kToolOk : RefuseUsage(err, UsageProblem(c));
}

int RunScriptCommand(const ToolDeviceBackend& backend, const DeviceOptions& options,
                     std::ostream& out, std::ostream& err) {
  const std::vector<std::string>& c = options.command;
  if (IsWrite(c)) return WriteScript(backend, options, c[2], out, err);
  const bool autorun = IsAutorun(c);
  if (!IsPlain(c) && !autorun) return RefuseUsage(err, UsageProblem(c));

  DeviceSession session(backend, options, err);
  if (const int opened = session.Open(); opened != kToolOk) return opened;
  if (c[1] == "restore") return RestoreScript(session, out);
  if (autorun) return AutoRun(session, c[2] == "on", out);
  return RunOrStop(session, c[1] == "run", out);
}

}  // namespace zek
