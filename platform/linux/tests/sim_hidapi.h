// A fake of hidapi's functions over the simulated bus: the devices plugged into
// TheSimBus() listed as hidraw nodes, opened, written and read through their
// simulated connections. It stands where hidapi-hidraw stands, so the Linux
// discovery and port run their real code against simulated devices.
//
// Plain function pointers have no context: the fake keeps module-level state that
// ResetSimHidapi() clears between tests.
#pragma once

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/linux/hidapi_calls.h"
#include "sim/sim_device.h"

namespace zek::lnx::test {

HidapiCalls SimHidapiCalls();
void ResetSimHidapi();

// The node path the fake lists for a simulated device.
std::string HidrawPathOf(const sim::SimDevice& device);

// hid_device_info records of foreign devices listed besides the simulated ones.
struct ForeignDevice {
  unsigned short vendorId;
  unsigned short productId;
  unsigned short usagePage;
  unsigned short usage;
  std::wstring serial;  // as the device reports it, possibly no valid text
};
void AddForeignDevice(ForeignDevice device);

// Handles the fake has opened and not yet closed.
int OpenHidapiHandles();
// Waits at most patience until every handle is closed; false if one is still open.
bool AwaitNoHidapiHandles(std::chrono::milliseconds patience);

// While held, every write stays "in the kernel" (blocked in hid_write) until the
// hold is lifted, or a hang guard of 30 s ends it as failed.
void HoldWrites(bool hold);
// Writes blocked by the hold right now.
int HeldWrites();

}  // namespace zek::lnx::test
