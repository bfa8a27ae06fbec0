#include "tools/serve/serve_command.h"

#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/device_options.h"
#include "tools/serve/end_signal.h"
#include "tools/serve/session.h"
#include "tools/tool_usage.h"
#include "tools/zek_tool.h"

namespace zek {
namespace {

constexpr std::string_view kServeWord = "serve";

}  // namespace

bool IsServeCommand(const std::vector<std::string>& words) {
  return !words.empty() && words[0] == kServeWord;
}

int RunServeCommand(const CommandLine& line, const ToolDeviceBackend& backend,
                    const SimulatedDevices* simulated, std::ostream& out, std::ostream& err) {
  const DeviceOptions& options = line.options;
  if (options.command.size() != 1)
    return RefuseUsage(err, "serve: unexpected argument: " + options.command[1]);
  // The session drives every device, on the slots each request names.
  for (const std::string& given : line.given) {
    if (given != kTimeoutOption && given != kSimulateOption) {
      return RefuseUsage(err, given + ": unknown option for serve");
    }
  }
  serve::InstallEndSignals();
  serve::SessionOptions session;
  session.waits = options.waits;
  session.simulated = simulated;
  session.endOnSignals = true;
#ifdef _WIN32
  // The wire's lines end with LF alone: no CR added on the way out.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::ios::sync_with_stdio(false);
  return serve::RunServe(backend, session, std::cin, out, err);
}

}  // namespace zek
