// A fake of libudev's monitor: the monitor's socket is a pipe, and each byte
// written to it is one hidraw event. Module-level, like the functions it fakes;
// ResetFakeUdev() opens a fresh pipe.
#pragma once

#include "platform/linux/udev_calls.h"

namespace zek::lnx::test {

UdevCalls FakeUdevCalls();
void ResetFakeUdev(bool available = true);
// Queues count events at once, as a plug does.
void SendUdevEvents(int count);
// Monitors created and not yet released; devices received and not released.
int LiveUdevMonitors();
int LiveUdevDevices();

}  // namespace zek::lnx::test
