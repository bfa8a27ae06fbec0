// The input the tool's commands hold on devices, let go when the process is told
// to end (Ctrl+C, the console window closed, signing out, shutting down): the
// console's control handler calls ReleaseHeldInput before it lets the process
// end, so that no host is left holding a key or a button.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/hid_thread.h"
#include "core/senders.h"

namespace zek {

// How long the release may take in all: the report a command is sending to the
// device (kSendAttempts writes of at most kIoWaitLimit), then the three
// all-released reports (keyboard, mouse, consumer), each as long; the devices
// are released side by side. A margin for a loaded machine on top, well inside
// the five seconds Windows gives a console handler.
inline constexpr std::chrono::milliseconds kReleaseLimit{1000};

struct HeldDevice;

// One input command's device, registered for the command's life. Every report
// the command sends goes through Send, so that the release comes after it.
class HeldInput {
 public:
  // thread: the admitted device's reader, whose port the reports go through;
  // slot: the command's slot choice (every slot: -1).
  HeldInput(std::shared_ptr<THIDthread> thread, std::int32_t slot);
  // Waits, at most kReleaseLimit, for a release of this device on its way: the
  // device must stay open until it has gone out.
  ~HeldInput();
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  // Runs send (one report to the device) unless the input was released; false
  // then, without sending: the process is ending.
  bool Send(const std::function<void()>& send);
  // A touch report with the contact at (x, y) went out: a release lifts it there.
  void Touched(std::int32_t x, std::int32_t y);
  // A release took over this device: the command ends without waiting for more.
  bool Released() const;

 private:
  std::shared_ptr<HeldDevice> held_;
};

// Stops every command's sending, then sends every registered device the
// all-released reports for the command's slot choice, each device on a thread
// of its own, after the report being sent to it. Returns within limit; false
// when some release had not ended by then (it goes on, as long as the process).
bool ReleaseHeldInput(std::chrono::milliseconds limit = kReleaseLimit);

// How many times ReleaseHeldInput has begun in this process (each has stopped the
// commands registered then; a command started later is not stopped by it).
std::uint64_t InputReleasesBegun();

}  // namespace zek
