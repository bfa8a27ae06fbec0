#include "sim/uhid/uhid_presenter.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "protocol/commands.h"
#include "protocol/frame.h"
#include "sim/uhid/json_log.h"
#include "sim/uhid/vendor_descriptor.h"

namespace zek::sim::uhid {

namespace {

constexpr const char* kUhidPath = "/dev/uhid";
// How often the loops look at the stop flag.
constexpr int kPollMs = 100;
constexpr std::chrono::milliseconds kReadLimit{100};
// A frame the device does not take within this long is lost, as on a stalled wire.
constexpr std::chrono::milliseconds kWriteLimit{1000};
constexpr std::uint16_t kReportRequestRefused = EIO;
constexpr std::uint8_t kHidDataSlotMask = 0x0F;
// The kernel keeps only 32 output reports for a uhid device and drops the rest
// ("Output queue is full"), while hidraw writes return at once: a writer sending
// back to back outruns a reader that waits for the scheduler. Real USB paces the
// writer instead. A real-time reader on the writer's CPU runs as soon as a write
// wakes it (a reader on another CPU waits for that CPU, which in an emulated guest
// may not run for a while): writers that must never lose a frame run on this CPU.
constexpr int kKernelReaderPriority = 50;
constexpr int kKernelReaderCpu = 0;

}  // namespace

UhidPresenter::UhidPresenter(std::shared_ptr<SimDevice> device, SimBus& bus, LogWriter& log)
    : device_(std::move(device)), bus_(bus), log_(log) {}

UhidPresenter::~UhidPresenter() {
  Unplug();
}

bool UhidPresenter::Plug() {
  if (fd_ >= 0) return true;
  const int fd = open(kUhidPath, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    log_.Write(EventLine(log_.Ms(), Serial(),
                         std::string("error: open /dev/uhid: ") + std::strerror(errno)));
    return false;
  }
  fd_ = fd;
  bus_.Plug(device_);
  connection_ = device_->Connect();
  if (!Send(EncodeCreate2(DeviceSpecOf(device_->Identity())))) {
    log_.Write(EventLine(log_.Ms(), Serial(),
                         std::string("error: UHID_CREATE2: ") + std::strerror(errno)));
    connection_->Close();
    bus_.Unplug(device_);
    close(fd_);
    fd_ = -1;
    return false;
  }
  stop_ = false;
  kernelThread_ = std::thread([this] { KernelLoop(); });
  frameThread_ = std::thread([this] { FrameLoop(); });
  deviceThread_ = std::thread([this] { DeviceLoop(); });
  log_.Write(EventLine(log_.Ms(), Serial(), "plugged"));
  return true;
}

void UhidPresenter::Unplug() {
  if (fd_ < 0) return;
  stop_ = true;
  connection_->Close();
  kernelThread_.join();
  {
    std::lock_guard lock(outputMutex_);
    outputReady_.notify_all();
  }
  frameThread_.join();
  deviceThread_.join();
  outputs_.clear();
  Send(EncodeDestroy());
  close(fd_);
  fd_ = -1;
  bus_.Unplug(device_);
  connection_.reset();
  log_.Write(EventLine(log_.Ms(), Serial(), "unplugged"));
}

bool UhidPresenter::Send(const UhidEvent& event) {
  std::lock_guard lock(writeMutex_);
  return write(fd_, event.data(), event.size()) == static_cast<ssize_t>(event.size());
}

void UhidPresenter::KernelLoop() {
  const sched_param priority{.sched_priority = kKernelReaderPriority};
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  CPU_SET(kKernelReaderCpu, &cpus);
  if (const int refused = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority)) {
    log_.Write(EventLine(log_.Ms(), Serial(),
                         std::string("warning: no real-time reader: ") + std::strerror(refused)));
  } else if (const int unpinned = pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus)) {
    log_.Write(EventLine(log_.Ms(), Serial(),
                         std::string("warning: reader not pinned: ") + std::strerror(unpinned)));
  }
  UhidEvent buffer{};
  while (!stop_) {
    pollfd poll_fd{.fd = fd_, .events = POLLIN, .revents = 0};
    if (poll(&poll_fd, 1, kPollMs) <= 0) continue;
    const ssize_t count = read(fd_, buffer.data(), buffer.size());
    if (count <= 0) continue;
    UhidReceived event;
    if (!DecodeEvent(std::span(buffer.data(), static_cast<std::size_t>(count)), event)) continue;
    switch (event.type) {
      case UhidEventType::Output: {
        std::lock_guard lock(outputMutex_);
        outputs_.push_back(std::move(event.data));
        outputReady_.notify_one();
        break;
      }
      case UhidEventType::Open:
        log_.Write(EventLine(log_.Ms(), Serial(), "opened"));
        break;
      case UhidEventType::Close:
        log_.Write(EventLine(log_.Ms(), Serial(), "closed"));
        break;
      // The device has no feature reports: refuse, so that no caller waits.
      case UhidEventType::GetReport:
        Send(EncodeGetReportReply(event.requestId, kReportRequestRefused));
        break;
      case UhidEventType::SetReport:
        Send(EncodeSetReportReply(event.requestId, kReportRequestRefused));
        break;
      default:
        break;
    }
  }
}

void UhidPresenter::FrameLoop() {
  std::unique_lock lock(outputMutex_);
  while (true) {
    outputReady_.wait(lock, [this] { return stop_ || !outputs_.empty(); });
    if (outputs_.empty()) return;  // stopping, and every report handled
    const std::vector<std::uint8_t> report = std::move(outputs_.front());
    outputs_.pop_front();
    lock.unlock();
    HandleOutput(report);
    lock.lock();
  }
}

void UhidPresenter::HandleOutput(const std::vector<std::uint8_t>& report) {
  log_.Write(FrameLine(log_.Ms(), Serial(), report));
  const std::optional<THIDreport> frame = FrameOfOutputReport(report);
  if (!frame) return;
  device_->Write(*connection_, *frame, kWriteLimit);
  const std::uint8_t code = (*frame)[kFrameCodeOffset];
  if (code < kHidDataSlotBase || code > kHidDataAllSlots) return;
  for (int slot = 0; slot < kSimSlotCount; ++slot) {
    if (((code & kHidDataSlotMask) >> slot) & 1) {
      log_.Write(HostLine(log_.Ms(), Serial(), slot, device_->Host(slot)));
    }
  }
}

void UhidPresenter::DeviceLoop() {
  THIDreport report{};
  while (!stop_) {
    if (!connection_->Read(report, kReportSize, kReadLimit)) continue;
    THIDbuffer message{};
    std::copy(report.begin() + 1, report.end(), message.begin());
    log_.Write(MessageLine(log_.Ms(), Serial(), message));
    Send(EncodeInput2(message));
  }
}

}  // namespace zek::sim::uhid
