#include "tools/serve/device_methods.h"

#include "core/senders.h"
#include "protocol/messages.h"
#include "tools/serve/fan_out.h"

namespace zek::serve {
namespace {

// The device's next message of code after send, or the entry that says why none
// came: unplugged or frames dropped (gone), or nothing within the answer time.
struct Answer {
  std::optional<THIDbuffer> message;
  Json error;
};

Answer Ask(ServeEngine& engine, const DeviceView& view, const std::function<void(TDevPara*)>& send,
           std::uint8_t code) {
  ReportLog& log = engine.Log();
  const int dropped = log.DroppedFrames(view.path);
  const std::uint64_t mark = log.Mark();
  send(view.handle.get());
  std::optional<THIDbuffer> found;
  const auto gone = [&] {
    const std::optional<DeviceView> now = engine.Find(view.serial);
    return !now || now->generation != view.generation || log.DroppedFrames(view.path) > dropped;
  };
  engine.WaitFor(
      [&] {
        found = log.FindPosted(view.path, code, mark);
        return found.has_value();
      },
      ServeEngine::Clock::now() + engine.Waits().answer);
  if (found) return {found, nullptr};
  return {std::nullopt, ErrorEntry(gone() ? kDeviceGone : kTimeout)};
}

Json StatusJson(const THIDbuffer& message) {
  const TStatusMessage status = DecodeStatus(message);
  std::vector<SlotView> slots;
  for (std::int32_t slot = 0; slot < std::clamp(status.subs, 0, kSlotCount); ++slot) {
    const auto k = static_cast<std::size_t>(slot);
    slots.push_back({slot, status.connected[k], status.secured[k], status.rssi[k]});
  }
  return Json{{"running", status.isRunScript},
              {"loops", status.repeatCount},
              {"slots", SlotListJson(slots)}};
}

Json ConfigJson(const THIDbuffer& message) {
  const TConfigMessage config = DecodeConfig(message);
  return Json{{"auto", config.autoScript},
              {"step_mouse", config.stepMouse},
              {"step_touch", config.stepTouch},
              {"vid", config.vid},
              {"pid", config.pid},
              {"name", config.bleName}};
}

// A question to each device; its answer as the entry's `field`.
void Query(Session& session, const Call& call, const Respond& respond, std::uint8_t code,
           void (*send)(TDevPara*), const char* field, Json (*decode)(const THIDbuffer&)) {
  const Params params(call.params);
  ServeEngine& engine = session.Engine();
  ForDevices(
      session, call, params.Target(), respond,
      [&engine, code, send, field, decode](DeviceLane& lane, const std::shared_ptr<RequestControl>&,
                                           const std::optional<MoveDelta>&) {
        const Admitted admitted = AwaitAdmitted(engine, lane.Serial());
        if (!admitted.view) return admitted.error;
        const Answer answer = Ask(engine, *admitted.view, send, code);
        if (!answer.message) return answer.error;
        Json entry = OkEntry();
        entry[field] = decode(*answer.message);
        return entry;
      });
}

}  // namespace

bool CallDeviceMethod(Session& session, const Call& call, const Respond& respond) {
  const std::string& m = call.method;
  if (m == "device.status") {
    Query(session, call, respond, kMsgStatus, CmdQueryStatus, "status", StatusJson);
  } else if (m == "device.config") {
    Query(session, call, respond, kMsgConfig, CmdQueryConfig, "config", ConfigJson);
  } else {
    return false;
  }
  return true;
}

}  // namespace zek::serve
