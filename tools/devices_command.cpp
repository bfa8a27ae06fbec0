// devices: every matching device with its admission and, once admitted, the slot
// states of its first status answer.
#include <algorithm>
#include <ostream>

#include "protocol/messages.h"
#include "tools/admission.h"
#include "tools/device_commands.h"
#include "tools/no_device_hint.h"
#include "tools/tool_message.h"
#include "tools/tool_usage.h"
#include "tools/zek_tool.h"

namespace zek {
namespace {

// One device as discovery listed it. The shared entry lets a later check find out by pointer
// whether the engine still holds it. denied is the platform's access verdict, taken before
// admission.
struct Listed {
  THIDdeviceInfo info;
  std::shared_ptr<TDevPara> entry;
  std::optional<AccessProblem> denied;
};

// secured outranks connected: secured reads "connected", connected alone reads "connecting",
// neither reads "idle". k must be below status.subs.
std::string_view SlotState(const TStatusMessage& status, int k) {
  if (status.secured[k]) return "connected";
  if (status.connected[k]) return "connecting";
  return "idle";
}

}  // namespace

int RunDevicesCommand(const ToolDeviceBackend& backend, const DeviceOptions& options,
                      std::ostream& out, std::ostream& err) {
  // A usage problem is refused before any device is touched.
  if (const std::string problem = ArityProblem(options.command, 1, {}); !problem.empty()) {
    return RefuseUsage(err, problem);
  }
  // With no way to discover or open devices, this counts as bad input rather than an absent
  // device.
  if (!backend.enumerate || !backend.makePort) {
    err << "zek-tool: this build reaches no devices\n";
    return kToolBadInput;
  }
  // --serial (once or more) lists those devices only; --all and no option list all.
  const DeviceEnumerator enumerate =
      options.serials.empty()
          ? backend.enumerate
          : DeviceEnumerator([enumerate = backend.enumerate, serials = options.serials] {
              // Drops every device whose serial is not among those named. A named serial that no
              // device carries simply contributes nothing.
              THIDDeviceList list = enumerate();
              std::erase_if(list, [&serials](const THIDdeviceInfo& d) {
                return std::find(serials.begin(), serials.end(), d.SerialNumberString) ==
                       serials.end();
              });
              return list;
            });
  // The mark is taken before Start so that FindPosted only sees messages posted during this run.
  ToolEngine tool(backend, enumerate);
  const std::uint64_t mark = tool.Log().Mark();
  tool.Start();
  DeviceEngine& engine = tool.Engine();
  if (engine.Count() == 0) return NoDeviceFound(err);
  std::vector<Listed> listed;
  for (int i = 0; i < engine.Count(); ++i) {
    // The info and entry are copied now, because the engine's list may change by unplugging while
    // admission is awaited.
    Listed l{engine.HIDDeviceList()[static_cast<std::size_t>(i)], engine.EntryAt(i), std::nullopt};
    // Without checkAccess no device is denied.
    if (backend.checkAccess) l.denied = backend.checkAccess(l.info.SymLink);
    listed.push_back(std::move(l));
  }

  // IndexOf below 0: the engine no longer holds the entry, so the device was unplugged.
  const auto gone = [&engine](const Listed& l) { return engine.IndexOf(l.entry.get()) < 0; };
  const auto status_of = [&tool, mark](const Listed& l) {
    return tool.Log().FindPosted(l.info.SymLink, kMsgStatus, mark);
  };
  const auto config_of = [&tool, mark](const Listed& l) {
    return tool.Log().FindPosted(l.info.SymLink, kMsgConfig, mark);
  };
  // Admission asks for both: the slots come from the status, the name from the
  // configuration.
  const auto decided = [&](const Listed& l) {
    // Denied, unplugged or with no reader thread: no answer can come, so the device counts as
    // decided at once.
    if (l.denied || gone(l) || !l.entry->thread) return true;
    return l.entry->admitted && status_of(l).has_value() && config_of(l).has_value();
  };
  std::vector<std::shared_ptr<TDevPara>> entries;
  for (const Listed& l : listed) entries.push_back(l.entry);
  // The outcome is ignored: after the deadline, which is admission plus answer wait, each device
  // is printed in whatever state it has reached.
  static_cast<void>(AwaitAdmission(
      tool, entries, [&] { return std::all_of(listed.begin(), listed.end(), decided); },
      ToolLoop::Clock::now() + options.waits.admission + options.waits.answer));

  // Only denied devices raise the exit code: a permission problem gives kToolNoPermission, any
  // other kToolRefused, and max keeps the worse one.
  int exit_code = kToolOk;
  for (const Listed& l : listed) {
    // For example "device SERIAL PATH admitted slot0=idle slot1=connected name=…".
    out << "device " << l.info.SerialNumberString << ' ' << l.info.SymLink << ' ';
    if (l.denied) {
      out << "denied\n";
      err << "zek-tool: device " << l.info.SerialNumberString << ": " << l.denied->cause << '\n';
      exit_code = std::max(exit_code, l.denied->permission ? kToolNoPermission : kToolRefused);
    } else if (gone(l)) {
      out << "unplugged\n";
    } else if (l.entry->admitted) {
      out << "admitted";
      if (const auto status = status_of(l)) {
        const TStatusMessage decoded = DecodeStatus(*status);
        for (int k = 0; k < decoded.subs; ++k) out << " slot" << k << '=' << SlotState(decoded, k);
      }
      // Last: a name may hold blanks.
      if (const auto config = config_of(l)) {
        out << " name=" << PrintableName(DecodeConfig(*config).bleName);
      }
      out << '\n';
    } else {
      // A device with a reader thread but no admission stayed silent within the wait; one without
      // a thread was refused.
      out << (l.entry->thread ? "silent\n" : "refused\n");
    }
  }
  return exit_code;
}

}  // namespace zek
