/*
 * Loads and checks script bytes into a table, turning the loader's message boxes into text lines,
 * and drives a device through a DeviceLink to write, restore, run or stop a script and set
 * auto-run. Write and restore send frames inside link.Ask and wait for a script-written message.
 * Run/stop and auto-run first set the device's own flag, then send the command and ask for status
 * or configuration through AwaitState until the decoded field matches. Each sending step stops
 * once the link reports dropped frames.
 */
#include "tools/script_ops.h"

#include <sstream>

#include "common/texts.h"
#include "core/senders.h"
#include "protocol/messages.h"
#include "script/check.h"
#include "script/loader.h"
#include "script/script_frames.h"

namespace zek {
namespace {

// The loader's message boxes as "CAPTION: TEXT" lines.
class BoxLines final : public MessageBoxes {
 public:
  explicit BoxLines(std::ostream& stream) : stream_(stream) {}
  // The icon is ignored; each box becomes one line.
  void ShowMessage(std::string_view caption, std::string_view text, BoxIcon) override {
    stream_ << caption << ": " << text << '\n';
  }

 private:
  std::ostream& stream_;
};

}  // namespace

std::unique_ptr<TScriptTable> LoadCheckedScriptBytes(std::span<const std::uint8_t> bytes,
                                                     std::string& messages) {
  // LoadScript fills the table in place, so it is made first and simply dropped when loading
  // fails.
  auto table = std::make_unique<TScriptTable>();
  std::ostringstream lines;
  BoxLines boxes(lines);
  bool loaded = false;
  try {
    // Only the Loaded status counts; any other status gives null, with its boxes already in
    // messages.
    loaded = LoadScript(bytes, *table, boxes).status == ScriptLoadStatus::Loaded;
  } catch (const ScriptConversionError& error) {
    // A conversion error gets the same "CAPTION: TEXT" form, captioned with the application title,
    // and leaves loaded false.
    lines << texts::kAppTitle << ": " << error.what() << '\n';
  }
  // messages is set on both the passing and the failing path.
  messages = lines.str();
  if (!loaded) return nullptr;
  return table;
}

std::optional<THIDbuffer> WriteScriptTo(DeviceLink& link, const TScriptTable& table) {
  TDevPara* device = link.Device();
  return link.Ask(
      [device, &table, &link] {
        // The device stops its old script before the new one arrives, as the panel does.
        if (device->isRunScript) {
          // The flag is cleared before CmdRunScript, the same way RunScriptOn asks for a stop by
          // setting the flag before the call.
          device->isRunScript = false;
          CmdRunScript(device);
        }
        // The first frame dropped ends the write: the rest would only wait out
        // their attempts on a device that takes nothing.
        for (const TFrame& frame : BuildScriptFrames(table)) {
          if (link.FramesDropped()) return;
          SendFrame(device, frame);
        }
      },
      kMsgScriptWritten);
}

std::optional<THIDbuffer> RestoreScriptOf(DeviceLink& link) {
  TDevPara* device = link.Device();
  // A restore is a single frame, answered with the same script-written message as a write.
  return link.Ask([device] { SendFrame(device, BuildRestoreDefaultScriptFrame()); },
                  kMsgScriptWritten);
}

bool RunScriptOn(DeviceLink& link, bool run) {
  TDevPara* device = link.Device();
  // CmdRunScript is given the device, so the wanted state is set on it before the command is
  // built.
  device->isRunScript = run;
  // ask is run right after the command and is also handed to AwaitState on its own.
  const auto ask = [device] { CmdQueryStatus(device); };
  return link
      .AwaitState(
          [&] {
            CmdRunScript(device);
            // No query follows a command frame that was dropped.
            if (!link.FramesDropped()) ask();
          },
          ask, kMsgStatus,
          [run](const THIDbuffer& status) { return DecodeStatus(status).isRunScript == run; },
          run ? "did not start its script" : "did not stop its script")
      .has_value();
}

bool SetAutoRun(DeviceLink& link, bool on) {
  TDevPara* device = link.Device();
  // Set before CmdAutoScript for the same reason as isRunScript above.
  device->autoScript = on;
  const auto ask = [device] { CmdQueryConfig(device); };
  return link
      .AwaitState(
          [&] {
            CmdAutoScript(device);
            if (!link.FramesDropped()) ask();
          },
          ask, kMsgConfig,
          [on](const THIDbuffer& config) { return DecodeConfig(config).autoScript == on; },
          "kept its auto-run setting")
      .has_value();
}

}  // namespace zek
