// One device's writer: a queue and a thread of its own. Frames posted from the UI
// thread or a hook callback go out on the writer's thread, in the order they were
// posted, each with up to kSendAttempts writes, exactly as SendFrame writes them.
// A device that stalls holds up only its own queue: once kWriterQueueLimit frames
// wait, its new frames are dropped, and nobody else waits for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "core/hid_thread.h"
#include "protocol/frame.h"

namespace zek {

// Frames a writer holds before it drops new ones: a whole script (891 records,
// 128 frames) with room to spare; far beyond what a healthy device ever queues.
inline constexpr std::size_t kWriterQueueLimit = 512;
// The longest an idle writer sleeps before it looks at its flags again.
inline constexpr std::chrono::milliseconds kWriterIdleWait{1000};

class DeviceWriter {
 public:
  // Starts the thread; it writes through `device`'s port.
  explicit DeviceWriter(std::shared_ptr<THIDthread> device);
  // Stop.
  ~DeviceWriter();
  DeviceWriter(const DeviceWriter&) = delete;
  DeviceWriter& operator=(const DeviceWriter&) = delete;

  // Queues the frame; false when it was dropped (queue full, or stopped).
  bool Post(const TFrame& frame);
  // Drops what is still queued, lets the frame in progress finish (its writes are
  // bounded by the port's limit, and end at once on a closed port), and joins the
  // thread. Idempotent; never call it from the writer's own thread.
  void Stop();

  // Waits until every frame posted so far is written or given up, at most until
  // deadline; false when frames are still pending then.
  bool Drain(std::chrono::steady_clock::time_point deadline);

  // Frames queued or being written.
  std::size_t Pending() const;
  // Frames dropped because the queue was full.
  std::size_t Dropped() const;

 private:
  void Run();
  // Waits (bounded) for a frame; false once stopped.
  bool NextFrame(TFrame& frame);
  void Write(const TFrame& frame);

  const std::shared_ptr<THIDthread> device_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable drained_;
  std::deque<TFrame> queue_;
  bool writing_ = false;
  bool stopping_ = false;
  std::size_t dropped_ = 0;
  std::thread thread_;
};

}  // namespace zek
