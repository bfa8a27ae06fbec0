// The session's device.*, script.* and settings.* methods: questions and
// sequences that wait for the device's answer.
#pragma once

#include "tools/serve/session.h"

namespace zek::serve {

// false when call.method is none of them.
bool CallDeviceMethod(Session& session, const Call& call, const Respond& respond);

// The slot list of devices.list, device.status and host.changed.
Json SlotListJson(const std::vector<SlotView>& slots);

}  // namespace zek::serve
