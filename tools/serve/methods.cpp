// The session's methods by name: the session's own, then each family's.
#include "tools/serve/device_methods.h"
#include "tools/serve/input_methods.h"
#include "tools/serve/params.h"
#include "tools/serve/session.h"
#include "tools/serve/sim_hosts.h"
#include "zek/version.h"

namespace zek::serve {
namespace {

// Each slot is given as its number, state name and rssi, in the order given.
Json SlotsJson(const std::vector<SlotView>& slots) {
  Json list = Json::array();
  for (const SlotView& slot : slots) {
    list.push_back(Json{{"slot", slot.slot}, {"state", SlotStateName(slot)}, {"rssi", slot.rssi}});
  }
  return list;
}

// Waits for admission as an "all" target does and ignores the outcome, so the list shows what was
// decided by the deadline.
Json Hello(Session& session) {
  ServeEngine& engine = session.Engine();
  static_cast<void>(engine.AwaitDecided(ServeEngine::Clock::now() + engine.Waits().admission));
  Json devices = Json::array();
  for (const DeviceView& view : engine.Devices()) {
    devices.push_back(Json{{"serial", view.serial}, {"auth", AuthName(view.auth)}});
  }
  // simulated counts the simulated devices, and is 0 when none were set up.
  const SimulatedDevices* simulated = session.Options().simulated;
  return Json{{"protocol", kProtocolVersion},
              {"tool", "zek-tool"},
              {"version", kVersion},
              {"simulated", simulated ? simulated->Devices().size() : 0},
              {"devices", std::move(devices)}};
}

// Lists every device the engine knows, whatever its auth state, without waiting for admission.
Json DeviceList(Session& session) {
  Json devices = Json::array();
  for (const DeviceView& view : session.Engine().Devices()) {
    devices.push_back(Json{{"serial", view.serial},
                           {"name", view.name},
                           {"path", view.path},
                           {"auth", AuthName(view.auth)},
                           {"slots", SlotsJson(view.slots)}});
  }
  return Json{{"devices", std::move(devices)}};
}

}  // namespace

Json SlotListJson(const std::vector<SlotView>& slots) {
  return SlotsJson(slots);
}

void CallMethod(Session& session, const Call& call, Respond respond) {
  const std::string& m = call.method;
  // Handled before everything else and without a params check: a cancel with no "id", or a
  // non-object params, is silently ignored.
  if (m == "$/cancelRequest") {
    const Json& params = call.params;
    if (params.is_object() && params.contains("id")) session.Cancel(params["id"]);
    return;  // a notification: no response, whatever it named
  }
  if (m == "session.hello") {
    // Params is built only so non-object params are refused with a ParamError; no field is read.
    static_cast<void>(Params(call.params));
    respond(ResultResponse(call.id, Hello(session)));
  } else if (m == "devices.list") {
    static_cast<void>(Params(call.params));
    respond(ResultResponse(call.id, DeviceList(session)));
  } else if (m == "session.close") {
    static_cast<void>(Params(call.params));
    // This only asks to close: the read loop sees CloseAsked on its next check and stops reading.
    session.AskClose();
    respond(ResultResponse(call.id, Json::object()));
  } else if (m == "sim.hosts" && session.Options().simulated) {
    respond(SimHosts(session, call));
  } else if (CallInputMethod(session, call, respond) || CallDeviceMethod(session, call, respond)) {
    return;
  } else {
    respond(ErrorResponse(call.id, kMethodNotFound, Json{{"method", m}}));
  }
}

}  // namespace zek::serve
