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
#include "tools/script_ops.h"
#include "tools/tool_usage.h"
#include "tools/zek_tool.h"
#include "ui/script_file_reader.h"

namespace zek {
namespace {

// The file loaded and checked as the panel loads it; the boxes go to err. Null
// with the exit code set when it cannot be read or does not pass.
std::unique_ptr<TScriptTable> LoadCheckedScript(const std::string& path, std::ostream& err,
                                                int& exit_code) {
  // A std::runtime_error from the read becomes kToolBadInput; other exceptions are not caught here
  // and pass to the caller.
  std::vector<std::uint8_t> bytes;
  try {
    bytes = StdScriptFileReader().ReadShared(path);
  } catch (const std::runtime_error&) {
    err << "zek-tool: cannot read " << path << '\n';
    exit_code = kToolBadInput;
    return nullptr;
  }
  std::string messages;
  std::unique_ptr<TScriptTable> table = LoadCheckedScriptBytes(bytes, messages);
  // The loader's messages go to err whether or not the script passed, so a passing script still
  // shows its warnings.
  err << messages;
  // A null table means the check failed: kToolRefused, kept apart from kToolBadInput, which is
  // used only for an unreadable file.
  exit_code = table ? kToolOk : kToolRefused;
  return table;
}

int WriteScript(const ToolDeviceBackend& backend, const DeviceOptions& options,
                const std::string& path, std::ostream& out, std::ostream& err) {
  int exit_code = kToolOk;
  // A file that fails is refused before any device is touched.
  const std::unique_ptr<TScriptTable> table = LoadCheckedScript(path, err, exit_code);
  // The exit code set by LoadCheckedScript, either bad input or refused, is what the command
  // returns.
  if (!table) return exit_code;
  DeviceSession session(backend, options, err);
  // Open's own nonzero code is returned as it is; the session is opened only after the script
  // passed.
  if (const int opened = session.Open(); opened != kToolOk) return opened;
  const auto answer = WriteScriptTo(session, *table);
  // An empty answer means no script-written message came back from the device.
  if (!answer) return kToolRefused;
  out << "script-written " << ScriptWrittenText(*answer) << '\n';
  return kToolOk;
}

int RestoreScript(DeviceSession& session, std::ostream& out) {
  const auto answer = RestoreScriptOf(session);
  if (!answer) return kToolRefused;
  out << "script-written " << ScriptWrittenText(*answer) << '\n';
  return kToolOk;
}

int RunOrStop(DeviceSession& session, bool run, std::ostream& out) {
  const bool answer = RunScriptOn(session, run);
  if (!answer) return kToolRefused;
  out << "ok script " << (run ? "run" : "stop") << '\n';
  return kToolOk;
}

int AutoRun(DeviceSession& session, bool on, std::ostream& out) {
  const bool answer = SetAutoRun(session, on);
  if (!answer) return kToolRefused;
  out << "ok script autorun " << (on ? "on" : "off") << '\n';
  return kToolOk;
}

// c[1] is the subcommand and, for write, c[2] the file, so exactly three words are needed.
bool IsWrite(const std::vector<std::string>& c) {
  return c.size() == 3 && c[1] == "write";
}
bool IsPlain(const std::vector<std::string>& c) {
  // restore shares this two-word form with run and stop, but RunScriptCommand sends it down its
  // own path.
  return c.size() == 2 && (c[1] == "run" || c[1] == "stop" || c[1] == "restore");
}
bool IsAutorun(const std::vector<std::string>& c) {
  // An autorun whose third word is neither on nor off fails here and falls to UsageProblem.
  return c.size() == 3 && c[1] == "autorun" && (c[2] == "on" || c[2] == "off");
}

// Why c is none of the forms above.
std::string UsageProblem(const std::vector<std::string>& c) {
  if (c[1] == "write") return ArityProblem(c, 2, {"FILE"});
  if (c[1] != "autorun") return ArityProblem(c, 2, {});
  // For example, "script autorun maybe" has three words, so it is refused with "script autorun:
  // not on or off: maybe".
  if (c.size() == 3) return "script autorun: not on or off: " + c[2];
  return ArityProblem(c, 2, {"on or off"});
}

}  // namespace

int CheckScriptCommand(const DeviceOptions& options, std::ostream& err) {
  const std::vector<std::string>& c = options.command;
  if (IsWrite(c)) {
    int exit_code = kToolOk;
    // Checking write only loads and checks the file; the table is discarded and no device is
    // opened.
    static_cast<void>(LoadCheckedScript(c[2], err, exit_code));
    return exit_code;
  }
  // The plain and autorun forms need no file, so the check passes them without touching anything.
  return IsPlain(c) || IsAutorun(c) ? kToolOk : RefuseUsage(err, UsageProblem(c));
}

int RunScriptCommand(const ToolDeviceBackend& backend, const DeviceOptions& options,
                     std::ostream& out, std::ostream& err) {
  const std::vector<std::string>& c = options.command;
  // write takes its own path because its file must pass before a session is opened.
  if (IsWrite(c)) return WriteScript(backend, options, c[2], out, err);
  const bool autorun = IsAutorun(c);
  if (!IsPlain(c) && !autorun) return RefuseUsage(err, UsageProblem(c));

  DeviceSession session(backend, options, err);
  if (const int opened = session.Open(); opened != kToolOk) return opened;
  // restore is tested before the run/stop choice because IsPlain also accepts it; what remains
  // plain is run or stop.
  if (c[1] == "restore") return RestoreScript(session, out);
  // IsAutorun has already held c[2] to on or off, so comparing with "on" picks between them.
  if (autorun) return AutoRun(session, c[2] == "on", out);
  return RunOrStop(session, c[1] == "run", out);
}

}  // namespace zek
