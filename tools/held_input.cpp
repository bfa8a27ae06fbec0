#include "tools/held_input.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "direct/released_reports.h"
#include "emulhid/emul_hid.h"
#include "protocol/commands.h"

namespace zek {

struct HeldDevice {
  HeldDevice(std::shared_ptr<THIDthread> t, std::int32_t s) : thread(std::move(t)), slot(s) {}
  const std::shared_ptr<THIDthread> thread;
  const std::int32_t slot;
  std::mutex mutex;
  std::condition_variable changed;
  bool sending = false;    // a command's report is on its way
  bool released = false;   // the command sends nothing more
  bool releasing = false;  // its release is on its way: the device stays open
  // A touch report was sent: the release lifts the contact where it last was.
  bool touched = false;
  std::int32_t touchX = 0;
  std::int32_t touchY = 0;
};

namespace {

using SteadyClock = std::chrono::steady_clock;

// The report kinds the tool's commands send, in the order they are let go.
constexpr int kReleasedKinds[] = {kReportKeyboard, kReportMouse, kReportConsumer};

struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<HeldDevice>> devices;
  std::uint64_t releases = 0;
};

// Never destroyed: the console handler may run while static destruction has begun.
Registry& TheRegistry() {
  static Registry* const registry = new Registry;
  return *registry;
}

// Waits (until deadline) for the report on its way, then lets go of everything;
// the command was stopped first.
// Built from empty tables: whatever the command pressed, nothing is held after.
void Release(HeldDevice& held, SteadyClock::time_point deadline) {
  {
    std::unique_lock lock(held.mutex);
    // Past the deadline the release goes out all the same: a report on its way
    // may then land after it, which is less likely to hold a key than no release.
    held.changed.wait_until(lock, deadline, [&held] { return !held.sending; });
  }
  const EmulHid nothing_held;
  std::vector<ReportBytes> reports;
  for (const int kind : kReleasedKinds) reports.push_back(ReleasedReport(kind, nothing_held));
  bool touched = false;
  EmulHid contact;  // the position only: ReleasedReport lifts the contact there
  {
    std::lock_guard lock(held.mutex);
    touched = held.touched;
    contact.TouchSet(kUsageX, held.touchX);
    contact.TouchSet(kUsageY, held.touchY);
  }
  if (touched) reports.push_back(ReleasedReport(kReportTouch, contact));
  for (const ReportBytes& report : reports) {
    const std::optional<TFrame> frame = BuildHidDataFrame(held.slot, report.span());
    if (!frame) continue;
    WriteFrame(*held.thread, *frame);
  }
}

void Released(HeldDevice& held) {
  {
    std::lock_guard lock(held.mutex);
    held.releasing = false;
  }
  held.changed.notify_all();
}

struct Countdown {
  std::mutex mutex;
  std::condition_variable done;
  std::size_t left = 0;

  void One() {
    std::lock_guard lock(mutex);
    if (--left == 0) done.notify_all();
  }
};

}  // namespace

HeldInput::HeldInput(std::shared_ptr<THIDthread> thread, std::int32_t slot)
    : held_(std::make_shared<HeldDevice>(std::move(thread), slot)) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.devices.push_back(held_);
}

HeldInput::~HeldInput() {
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.devices, held_);
  }
  // The command ends, and its device closes, only once the release has gone
  // out; past the release's own limit it is given up.
  std::unique_lock lock(held_->mutex);
  held_->changed.wait_for(lock, kReleaseLimit, [this] { return !held_->releasing; });
}

bool HeldInput::Send(const std::function<void()>& send) {
  {
    std::lock_guard lock(held_->mutex);
    if (held_->released) return false;
    held_->sending = true;
  }
  const auto sent = [this] {
    {
      std::lock_guard lock(held_->mutex);
      held_->sending = false;
    }
    held_->changed.notify_all();
  };
  try {
    send();
  } catch (...) {
    sent();
    throw;
  }
  sent();
  return true;
}

bool ReleaseHeldInput(std::chrono::milliseconds limit) {
  const SteadyClock::time_point deadline = SteadyClock::now() + limit;
  std::vector<std::shared_ptr<HeldDevice>> devices;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    devices = registry.devices;
    // Every command stops before any release goes out: none may send after it.
    for (const std::shared_ptr<HeldDevice>& held : devices) {
      std::lock_guard held_lock(held->mutex);
      held->released = true;
      held->releasing = true;
    }
    ++registry.releases;
  }
  const auto countdown = std::make_shared<Countdown>();
  countdown->left = devices.size();
  if (devices.empty()) return true;
  for (const std::shared_ptr<HeldDevice>& held : devices) {
    const auto release = [held, countdown, deadline] {
      // Nothing may leave a thread: a release that fails has done what it could.
      try {
        Release(*held, deadline);
      } catch (...) {
      }
      Released(*held);
      countdown->One();
    };
    try {
      std::thread(release).detach();
    } catch (const std::exception&) {
      release();  // no thread to be had: this device's release on this one
    }
  }
  std::unique_lock lock(countdown->mutex);
  return countdown->done.wait_until(lock, deadline, [&countdown] { return countdown->left == 0; });
}

void HeldInput::Touched(std::int32_t x, std::int32_t y) {
  std::lock_guard lock(held_->mutex);
  held_->touched = true;
  held_->touchX = x;
  held_->touchY = y;
}

bool HeldInput::Released() const {
  std::lock_guard lock(held_->mutex);
  return held_->released;
}

std::uint64_t InputReleasesBegun() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.releases;
}

}  // namespace zek
