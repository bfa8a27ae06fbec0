/*
 * Under one mutex, records every valid message that the wrapped ports read, and counts per path
 * the frames whose writes all failed. LoggingHidPort forwards each call to the port it wraps and
 * tells the log about it. Before each read it calls ReadStarting, which marks the path's earlier
 * messages as posted. After a read, MessageRead appends the message, and after each write,
 * WriteEnded counts failures. Callers take a Mark, then search from it with FindPosted or
 * AllPosted. changed_ runs after a message is added or marked as posted.
 */
#include "tools/report_log.h"

#include <algorithm>

#include "core/senders.h"
#include "protocol/messages.h"

namespace zek {

// The size is the next sequence number, because MessageRead stores messages_.size() before
// pushing.
std::uint64_t ReportLog::Mark() const {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

std::optional<THIDbuffer> ReportLog::FindPosted(const std::string& path, std::uint8_t code,
                                                std::uint64_t from) const {
  std::lock_guard lock(mutex_);
  // A message that has been read but not yet posted is skipped, so a caller waiting for it sees it
  // only once the reader's next read has started.
  for (std::size_t i = from; i < messages_.size(); ++i) {
    const Message& m = messages_[i];
    if (m.posted && m.path == path && m.data[kMsgCodeOffset] == code) return m.data;
  }
  return std::nullopt;
}

std::vector<THIDbuffer> ReportLog::AllPosted(const std::string& path, std::uint8_t code,
                                             std::uint64_t from) const {
  std::lock_guard lock(mutex_);
  std::vector<THIDbuffer> found;
  for (std::size_t i = from; i < messages_.size(); ++i) {
    const Message& m = messages_[i];
    if (m.posted && m.path == path && m.data[kMsgCodeOffset] == code) found.push_back(m.data);
  }
  return found;
}

int ReportLog::DroppedFrames(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = writes_.find(path);
  return found == writes_.end() ? 0 : found->second.dropped;
}

void ReportLog::ReadStarting(const std::string& path) {
  bool marked = false;
  {
    std::lock_guard lock(mutex_);
    // Another device's messages interleave with this one's, posted or not: only a
    // posted message of this path says that everything of it before is posted.
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
      if (it->path != path) continue;
      if (it->posted) break;
      it->posted = true;
      marked = true;
    }
  }
  // changed_ runs after the lock is released, so a callback that calls Mark or FindPosted does not
  // deadlock on the non-recursive mutex.
  if (marked) changed_();
}

void ReportLog::MessageRead(const std::string& path, const THIDbuffer& data) {
  {
    std::lock_guard lock(mutex_);
    // Stored as not posted; the next ReadStarting for this path marks it.
    messages_.push_back({messages_.size(), path, data, false});
  }
  changed_();
}

// The engine's SendFrame tries each frame kSendAttempts times and stops at the first
// write that transfers bytes.
void ReportLog::WriteEnded(const std::string& path, std::int32_t result) {
  std::lock_guard lock(mutex_);
  WriteState& state = writes_[path];
  // A write that transfers bytes ends the frame, so the run of failures starts over.
  if (result > 0) {
    state.failuresInARow = 0;
    return;
  }
  // The kSendAttempts-th failure in a row counts one dropped frame and starts a new run; if
  // kSendAttempts were 3, six failures in a row would count as two frames.
  if (++state.failuresInARow == kSendAttempts) {
    state.failuresInARow = 0;
    ++state.dropped;
  }
}

void LoggingHidPort::Open(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    path_ = path;
  }
  port_->Open(path);
}

std::string LoggingHidPort::Path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

bool LoggingHidPort::Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) {
  // Called before the blocking read: by then the previous message has been handed on, so it counts
  // as posted.
  const std::string path = Path();
  log_->ReadStarting(path);
  if (!port_->Read(report, length, limit)) return false;
  THIDbuffer data{};
  // data takes the report from element 1 onwards.
  std::copy(report.begin() + 1, report.end(), data.begin());
  // The reader drops what fails the check; so does the log.
  if (CheckDeviceMessage(data) == MessageCheck::Valid) log_->MessageRead(path, data);
  return true;
}

std::int32_t LoggingHidPort::Write(const THIDreport& report, std::chrono::milliseconds limit) {
  const std::int32_t result = port_->Write(report, limit);
  // Every write is reported, whether it succeeded or not, so WriteEnded can count runs of
  // failures.
  log_->WriteEnded(Path(), result);
  return result;
}

}  // namespace zek
