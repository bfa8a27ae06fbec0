// The session's one engine for every device, as the panel runs it: its own thread
// is the engine's UI thread (it drains the readers' reports, reconciles hot-plug,
// polls status and re-asks authentication once a second), and it keeps a copy of
// the table that request threads read under a lock: they never touch the engine.
// Changes to that copy are told as events.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/dev_para.h"
#include "tools/serve/wire.h"
#include "tools/tool_backend.h"
#include "tools/tool_engine.h"

namespace zek::serve {

// The status poll and the authentication re-ask, as one tick.
inline constexpr std::chrono::milliseconds kPollInterval{1000};

enum class AuthState { kPending, kAdmitted, kRefused, kSilent };
std::string_view AuthName(AuthState state);

struct SlotView {
  std::int32_t slot = 0;
  bool connected = false;
  bool secured = false;
  std::int32_t rssi = 0;
  friend bool operator==(const SlotView&, const SlotView&) = default;
};
// "connected" (connected and secured), "connecting" or "idle", as zek-tool devices prints.
std::string_view SlotStateName(const SlotView& slot);

struct DeviceView {
  std::string serial;
  std::string path;
  std::string name;  // from its configuration
  AuthState auth = AuthState::kPending;
  std::vector<SlotView> slots;  // the slots its last status reported
  // Admitted: a copy of its entry that request threads send through (it shares the
  // entry's reader and writer, which are safe from any thread).
  std::shared_ptr<TDevPara> handle;
  std::uint64_t generation = 0;  // a new one for every entry (a device re-plugged)
};

class ServeEngine {
 public:
  using Clock = std::chrono::steady_clock;
  using EventSink = std::function<void(std::string_view method, Json params)>;

  // events: called on the engine's thread, in order.
  ServeEngine(const ToolDeviceBackend& backend, ToolWaits waits, EventSink events);
  // Stop.
  ~ServeEngine();
  ServeEngine(const ServeEngine&) = delete;
  ServeEngine& operator=(const ServeEngine&) = delete;

  // Starts the thread and waits (bounded) until the devices attached are listed.
  void Start();
  // Ends the thread, which closes every device as the panel's close does. Idempotent.
  void Stop();

  std::vector<DeviceView> Devices() const;
  std::optional<DeviceView> Find(std::string_view serial) const;
  // Waits until no device is pending (true) or until deadline (false).
  bool AwaitDecided(Clock::time_point deadline) const;
  // Waits until the device named is decided or gone; its view, nullopt when gone.
  std::optional<DeviceView> AwaitDecided(std::string_view serial, Clock::time_point deadline) const;
  // Waits until ready() holds (true) or deadline (false); ready is asked again
  // whenever a message was read or the table changed. ready must not call back.
  bool WaitFor(const std::function<bool()>& ready, Clock::time_point deadline) const;

  // Runs fn on the engine's thread with the engine, and waits for it at most limit;
  // false when it did not run in time (it may still run later: fn owns what it uses).
  bool RunOnEngine(std::function<void(DeviceEngine&)> fn, std::chrono::milliseconds limit);

  ReportLog& Log() { return tool_->Log(); }
  const ToolWaits& Waits() const { return waits_; }

 private:
  void Run();
  // Engine thread: compares the table with the copy, tells the differences.
  void Observe();
  std::vector<DeviceView> Snapshot();

  const ToolWaits waits_;
  const EventSink events_;
  std::unique_ptr<ToolEngine> tool_;
  std::function<void()> wake_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<DeviceView> views_;
  bool started_ = false;  // the first enumeration is in views_
  // Per entry of the table: its generation, when it was first seen (time and the
  // log's mark), and whether its admission's answers have been applied.
  struct Seen {
    std::uint64_t generation = 0;
    Clock::time_point since;
    std::uint64_t mark = 0;
    bool ready = false;
  };
  std::map<const TDevPara*, Seen> seen_;
  std::uint64_t nextGeneration_ = 1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace zek::serve
