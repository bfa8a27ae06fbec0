// One device's requests: a bounded queue and the thread that runs them in order,
// so that requests for different devices never wait for each other. Relative
// moves waiting next to each other for the same slot run as one when their sum
// stays within one request's range: the host's pointer ends exactly where the
// requests sum to.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "tools/serve/wire.h"

namespace zek::serve {

inline constexpr std::size_t kDeviceQueueLimit = 256;

// What a request's devices share: $/cancelRequest sets it.
struct RequestControl {
  std::atomic<bool> cancelled{false};
};

struct MoveDelta {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t slot = 0;
};

struct DeviceJob {
  std::shared_ptr<RequestControl> control;
  // Runs on the device's thread; returns the device's result entry (without
  // its serial). move: the job is a relative move that may be merged.
  std::function<Json(const std::optional<MoveDelta>& merged)> run;
  std::optional<MoveDelta> move;
  // Called with the entry once the job has run (or was cancelled before it did).
  std::function<void(Json entry)> done;
};

class DeviceQueue {
 public:
  DeviceQueue();
  // Stop.
  ~DeviceQueue();
  DeviceQueue(const DeviceQueue&) = delete;
  DeviceQueue& operator=(const DeviceQueue&) = delete;

  // Room for one more job.
  bool HasRoom() const;
  // How long until half the queue has run, at the pace of the jobs so far; at least 1.
  std::int64_t RetryAfterMs() const;
  // Queues the job; false when the queue is full or stopping (the job is not taken).
  bool Post(DeviceJob job);
  // The most jobs ever waiting at once.
  std::size_t HighWater() const;
  // Runs what is queued (bounded by limit), then ends the thread; jobs left are
  // answered as cancelled. Idempotent.
  void Stop(std::chrono::milliseconds limit);
  // Runs fn on the device's thread after everything queued before it, and waits
  // (at most limit) for it; false when it did not run in time.
  bool RunLast(const std::function<void()>& fn, std::chrono::milliseconds limit);

 private:
  void Run();
  // Takes the next job, merged with the moves behind it; false once stopped.
  bool Next(DeviceJob& job, std::vector<DeviceJob>& merged, std::optional<MoveDelta>& sum);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<DeviceJob> jobs_;
  bool stopping_ = false;
  std::size_t highWater_ = 0;
  double averageMs_ = 1.0;  // the pace of the jobs run
  std::thread thread_;
};

}  // namespace zek::serve
