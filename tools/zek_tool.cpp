#include "tools/zek_tool.h"

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <string_view>
#include <vector>

#include "tools/device_commands.h"
#include "tools/device_options.h"
#include "tools/serve/serve_command.h"
#include "tools/simulated_devices.h"
#include "tools/tool_message.h"
#include "tools/tool_script.h"
#include "tools/tool_usage.h"
#include "zek/version.h"

namespace zek {
namespace {

constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kVersionOption = "--version";

constexpr std::string_view kHelp =
    R"(zek-tool: drive ZEK devices, check a script or read a device's answer without the panel.

Usage:
  zek-tool [OPTION]... COMMAND [ARGUMENT]... [OPTION]...
  Options may stand before or after the command; "--" ends them (an argument
  after it is never an option). Numbers are written as in a script: decimal,
  or hex after $, 0x or x ($E0, 0xE0, xE0 and 224 are the same), with an
  optional sign (a Linux shell wants $ quoted: '$E0').

Exit status:
  0  done
  1  a device failed: refused, silent, unplugged, answered otherwise than
     asked, a frame not written; a script that fails its check; a report
     that "zek-tool message" drops or ignores; an "auth" answer refused
  2  bad arguments or input: an unknown command or option, a missing or bad
     value, an unreadable FILE, bad hex, a setting the dialog refuses, several
     devices attached and no --serial
  3  no device found, or none with the serial named
  4  no permission to open the device (on Linux: the udev rule, see below)
  With several devices: the largest of their codes.

Commands without a device:
  zek-tool script check FILE
      Loads FILE as the panel does and prints every message box it would show,
      one per line as "CAPTION: TEXT", in file order. An argument that is not an
      integer prints "ZEK: '<field>' is not a valid integer value." and stops.
      Exit 0 with "ok N lines" (N: the lines a device would store) when every
      line passes, 1 otherwise.
  zek-tool script table FILE
      Prints the rows the script list would show, tab-separated: command,
      argument 1, 2, 3, note (empty columns stay empty). Every row has exactly
      these five columns: a tab inside a note is printed as a space. When the
      load fails, nothing is printed, its messages go to stderr and the exit
      code is 1.
  zek-tool script encode FILE
      Prints every CmdWriteScript frame the panel would send after loading FILE,
      one per line, all 61 bytes as lower-case hex. When a line fails its check
      or the load stops, the messages go to stderr, no frame is printed, exit 1.
  zek-tool message HEX
      HEX: the 60 data bytes of one input report (shorter input is zero-padded).
      Prints one of
        dropped: bad length | dropped: bad check byte | ignored: code XX (exit 1)
        status running=R loops=N slots=S
          then per stored slot K (0, 1, 2): slot K connected=C secured=E rssi=V
        config auto=A stepMouse=M stepTouch=T vid=V pid=P name=NAME
          (a control character inside NAME prints as a space)
        script-written TEXT
        for an authentication answer, the lines of "auth" below, read as the
          panel reads them: SystemID and rand from their fixed places in the
          report (payload bytes 0 to 7) whatever n says; key and plain need
          n >= 46.
      Booleans print as 1/0, numbers in decimal, XX as upper-case hex.
  zek-tool auth PAYLOAD_HEX
      PAYLOAD_HEX: the payload of an authentication answer (n bytes, at most 57);
      SystemID bytes beyond the n given read as zero.
      Prints system=<16 hex digits>, rand=<4 hex digits>, key=<key text>, then,
      only for a refused device with n >= 46, plain=<the decrypted block as 32 hex
      digits>, and last "admit" (exit 0) or "refuse" (exit 1).
  zek-tool --help
      This text.
  zek-tool --version
      Prints "zek-tool VERSION", the version of the panel it belongs to.

Input and output are UTF-8 (zek-tool.exe writes to a console in Unicode
whatever its code page, and UTF-8 to a file or pipe). They take no options.

Device commands: zek-tool COMMAND ... [--serial S]... [--all] [--slot 0|1|2] [--timeout MS]
  The devices are USB 1A86:2107. They run the panel's own device engine: a
  device gets nothing but the authentication request until its answer passes
  the check. The tool waits for that answer (--timeout, default 3000 ms) and
  for every other answer (default 2000 ms); every wait ends. Arguments and
  values (a setting, a script file) are checked before any device is looked
  for: a refusal sends nothing.
  --serial S picks the device with serial number S (every one of them, as
  several targets below, when more than one carries S). Without it the only
  device attached is used; with several attached the tool lists them on
  stderr, one "device SERIAL PATH" line each, and exits 2.
  --slot N sends input to Bluetooth slot N only (default: every slot).
  --serial may be given several times (every device with a serial named is a
  target), and --all takes every device attached, admitted or not (not
  together with --serial). With more than one target the command is checked
  once first (arguments, values, the script file: a refusal is printed once,
  without serials, and no device is touched), then it runs on all of them at
  once, each device on its own; every line it prints, on stdout and stderr,
  starts with "SERIAL: " (the device's serial number), or with "SERIAL#N: "
  when another target has the same serial or the device has none ("#N: "), N
  being the device's place in the list "zek-tool devices" prints (1 for the
  first); once a device is admitted its Bluetooth name follows in
  parentheses: "SERIAL (NAME): ". A device that is refused, silent, unplugged
  or not found gets its own error line while the others do their part; the
  exit code is the worst of the devices' (the largest), so one refused device
  makes it 1 even when every other device succeeded. With one target the
  output is exactly that of a single device. "devices" lists the devices
  named (all with --all) in its own format.

  The panel may have the same device open while the tool runs, and a second
  zek-tool as well. Each program gets every message the device sends: the tool
  also sees the answers to the panel's requests (its status poll every 5 s)
  and the panel sees the answers to the tool's, which it shows as if it had
  asked (a status, a configuration, a script written). Their requests
  interleave on the device in the order they arrive. So a command takes only an
  answer that shows what it asked for: script run, stop and autorun ask again
  until the state shows. Input reports from both go to the host as they come;
  each report is the whole state of its kind, so the tool's reports replace
  what the panel's held, and the reverse.

  zek-tool devices
      One line per matching device (--serial: only those named):
        device SERIAL PATH admitted [slotK=connected|connecting|idle ...] name=NAME
        device SERIAL PATH refused     its authentication answer failed the check
        device SERIAL PATH silent      no authentication answer in time
        device SERIAL PATH denied      the node cannot be opened (see stderr)
        device SERIAL PATH unplugged   it went away while the tool waited
      The slot states come from the device's first status answer, NAME (its
      Bluetooth name, last on the line: it may hold blanks) from its
      configuration. Exit 0; 4 when a node may not be opened, 1 when it cannot
      be opened for another reason.
  zek-tool status | config
      The device's answer, in the formats of "zek-tool message" above.
  zek-tool script write FILE
      Loads and checks FILE as the panel does (its messages on stderr; a file
      that fails is never written, exit 1), stops a running script, writes the
      script and prints the device's answer: "script-written TEXT".
  zek-tool script restore
      Restores the device's default script: "script-written TEXT".
  zek-tool script run | stop
      "ok script run" / "ok script stop" once a status answer shows it so.
  zek-tool script autorun on | off
      "ok script autorun on" / "... off" once the configuration shows it so.
      Both ask again until an answer shows the state asked for (another
      program's poll may be answered first, with the state from before), and
      fail only when none does within the answer time.
  zek-tool key USAGE...
      Presses the keys (Keyboard-page usages 4 ... 231: 4 is "a", $E0 the left
      Ctrl) in order, then releases them in reverse order.
  zek-tool type TEXT
      Types TEXT on a US layout, each character a press and a release. Only
      printable ASCII (space ... ~); anything else is refused before anything
      is sent (exit 2).
  zek-tool click left|right|middle
  zek-tool move DX DY           relative, -32767 ... 32767 each, in steps of 127
  zek-tool wheel N              -32767 ... 32767, in steps of 127
  zek-tool media USAGE          a Consumer-page usage, 1 ... $FFFF
      Each input command ends with every key and button released, then checks
      with a status round trip that the device took it, and prints
      "ok COMMAND ARGUMENTS" (the command as given).
      A frame the device does not take in three attempts ends any command at
      once (a script write stops there too): an input command then sends its
      all-released report once (three attempts) and the tool exits 1 with "a
      frame could not be written". So a device that stops taking frames ends a
      command within its --timeout plus a margin (kStallMargin, 120 ms: those
      two frames, each three writes of at most 20 ms).
      zek-tool.exe: Ctrl+C, Ctrl+Break, closing the console window, signing
      out or shutting down while an input command runs first sends every
      device the all-released reports (keyboard, mouse, media keys), within
      kReleaseLimit (1000 ms), then lets the process end.
  zek-tool [--screen WxH] tap X Y [--hold MS]
  zek-tool [--screen WxH] swipe X1 Y1 X2 Y2 [--ms N]
  zek-tool [--screen WxH] touch down X Y | touch move X Y | touch up
      Touch: X and Y in the touch report's units (0 ... 3840 each axis, the
      whole host screen), or pixels of a W x H screen with --screen (pixel 0
      and pixel W-1 are the two edges). tap holds the contact MS ms (default
      50); swipe moves it in even steps of about 8 ms over N ms (default 300).
      The touch mode's reports; the contact is lifted at the end of every
      command, on an error or Ctrl+C too ("touch down" only shows a position).
  zek-tool [--timeout MS] serve
      A long-running session: JSON-RPC 2.0 requests, one per line, on stdin;
      responses and events on stdout. See docs/automation.md.
  zek-tool --simulate N COMMAND ...
      Any device command, serve included, on N simulated devices (1 ... 32)
      inside the process, each with three virtual Bluetooth hosts.
  zek-tool set name TEXT | set passkey N | set vidpid VID PID | set steps MOUSE TOUCH
      The settings dialogs' own checks and texts (their values are decimal,
      as the dialogs read them). Refused: "zek-tool: 设置: TEXT" on stderr
      before any device is looked for, nothing sent (exit 2). Accepted: prints
      the dialog's confirmation "设置: TEXT" (exit 0); the value the device
      already has: "ok set NAME unchanged" (exit 0).
  zek-tool reset
      Restarts the device: "ok reset".

  Errors go to stderr as "zek-tool: device SERIAL: CAUSE" (or "zek-tool: CAUSE"
  before a device is chosen); a refused command line says what was wrong
  ("zek-tool: missing value for --serial; see zek-tool --help"). With no
  device attached the tool says what it looked for and what to check. On
  Linux a device's node may be opened by the user at the seat and by the
  group plugdev once the udev rule is installed (packaging/linux/70-zek.rules,
  installed by the .deb as /lib/udev/rules.d/70-zek.rules; see the README);
  without it the device is "denied" and the tool exits 4.
)";

// The commands that need no device: their words before the arguments, and the
// arguments they take.
struct OfflineCommand {
  std::size_t nameWords;
  std::initializer_list<std::string_view> params;
  int (*run)(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
};

const OfflineCommand* OfflineCommandOf(const std::vector<std::string>& words) {
  static const OfflineCommand kCheck{2, {"FILE"}, [](const auto& w, auto& out, auto& err) {
                                       return RunScriptCheck(w[2], out, err);
                                     }};
  static const OfflineCommand kTable{2, {"FILE"}, [](const auto& w, auto& out, auto& err) {
                                       return RunScriptTable(w[2], out, err);
                                     }};
  static const OfflineCommand kEncode{2, {"FILE"}, [](const auto& w, auto& out, auto& err) {
                                        return RunScriptEncode(w[2], out, err);
                                      }};
  static const OfflineCommand kMessage{
      1, {"HEX"}, [](const auto& w, auto& out, auto& err) { return RunMessage(w[1], out, err); }};
  static const OfflineCommand kAuth{1, {"PAYLOAD_HEX"}, [](const auto& w, auto& out, auto& err) {
                                      return RunAuth(w[1], out, err);
                                    }};
  if (words.empty()) return nullptr;
  if (words[0] == "message") return &kMessage;
  if (words[0] == "auth") return &kAuth;
  if (words[0] != "script" || words.size() < 2) return nullptr;
  if (words[1] == "check") return &kCheck;
  if (words[1] == "table") return &kTable;
  if (words[1] == "encode") return &kEncode;
  return nullptr;
}

bool AsksForHelp(const CommandLine& line) {
  return std::find(line.given.begin(), line.given.end(), kHelpOption) != line.given.end();
}

// A command for devices: the session, or one command on the devices it names.
// simulated: the devices of --simulate, or null.
int RunOnDevices(const CommandLine& line, const ToolDeviceBackend& backend,
                 const SimulatedDevices* simulated, std::ostream& out, std::ostream& err) {
  const std::vector<std::string>& words = line.options.command;
  if (IsServeCommand(words)) return RunServeCommand(line, backend, simulated, out, err);
  if (words[0] == "script" && words.size() == 1) {
    return RefuseUsage(
        err, "script: missing check, table, encode, write, run, stop, restore or autorun");
  }
  if (!IsDeviceCommand(words)) return RefuseUsage(err, CommandName(words) + ": unknown command");
  return RunDeviceCommand(line.options, backend, out, err);
}

}  // namespace

int RunZekTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  return RunZekTool(args, out, err, ToolDeviceBackend{});
}

int RunZekTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               const ToolDeviceBackend& backend) {
  if (args.size() == 1 && args[0] == kVersionOption) {
    out << "zek-tool " << kVersion << "\n";
    return kToolOk;
  }
  const CommandLine line = SplitCommandLine(args);
  if (AsksForHelp(line)) {
    out << kHelp;
    return kToolOk;
  }
  const std::vector<std::string>& words = line.options.command;
  if (const OfflineCommand* offline = OfflineCommandOf(words)) {
    if (!line.given.empty()) {
      return RefuseUsage(err, line.given.front() + ": unknown option for " + CommandName(words));
    }
    const std::string problem = ArityProblem(words, offline->nameWords, offline->params);
    if (!problem.empty()) return RefuseUsage(err, problem);
    return offline->run(words, out, err);
  }
  if (!line.error.empty()) return RefuseUsage(err, line.error);
  if (words.empty()) return RefuseUsage(err, "no command");
  if (line.options.simulate) {
    const SimulatedDevices simulated(*line.options.simulate);
    return RunOnDevices(line, simulated.Backend(), &simulated, out, err);
  }
  return RunOnDevices(line, backend, nullptr, out, err);
}

}  // namespace zek
