// A request to several devices: one job per device on its lane, and the response
// (one result entry per device, in target order) once the last has answered.
// Nothing is queued unless every lane has room ("busy" otherwise), and a serial
// no device has fails the whole request before anything is sent.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "tools/serve/device_lane.h"
#include "tools/serve/params.h"
#include "tools/serve/session.h"

namespace zek::serve {

// The job of one device: runs on its lane's thread, gives its result entry.
using DeviceRun =
    std::function<Json(DeviceLane& lane, const std::shared_ptr<RequestControl>& control,
                       const std::optional<MoveDelta>& merged)>;

void ForDevices(Session& session, const Call& call, const TargetSpec& target,
                const Respond& respond, DeviceRun run,
                std::optional<MoveDelta> move = std::nullopt);

// The serials a target names, checked: every admitted device (after waiting for
// those being admitted), or each serial named. The error response when a serial
// is unknown.
std::optional<Json> ResolveTarget(Session& session, const Call& call, const TargetSpec& target,
                                  std::vector<std::string>& serials);

}  // namespace zek::serve
