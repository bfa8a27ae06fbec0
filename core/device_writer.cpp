#include "core/device_writer.h"

#include <iterator>
#include <utility>

#include "core/senders.h"

namespace zek {

DeviceWriter::DeviceWriter(std::shared_ptr<THIDthread> device) : device_(std::move(device)) {
  thread_ = std::thread(&DeviceWriter::Run, this);
}

DeviceWriter::~DeviceWriter() {
  Stop();
}

bool DeviceWriter::Idle() const {
  return !busy_ && !HasWork();
}

std::optional<WriteTicket> DeviceWriter::Enqueue(std::span<const TFrame> frames) {
  if (stopping_ || frames.empty()) return std::nullopt;
  queued_ += frames.size();
  if (frames.size() == 1 && IsInputReportFrame(frames.front())) {
    input_.Add(frames.front());
    return WriteTicket{0};
  }
  if (sequenceFrames_ + frames.size() > kWriterQueueLimit) {
    queued_ -= frames.size();
    dropped_ += frames.size();
    return std::nullopt;
  }
  const WriteTicket ticket{++nextTicket_};
  sequences_.push_back({{frames.begin(), frames.end()}, ticket});
  sequenceFrames_ += frames.size();
  return ticket;
}

std::optional<WriteTicket> DeviceWriter::Post(std::span<const TFrame> frames) {
  std::optional<WriteTicket> ticket;
  {
    std::lock_guard lock(mutex_);
    ticket = Enqueue(frames);
  }
  if (ticket) changed_.notify_one();
  return ticket;
}

DeviceWriter::SendResult DeviceWriter::Send(std::span<const TFrame> frames) {
  WriteTicket ticket{};
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || frames.empty()) return {};
    if (!Idle()) {
      const std::optional<WriteTicket> queued = Enqueue(frames);
      if (queued) changed_.notify_one();
      return {queued, queued.has_value(), false};
    }
    busy_ = true;
    inProgress_ = frames.size();
    ticket = WriteTicket{++nextTicket_};
  }
  // The writer is ours: its thread waits until it is given back.
  bool written = false;
  try {
    written = WriteAll(frames, ticket);
  } catch (...) {
    Finished(true);
    throw;
  }
  Finished(true);
  return {ticket, false, written};
}

void DeviceWriter::Finished(bool wake_thread) {
  bool more = false;
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
    inProgress_ = 0;
    more = HasWork();
    if (!more) drained_.notify_all();
  }
  // What came in meanwhile waits for the thread, which looks again by itself.
  if (more && wake_thread) changed_.notify_one();
}

bool DeviceWriter::HandedOver(WriteTicket ticket) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::uint64_t>(ticket) <= handedOver_;
}

void DeviceWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    sequences_.clear();
    sequenceFrames_ = 0;
  }
  changed_.notify_one();
  if (thread_.joinable()) thread_.join();
  drained_.notify_all();
}

std::size_t DeviceWriter::Pending() const {
  std::lock_guard lock(mutex_);
  return input_.Size() + sequenceFrames_ + inProgress_;
}

std::size_t DeviceWriter::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

std::size_t DeviceWriter::Queued() const {
  std::lock_guard lock(mutex_);
  return queued_;
}

void DeviceWriter::Run() {
  Work work;
  while (NextWork(work)) {
    try {
      WriteAll(work.frames, work.ticket);
    } catch (...) {
      // Nothing may leave a thread body; the frames are lost like failed writes.
    }
    Finished(false);
  }
}

bool DeviceWriter::Drain(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return drained_.wait_until(lock, deadline, [this] { return Idle() || stopping_; });
}

bool DeviceWriter::NextWork(Work& work) {
  std::unique_lock lock(mutex_);
  // Bounded: an idle writer looks again after kWriterIdleWait, and waits on. Once
  // stopping, the input reports still waiting go out before the thread ends.
  while (!changed_.wait_for(lock, kWriterIdleWait,
                            [this] { return !busy_ && (stopping_ || HasWork()); })) {
  }
  work.frames.clear();
  work.ticket.reset();
  if (!input_.Empty()) {
    work.frames.push_back(input_.TakeFront());
  } else if (!stopping_ && !sequences_.empty()) {
    Sequence& next = sequences_.front();
    work.frames = std::move(next.frames);
    work.ticket = next.ticket;
    sequenceFrames_ -= work.frames.size();
    sequences_.pop_front();
  } else {
    return false;
  }
  busy_ = true;
  inProgress_ = work.frames.size();
  return true;
}

bool DeviceWriter::WriteAll(std::span<const TFrame> frames, std::optional<WriteTicket> ticket) {
  // An input report: nothing to mark, nothing to abandon.
  if (!ticket) return frames.size() == 1 && Write(frames.front());
  bool written = true;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i + 1 == frames.size()) {
      std::lock_guard lock(mutex_);
      handedOver_ = static_cast<std::uint64_t>(*ticket);
    }
    written = Write(frames[i]) && written;
    std::lock_guard lock(mutex_);
    --inProgress_;
    // A stopping writer abandons the rest of a sequence.
    if (stopping_ && i + 1 < frames.size()) return false;
  }
  return written;
}

bool DeviceWriter::Write(const TFrame& frame) {
  return WriteFrame(*device_, frame);
}

}  // namespace zek
