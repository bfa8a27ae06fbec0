// What went over the wire of the tool's devices: every valid message a reader
// read, and the frames no write could deliver. The tool reads answers from here
// and the engine's state from the engine.
//
// A reader reads a message, then hands it to the dispatcher, then reads again. So
// once the reader has started its next read, the message is in the dispatcher's
// queue: a message is "posted" from then on, and the UI thread that drains the
// queue after seeing it posted knows the engine has applied it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/hid_port.h"
#include "protocol/hid_report.h"

namespace zek {

class ReportLog {
 public:
  // changed: called on the reader's or writer's thread after every new entry.
  explicit ReportLog(std::function<void()> changed) : changed_(std::move(changed)) {}

  // The sequence number the next message will get: "after now" for FindPosted.
  std::uint64_t Mark() const;
  // The first posted message of code from path numbered at or after `from`.
  std::optional<THIDbuffer> FindPosted(const std::string& path, std::uint8_t code,
                                       std::uint64_t from) const;
  // Every posted message of code from path numbered at or after `from`, in order.
  std::vector<THIDbuffer> AllPosted(const std::string& path, std::uint8_t code,
                                    std::uint64_t from) const;
  // Frames whose every write attempt failed.
  int DroppedFrames(const std::string& path) const;

  // Port side.
  void ReadStarting(const std::string& path);
  void MessageRead(const std::string& path, const THIDbuffer& data);
  void WriteEnded(const std::string& path, std::int32_t result);

 private:
  struct Message {
    std::uint64_t sequence;
    std::string path;
    THIDbuffer data;
    bool posted;
  };
  struct WriteState {
    int failuresInARow = 0;
    int dropped = 0;
  };

  std::function<void()> changed_;
  mutable std::mutex mutex_;
  std::vector<Message> messages_;
  std::map<std::string, WriteState> writes_;
};

// A HidPort that logs what passes through the port it wraps.
class LoggingHidPort final : public HidPort {
 public:
  LoggingHidPort(std::shared_ptr<HidPort> port, std::shared_ptr<ReportLog> log)
      : port_(std::move(port)), log_(std::move(log)) {}

  void Open(const std::string& path) override;
  void Close() override { port_->Close(); }
  bool IsOpen() const override { return port_->IsOpen(); }
  bool Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override;
  std::int32_t Write(const THIDreport& report, std::chrono::milliseconds limit) override;
  bool GetInputReport(const THIDreport& report) override { return port_->GetInputReport(report); }
  bool DeviceGone() const override { return port_->DeviceGone(); }

 private:
  std::string Path() const;

  const std::shared_ptr<HidPort> port_;
  const std::shared_ptr<ReportLog> log_;
  mutable std::mutex mutex_;
  std::string path_;
};

}  // namespace zek
