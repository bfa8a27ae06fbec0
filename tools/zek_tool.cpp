#include "tools/zek_tool.h"

#include <ostream>
#include <string_view>

#include "tools/tool_message.h"
#include "tools/tool_script.h"
#include "zek/version.h"

namespace zek {
namespace {

constexpr std::string_view kHelp =
    R"(zek-tool: check a script or read a device's answer without the panel.

Usage:
  zek-tool script check FILE
      Loads FILE as the panel does and prints every message box it would show,
      one per line as "CAPTION: TEXT", in file order. An argument that is not an
      integer prints "ZEK: '<field>' is not a valid integer value." and stops.
      Exit 0 when every line passes, 1 otherwise.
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

Input and output are UTF-8. Exit 2: bad arguments, bad hex, an unreadable FILE.
)";

int Usage(std::ostream& err) {
  err << "zek-tool: bad arguments; see zek-tool --help\n";
  return kToolBadInput;
}

}  // namespace

int RunZekTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "--help") {
    out << kHelp;
    return kToolOk;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "zek-tool " << kVersion << "\n";
    return kToolOk;
  }
  if (args.size() == 3 && args[0] == "script") {
    if (args[1] == "check") return RunScriptCheck(args[2], out, err);
    if (args[1] == "table") return RunScriptTable(args[2], out, err);
    if (args[1] == "encode") return RunScriptEncode(args[2], out, err);
  }
  if (args.size() == 2 && args[0] == "message") return RunMessage(args[1], out, err);
  if (args.size() == 2 && args[0] == "auth") return RunAuth(args[1], out, err);
  return Usage(err);
}

}  // namespace zek
