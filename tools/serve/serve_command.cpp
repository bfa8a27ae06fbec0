#include "tools/serve/serve_command.h"

#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/device_options.h"
#include "tools/serve/end_signal.h"
#include "tools/serve/session.h"
#include "tools/zek_tool.h"

namespace zek {

bool IsServeCommand(std::span<const std::string> args) {
  return !args.empty() && args.back() == "serve";
}

int RunServeCommand(std::span<const std::string> args, const ToolDeviceBackend& backend,
                    const SimulatedDevices* simulated, std::ostream& out, std::ostream& err) {
  const std::optional<DeviceOptions> options = ParseDeviceOptions(args);
  // serve takes --timeout only: it drives every device, on the slots each request names.
  if (!options || options->command.size() != 1 || options->all || !options->serials.empty() ||
      options->slot != -1 || options->screen) {
    err << "zek-tool: bad arguments; see zek-tool --help\n";
    return kToolBadInput;
  }
  serve::InstallEndSignals();
  serve::SessionOptions session;
  session.waits = options->waits;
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

int RunSimulated(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  const std::optional<int> count = args.size() >= 3 ? ParseSimulateCount(args[1]) : std::nullopt;
  if (!count) {
    err << "zek-tool: bad arguments; see zek-tool --help\n";
    return kToolBadInput;
  }
  const SimulatedDevices simulated(*count);
  const std::span<const std::string> rest = args.subspan(2);
  if (IsServeCommand(rest)) return RunServeCommand(rest, simulated.Backend(), &simulated, out, err);
  return RunZekTool(rest, out, err, simulated.Backend());
}

}  // namespace zek
