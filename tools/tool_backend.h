// How long zek-tool waits for a device; its device backend (core/device_backend.h)
// lives below the tool, where the platform bindings reach it too.
#pragma once

#include <chrono>

#include "core/device_backend.h"

namespace zek {

// How long the tool waits for a device; every wait is bounded by one of these.
struct ToolWaits {
  std::chrono::milliseconds admission{3000};  // the authentication answer
  std::chrono::milliseconds answer{2000};     // any other answer
};

}  // namespace zek
