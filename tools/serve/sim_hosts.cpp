/*
 * Answers sim.hosts: for each simulated device chosen by the call's target, it lists the state of
 * each of its kSimSlotCount virtual hosts as JSON. HostJson turns one host's keys, pointer, media,
 * touch and per-kind report counts into an object. DeviceJson puts those objects in slot order
 * under the device's serial. SimHosts then picks either all devices or the listed serials.
 */
#include "tools/serve/sim_hosts.h"

#include "sim/virtual_host.h"
#include "tools/serve/params.h"

namespace zek::serve {
namespace {

Json HostJson(int slot, const sim::VirtualHostState& host) {
  // The key sets are copied into int vectors so that they are written as JSON arrays.
  return Json{{"slot", slot},
              {"keys", Json(std::vector<int>(host.keys.begin(), host.keys.end()))},
              {"pressed", Json(std::vector<int>(host.pressed.begin(), host.pressed.end()))},
              {"modifiers", host.modifiers},
              {"buttons", host.buttons},
              {"x", host.x},
              {"y", host.y},
              {"wheel", host.wheel},
              {"media", host.consumer},
              {"media_pressed", Json(host.consumerPressed)},
              {"touch", Json{{"contact", host.touchContact},
                             {"tip", host.touchTip},
                             {"x", host.touchX},
                             {"y", host.touchY},
                             {"pressure", host.touchPressure}}},
              {"reports", Json{{"keyboard", host.keyboardReports},
                               {"mouse", host.mouseReports},
                               {"consumer", host.consumerReports},
                               {"touch", host.touchReports},
                               {"malformed", host.malformedReports}}}};
}

Json DeviceJson(const sim::SimDevice& device) {
  Json hosts = Json::array();
  for (int slot = 0; slot < sim::kSimSlotCount; ++slot)
    hosts.push_back(HostJson(slot, device.Host(slot)));
  return Json{{"serial", device.Identity().serialNumber}, {"hosts", std::move(hosts)}};
}

}  // namespace

// It reads Options().simulated without a null check, so it must only be reached when simulated
// devices were set.
Json SimHosts(Session& session, const Call& call) {
  const Params params(call.params);
  const TargetSpec target = params.Target();
  const auto& devices = session.Options().simulated->Devices();
  Json list = Json::array();
  if (target.all) {
    for (const auto& device : devices) list.push_back(DeviceJson(*device));
  } else {
    // Serials are answered in the order given, and a repeated serial is listed twice.
    for (const std::string& serial : target.serials) {
      const auto it = std::find_if(devices.begin(), devices.end(), [&serial](const auto& d) {
        return d->Identity().serialNumber == serial;
      });
      // The first unknown serial turns the whole call into this error; devices already gathered
      // are dropped.
      if (it == devices.end())
        return ErrorResponse(call.id, kDeviceNotFound, Json{{"serial", serial}});
      list.push_back(DeviceJson(**it));
    }
  }
  return ResultResponse(call.id, Json{{"devices", std::move(list)}});
}

}  // namespace zek::serve
