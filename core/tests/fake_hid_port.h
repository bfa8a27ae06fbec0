// In-memory devices behind the HidPort seam. A FakeDevice is what a test scripts
// and inspects (reports to be read, write results, everything written); a
// FakePortBus hands out ports that open devices by path, as the reader threads do.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/hid_port.h"
#include "protocol/hid_report.h"

namespace zek::fakes {

class FakeHidPort;

// How reads end when the device has no report: as ever (time-out or nothing), or
// failing at once, with the port saying the device is gone or not.
enum class FakeReadFailure { kNone, kDeviceGone, kPassing };

class FakeDevice {
 public:
  // Queues a report (report ID 0, then data) for the readers.
  void PushReport(const THIDbuffer& data);
  void PushReports(const std::vector<THIDbuffer>& reports);
  std::size_t UnreadCount() const;

  // Blocking (the default): a read waits for a report up to its limit or until its
  // port closes. Non-blocking: a read without a report fails at once.
  void SetBlockingReads(bool blocking);
  void SetOpenRefused(bool refused);
  void SetReadFailure(FakeReadFailure failure);
  // What every write returns (61: accepted at once).
  void SetWriteResult(std::int32_t result);

  std::vector<THIDreport> Writes() const;          // every write attempt, in order
  std::vector<std::uint8_t> WrittenCodes() const;  // byte 1 of every write attempt
  int WriteAttempts() const;
  std::vector<std::chrono::milliseconds> WriteLimits() const;
  void ClearWrites();

  std::vector<std::size_t> ReadLengths() const;
  std::vector<std::chrono::milliseconds> ReadLimits() const;
  std::vector<THIDreport> InputReportRequests() const;
  int Opens() const;
  int Closes() const;
  int PortsOpen() const;

 private:
  friend class FakeHidPort;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<THIDreport> unread_;
  bool blocking_reads_ = true;
  bool open_refused_ = false;
  FakeReadFailure read_failure_ = FakeReadFailure::kNone;
  std::int32_t write_result_ = static_cast<std::int32_t>(kReportSize);
  std::vector<THIDreport> writes_;
  std::vector<std::chrono::milliseconds> write_limits_;
  std::vector<std::size_t> read_lengths_;
  std::vector<std::chrono::milliseconds> read_limits_;
  std::vector<THIDreport> input_report_requests_;
  int opens_ = 0;
  int closes_ = 0;
};

class FakePortBus : public std::enable_shared_from_this<FakePortBus> {
 public:
  std::shared_ptr<FakeDevice> Add(const std::string& path);
  void Remove(const std::string& path);
  std::shared_ptr<FakeDevice> Find(const std::string& path) const;
  // Each call makes a fresh, closed port on this bus.
  HidPortFactory Factory();
  // Paths in the order their ports were closed (by whichever thread).
  std::vector<std::string> CloseLog() const;

 private:
  friend class FakeHidPort;
  void LogClose(const std::string& path);

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<FakeDevice>> devices_;
  std::vector<std::string> close_log_;
};

class FakeHidPort final : public HidPort {
 public:
  explicit FakeHidPort(std::shared_ptr<FakePortBus> bus);
  ~FakeHidPort() override;

  void Open(const std::string& path) override;
  void Close() override;
  bool IsOpen() const override;
  bool Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override;
  std::int32_t Write(const THIDreport& report, std::chrono::milliseconds limit) override;
  bool GetInputReport(const THIDreport& report) override;
  bool DeviceGone() const override { return gone_.load(); }

 private:
  std::shared_ptr<FakeDevice> Device() const;

  const std::shared_ptr<FakePortBus> bus_;
  mutable std::mutex mutex_;  // guards device_ and path_
  std::shared_ptr<FakeDevice> device_;
  std::string path_;
  std::atomic<bool> open_{false};
  std::atomic<bool> gone_{false};
};

}  // namespace zek::fakes
