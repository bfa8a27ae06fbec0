#include "core/device_writer.h"

#include <utility>

#include "core/senders.h"

namespace zek {

DeviceWriter::DeviceWriter(std::shared_ptr<THIDthread> device) : device_(std::move(device)) {
  thread_ = std::thread(&DeviceWriter::Run, this);
}

DeviceWriter::~DeviceWriter() {
  Stop();
}

bool DeviceWriter::Post(const TFrame& frame) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    if (queue_.size() >= kWriterQueueLimit) {
      ++dropped_;
      return false;
    }
    queue_.push_back(frame);
  }
  changed_.notify_one();
  return true;
}

void DeviceWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_one();
  drained_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::size_t DeviceWriter::Pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + (writing_ ? 1 : 0);
}

std::size_t DeviceWriter::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void DeviceWriter::Run() {
  TFrame frame{};
  while (NextFrame(frame)) {
    try {
      Write(frame);
    } catch (...) {
      // Nothing may leave a thread body; the frame is lost like a failed write.
    }
    std::lock_guard lock(mutex_);
    writing_ = false;
    if (queue_.empty()) drained_.notify_all();
  }
}

bool DeviceWriter::Drain(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return drained_.wait_until(lock, deadline, [this] { return queue_.empty() && !writing_; });
}

bool DeviceWriter::NextFrame(TFrame& frame) {
  std::unique_lock lock(mutex_);
  // Bounded: an idle writer looks again after kWriterIdleWait, and waits on.
  while (
      !changed_.wait_for(lock, kWriterIdleWait, [this] { return stopping_ || !queue_.empty(); })) {
  }
  if (stopping_) return false;
  frame = queue_.front();
  queue_.pop_front();
  writing_ = true;
  return true;
}

void DeviceWriter::Write(const TFrame& frame) {
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    if (device_->SendReport(frame) > 0) return;
  }
}

}  // namespace zek
