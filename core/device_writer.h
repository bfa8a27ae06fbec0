// One device's writer: the one thread that writes the device while it has work, and
// the rule that lets the caller write instead when it has none. Two kinds of work:
//
//   input reports  (CmdHidData) last state wins per slot and report kind
//                  (PendingInput): bounded, and the newest state always goes out;
//   sequences      frames that must all arrive, in order (a script write, run/stop,
//                  a setting, a query): first in, first out, admitted whole or
//                  refused at once, kWriterQueueLimit frames in all.
//
// A sequence in progress is written whole, nothing in between; between sequences
// the waiting input reports go first, so a release never waits behind a script.
// Each frame gets up to kSendAttempts writes, as SendFrame gives it.
//
// Send writes on the caller's thread while the writer is idle (nothing waiting,
// nothing being written), holding the writer for as long as it writes; otherwise
// it queues as Post does. So a device is written by one thread at a time, in the
// order its frames were given, whichever path each came by.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "core/hid_thread.h"
#include "core/pending_input.h"
#include "protocol/frame.h"

namespace zek {

// Frames of sequences a writer holds before it refuses new ones: a whole script (891
// records, 128 frames) with room to spare; far beyond what a healthy device queues.
inline constexpr std::size_t kWriterQueueLimit = 512;
// The longest an idle writer sleeps before it looks at its flags again.
inline constexpr std::chrono::milliseconds kWriterIdleWait{1000};

// Names one sequence given to one device's writer; larger tickets were given later
// and are handed to the port later.
enum class WriteTicket : std::uint64_t {};

class DeviceWriter {
 public:
  // Starts the thread; it writes through `device`'s port.
  explicit DeviceWriter(std::shared_ptr<THIDthread> device);
  // Stop.
  ~DeviceWriter();
  DeviceWriter(const DeviceWriter&) = delete;
  DeviceWriter& operator=(const DeviceWriter&) = delete;

  // Queues the frames for the writer's thread and returns at once: one input report
  // as such, anything else as a sequence. None when refused (queue full, stopped);
  // an input report is never refused before Stop, and its ticket names nothing.
  std::optional<WriteTicket> Post(std::span<const TFrame> frames);
  bool Post(const TFrame& frame) { return Post(std::span(&frame, 1)).has_value(); }
  // Writes the frames on the calling thread when the writer is idle, else Post.
  struct SendResult {
    std::optional<WriteTicket> ticket;  // none: refused
    bool queued = false;                // for the writer's thread
    bool written = false;               // here, every frame's write accepted
  };
  SendResult Send(std::span<const TFrame> frames);

  // Whether the last frame of the ticket's sequence has been handed to the port (it
  // is marked just before that write begins, so that no answer to it can come first).
  bool HandedOver(WriteTicket ticket) const;

  // Drops the sequences still queued, lets the frame in progress finish (its writes
  // are bounded by the port's limit, and end at once on a closed port), writes the
  // input reports still waiting, and joins the thread. Idempotent; never call it
  // from the writer's own thread.
  void Stop();

  // Waits until everything given so far is written or given up, at most until
  // deadline; false when work is still pending then.
  bool Drain(std::chrono::steady_clock::time_point deadline);

  // Frames waiting or being written.
  std::size_t Pending() const;
  // Frames refused because the queue was full.
  std::size_t Dropped() const;
  // Frames that went through the queue rather than being written by the caller.
  std::size_t Queued() const;

 private:
  struct Sequence {
    std::vector<TFrame> frames;
    WriteTicket ticket{};
  };
  // What the thread writes next.
  struct Work {
    std::vector<TFrame> frames;
    std::optional<WriteTicket> ticket;
  };

  void Run();
  // Waits (bounded) for work; false once stopped.
  bool NextWork(Work& work);
  // Writes the frames in order; marks ticket handed over before the last one.
  // false when a frame's every attempt failed.
  bool WriteAll(std::span<const TFrame> frames, std::optional<WriteTicket> ticket);
  bool Write(const TFrame& frame);
  // Called with the lock held.
  bool Idle() const;
  bool HasWork() const { return !input_.Empty() || !sequences_.empty(); }
  std::optional<WriteTicket> Enqueue(std::span<const TFrame> frames);
  // The write in progress is done; a caller's (wake_thread) lets the thread go on.
  void Finished(bool wake_thread);

  const std::shared_ptr<THIDthread> device_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable drained_;
  PendingInput input_;
  std::deque<Sequence> sequences_;
  std::size_t sequenceFrames_ = 0;  // frames in sequences_
  std::size_t inProgress_ = 0;      // frames of the work being written
  bool busy_ = false;               // the thread or a caller is writing
  bool stopping_ = false;
  std::uint64_t nextTicket_ = 0;
  std::uint64_t handedOver_ = 0;
  std::size_t dropped_ = 0;
  std::size_t queued_ = 0;
  std::thread thread_;
};

}  // namespace zek
