#include "tools/serve/device_queue.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace zek::serve {
namespace {

// The longest a move request may reach, and so a merged one.
constexpr std::int32_t kMoveRange = 32767;
// How much one job's time counts in the pace.
constexpr double kPaceWeight = 0.2;
// An idle queue's thread looks at its flags this often.
constexpr std::chrono::milliseconds kIdleWait{1000};

Json CancelledEntry() {
  return Json{{"ok", false}, {"error", ErrorObject(kCancelled)}};
}

bool Fits(std::int64_t value) {
  return value >= -kMoveRange && value <= kMoveRange;
}

}  // namespace

DeviceQueue::DeviceQueue() : thread_([this] { Run(); }) {}

DeviceQueue::~DeviceQueue() {
  Stop(std::chrono::milliseconds(0));
}

bool DeviceQueue::HasRoom() const {
  std::lock_guard lock(mutex_);
  return !stopping_ && jobs_.size() < kDeviceQueueLimit;
}

std::int64_t DeviceQueue::RetryAfterMs() const {
  std::lock_guard lock(mutex_);
  const double ms = averageMs_ * static_cast<double>(jobs_.size()) / 2.0;
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(ms)));
}

std::size_t DeviceQueue::HighWater() const {
  std::lock_guard lock(mutex_);
  return highWater_;
}

bool DeviceQueue::Post(DeviceJob job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || jobs_.size() >= kDeviceQueueLimit) return false;
    jobs_.push_back(std::move(job));
    highWater_ = std::max(highWater_, jobs_.size());
  }
  changed_.notify_all();
  return true;
}

bool DeviceQueue::Next(DeviceJob& job, std::vector<DeviceJob>& merged,
                       std::optional<MoveDelta>& sum) {
  std::unique_lock lock(mutex_);
  while (jobs_.empty()) {
    if (stopping_) return false;
    changed_.wait_for(lock, kIdleWait);
  }
  job = std::move(jobs_.front());
  jobs_.pop_front();
  changed_.notify_all();  // Stop waits for the queue to empty
  sum = job.move;
  if (!job.move || job.control->cancelled) return true;
  // Moves right behind it, for the same slot, while the sum stays in range.
  while (!jobs_.empty() && jobs_.front().move && !jobs_.front().control->cancelled &&
         jobs_.front().move->slot == sum->slot &&
         Fits(std::int64_t{sum->dx} + jobs_.front().move->dx) &&
         Fits(std::int64_t{sum->dy} + jobs_.front().move->dy)) {
    sum->dx += jobs_.front().move->dx;
    sum->dy += jobs_.front().move->dy;
    merged.push_back(std::move(jobs_.front()));
    jobs_.pop_front();
  }
  return true;
}

void DeviceQueue::Run() {
  for (;;) {
    DeviceJob job;
    std::vector<DeviceJob> merged;
    std::optional<MoveDelta> sum;
    if (!Next(job, merged, sum)) return;
    const auto start = std::chrono::steady_clock::now();
    Json entry;
    // Nothing may leave the thread: a fault is this request's error for this device.
    try {
      entry = job.control->cancelled ? CancelledEntry() : job.run(sum);
    } catch (const std::exception& e) {
      entry =
          Json{{"ok", false}, {"error", ErrorObject(kInternalError, Json{{"reason", e.what()}})}};
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        static_cast<double>(1 + merged.size());
    {
      std::lock_guard lock(mutex_);
      averageMs_ = (1 - kPaceWeight) * averageMs_ + kPaceWeight * ms;
    }
    try {
      job.done(entry);
      for (DeviceJob& other : merged) other.done(entry);
    } catch (...) {
      // The response could not be written: the session's output is gone.
    }
  }
}

bool DeviceQueue::RunLast(const std::function<void()>& fn, std::chrono::milliseconds limit) {
  struct Done {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
  };
  const auto done = std::make_shared<Done>();
  DeviceJob job;
  job.control = std::make_shared<RequestControl>();
  job.run = [fn](const std::optional<MoveDelta>&) {
    fn();
    return Json::object();
  };
  job.done = [done](Json) {
    std::lock_guard lock(done->mutex);
    done->done = true;
    done->ran.notify_all();
  };
  {
    // Past the bound of the queue: the last job is never refused for room.
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
  std::unique_lock lock(done->mutex);
  return done->ran.wait_for(lock, limit, [&done] { return done->done; });
}

void DeviceQueue::Stop(std::chrono::milliseconds limit) {
  {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) return;
    // What is queued runs first, within the limit; the rest is answered as cancelled.
    changed_.wait_for(lock, limit, [this] { return jobs_.empty(); });
    for (DeviceJob& job : jobs_) job.control->cancelled = true;
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

}  // namespace zek::serve
