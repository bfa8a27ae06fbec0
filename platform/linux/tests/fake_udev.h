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

// Faults of the monitor's socket.
inline constexpr int kEveryPoll = -1;
// The next `times` polls (kEveryPoll: all) fail with error; set before the
// monitor is made, so that its first poll is the first to fail.
void FailPolls(int error, int times);
// A netlink overrun: the socket reports an error, which the next receive reports
// as ENOBUFS and clears.
void OverrunMonitor();
// The socket breaks (hangs up) until a new monitor is made; with
// monitors_available false, no new monitor can be made.
void BreakMonitorSocket(bool monitors_available = true);
// Polls made through the fake.
int UdevPolls();

}  // namespace zek::lnx::test
