#include "core/hid_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/tests/fake_hid_port.h"
#include "core/tests/spin_until.h"
#include "core/tests/test_clocks.h"
#include "core/tests/test_messages.h"

namespace zek {
namespace {

using namespace std::chrono_literals;
using fakes::FakeDevice;
using fakes::FakePortBus;
using fakes::SteppingClock;

constexpr char kPath[] = "\\\\?\\hid#zek#1";

class HidThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { device_ = bus_->Add(kPath); }
  void TearDown() override {
    clock_->ReleaseAll();
    if (thread_) {
      thread_->Terminate();
      thread_->HIDCloseDevice();
      thread_.reset();
    }
    EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  }

  void Create(std::shared_ptr<Clock> clock) {
    thread_ = THIDthread::Create(bus_->Factory()(), std::move(clock), [this] { ++raised_; });
  }
  void Wire(std::uint16_t buffer_size = 61) {
    THIDdeviceInfo info;
    info.SymLink = kPath;
    info.BufferSize = buffer_size;
    info.SerialNumberString = "0001";
    thread_->SetActiveDevice(info);
    thread_->HIDOpenDevice();
  }
  void Listen() {
    thread_->SetHIDcallback([this](const THIDdeviceInfo& dev, const THIDbuffer& data) {
      std::lock_guard lock(mutex_);
      received_.push_back(data);
      serials_.push_back(dev.SerialNumberString);
    });
  }
  std::vector<THIDbuffer> Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

  std::shared_ptr<FakePortBus> bus_ = std::make_shared<FakePortBus>();
  std::shared_ptr<FakeDevice> device_;
  std::shared_ptr<SteppingClock> clock_ = std::make_shared<SteppingClock>();
  std::shared_ptr<THIDthread> thread_;
  std::atomic<int> raised_{0};
  std::mutex mutex_;
  std::vector<THIDbuffer> received_;
  std::vector<std::string> serials_;
};

// The loop as the clock sees it: 100 ms while closed, 10 ms while open without a
// callback, 1 ms after a read that brought nothing, no pause between reports.
TEST_F(HidThreadTest, SleepsFollowTheStateOfPortAndCallback) {
  device_->SetBlockingReads(false);
  Create(clock_);
  EXPECT_EQ(clock_->WaitForSleeps(1), (std::vector{100ms}));
  EXPECT_EQ(raised_.load(), 1);

  Wire();
  clock_->Allow();
  EXPECT_EQ(clock_->WaitForSleeps(2), (std::vector{100ms, 10ms}));
  EXPECT_TRUE(device_->ReadLengths().empty());  // no callback, no read

  Listen();
  clock_->Allow();
  EXPECT_EQ(clock_->WaitForSleeps(3), (std::vector{100ms, 10ms, 1ms}));
  EXPECT_EQ(device_->ReadLengths(), (std::vector<std::size_t>{61}));
  EXPECT_EQ(device_->ReadLimits(), (std::vector{20ms}));

  const THIDbuffer first = fakes::StatusWithLoopCount(1);
  const THIDbuffer second = fakes::StatusWithLoopCount(2);
  device_->PushReports({first, second});
  clock_->Allow();
  // Two reports back to back, then one empty read and its 1 ms pause.
  EXPECT_EQ(clock_->WaitForSleeps(4), (std::vector{100ms, 10ms, 1ms, 1ms}));
  EXPECT_EQ(Received(), (std::vector{first, second}));
  EXPECT_EQ(device_->ReadLengths().size(), 4u);

  thread_->Terminate();
  clock_->Allow();
  std::weak_ptr<THIDthread> watch = thread_;
  thread_.reset();
  EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  EXPECT_TRUE(watch.expired());  // it freed itself
  EXPECT_EQ(clock_->Sleeps().size(), 4u);
  EXPECT_EQ(device_->PortsOpen(), 0);
}

// A removal notice that never came: reads failing with the device gone, one after
// another for kDeviceGoneReads reads, ask once; anything else in between (a passing
// error, a report) starts the count again. Each row: the failures fed in, pass by
// pass, and the requests expected after them.
TEST_F(HidThreadTest, ReadsFailingWithTheDeviceGoneAskOnceForAReconciliation) {
  using enum fakes::FakeReadFailure;
  struct Phase {
    fakes::FakeReadFailure failure;
    int reads;
    int requestsAfter;
  };
  struct Row {
    const char* name;
    std::vector<Phase> phases;
  };
  const int n = kDeviceGoneReads;
  const Row rows[] = {
      {"one unbroken run asks once, at its end",
       {{kDeviceGone, n - 1, 0}, {kDeviceGone, 1, 1}, {kDeviceGone, 2 * n, 1}}},
      {"a passing error starts the count again",
       {{kDeviceGone, n - 1, 0}, {kPassing, 1, 0}, {kDeviceGone, n - 1, 0}, {kDeviceGone, 1, 1}}},
      {"passing errors never ask", {{kPassing, 3 * n, 0}}},
      {"a new run after a report asks again",
       {{kDeviceGone, n, 1}, {kNone, 1, 1}, {kDeviceGone, n - 1, 1}, {kDeviceGone, 1, 2}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    device_ = bus_->Add(kPath);
    device_->SetBlockingReads(false);
    auto clock = std::make_shared<SteppingClock>();
    Create(clock);
    std::atomic<int> requests{0};
    clock->WaitForSleeps(1);  // closed
    Wire();
    Listen();
    thread_->SetDeviceGoneHandler([&requests] { ++requests; });
    std::size_t sleeps = 1;
    for (const Phase& phase : row.phases) {
      device_->SetReadFailure(phase.failure);
      for (int i = 0; i < phase.reads; ++i) {
        // kNone: a report, read without a pause, then an empty read and its pause.
        if (phase.failure == kNone) device_->PushReport(fakes::StatusWithLoopCount(1));
        clock->Allow();
        ASSERT_EQ(clock->WaitForSleeps(++sleeps).size(), sleeps);
      }
      EXPECT_EQ(requests.load(), phase.requestsAfter);
    }
    thread_->Terminate();
    thread_.reset();
    clock->ReleaseAll();
    EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  }
}

TEST_F(HidThreadTest, ReadLengthIsTheBufferSizeCappedAtTheReport) {
  struct Row {
    std::uint16_t bufferSize;
    std::size_t readLength;
  };
  for (const Row row : {Row{0, 0}, Row{33, 33}, Row{61, 61}, Row{64, 61}, Row{65535, 61}}) {
    SCOPED_TRACE(row.bufferSize);
    device_ = bus_->Add(kPath);
    device_->SetBlockingReads(false);
    auto clock = std::make_shared<SteppingClock>();
    Create(clock);
    clock->WaitForSleeps(1);
    Wire(row.bufferSize);
    Listen();
    clock->Allow();
    clock->WaitForSleeps(2);
    EXPECT_EQ(device_->ReadLengths(), (std::vector<std::size_t>{row.readLength}));
    thread_->Terminate();
    thread_.reset();
    clock->ReleaseAll();
    EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  }
}

TEST_F(HidThreadTest, TheCallbackGetsTheDataBytesAndTheDeviceRecord) {
  Create(std::make_shared<SystemClock>());
  Wire();
  Listen();
  THIDbuffer data{};
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  device_->PushReport(data);  // the port delivers report ID 0 first, then these
  ASSERT_TRUE(fakes::SpinUntil([&] { return !Received().empty(); }));
  EXPECT_EQ(Received()[0], data);
  std::lock_guard lock(mutex_);
  EXPECT_EQ(serials_[0], "0001");
}

TEST_F(HidThreadTest, AThreadStoppedDuringItsClosedSleepEndsAfterThatSleep) {
  Create(clock_);
  clock_->WaitForSleeps(1);
  thread_->Terminate();
  thread_.reset();
  EXPECT_EQ(THIDthread::LiveCount(), 1);  // still inside its sleep: nobody waits for it
  clock_->Allow();
  EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  EXPECT_EQ(clock_->Sleeps().size(), 1u);
}

TEST_F(HidThreadTest, SendReportOnAClosedPortWritesNothing) {
  Create(std::make_shared<SystemClock>());
  EXPECT_EQ(thread_->SendReport(THIDreport{}), -1);
  EXPECT_EQ(thread_->Send(5, THIDbuffer{}, 60), -1);
  EXPECT_EQ(thread_->Sendstring(5, u"x"), -1);
  EXPECT_FALSE(thread_->Request(THIDreport{}));
  EXPECT_EQ(device_->WriteAttempts(), 0);
  EXPECT_TRUE(device_->InputReportRequests().empty());
}

TEST_F(HidThreadTest, SendReportPassesTheWriteResultOn) {
  Create(std::make_shared<SystemClock>());
  Wire();
  THIDreport frame{};
  frame[1] = 0x34;
  frame[3] = 0x34;
  for (const std::int32_t result : {61, 0, -258, -128}) {
    device_->SetWriteResult(result);
    EXPECT_EQ(thread_->SendReport(frame), result);
  }
  EXPECT_EQ(device_->Writes(), std::vector<THIDreport>(4, frame));
  EXPECT_EQ(device_->WriteLimits(), std::vector(4, 20ms));
}

TEST_F(HidThreadTest, SendAndSendstringBuildTheirReports) {
  Create(std::make_shared<SystemClock>());
  Wire();
  THIDbuffer data{};
  data.fill(0xAB);
  EXPECT_EQ(thread_->Send(7, data, 3), 61);
  EXPECT_EQ(thread_->Send(8, data, 100), 61);
  // U+4E2D keeps only its low byte 0x2D.
  EXPECT_EQ(thread_->Sendstring(9, u"AB\u4E2D"), 61);
  device_->SetWriteResult(-258);
  EXPECT_EQ(thread_->Sendstring(9, u"A"), 0);  // not completed in time
  EXPECT_EQ(thread_->Send(9, data, 1), 0);

  const std::vector<THIDreport> writes = device_->Writes();
  ASSERT_EQ(writes.size(), 5u);
  THIDreport three{};
  three[0] = 7;
  three[1] = three[2] = three[3] = 0xAB;
  EXPECT_EQ(writes[0], three);
  THIDreport full{};
  full.fill(0xAB);
  full[0] = 8;
  EXPECT_EQ(writes[1], full);
  THIDreport text{};
  text[0] = 9;
  text[1] = 'A';
  text[2] = 'B';
  text[3] = 0x2D;
  EXPECT_EQ(writes[2], text);
}

TEST_F(HidThreadTest, RequestAsksForAnInputReportWithACopy) {
  Create(std::make_shared<SystemClock>());
  Wire();
  THIDreport report{};
  report[0] = 3;
  EXPECT_TRUE(thread_->Request(report));
  EXPECT_EQ(device_->InputReportRequests(), std::vector{report});
}

TEST_F(HidThreadTest, SettingTheDeviceClosesAndOpeningAgainReopens) {
  Create(std::make_shared<SystemClock>());
  Wire();
  ASSERT_TRUE(thread_->IsOpen());
  thread_->HIDOpenDevice();
  EXPECT_TRUE(thread_->IsOpen());
  EXPECT_EQ(device_->Opens(), 2);
  EXPECT_EQ(device_->Closes(), 1);

  THIDdeviceInfo other;
  other.SymLink = "\\\\?\\hid#zek#2";
  thread_->SetActiveDevice(other);
  EXPECT_FALSE(thread_->IsOpen());
  EXPECT_EQ(device_->Closes(), 2);
  EXPECT_EQ(thread_->ActiveDevice().SymLink, other.SymLink);
}

TEST_F(HidThreadTest, AFailedOpenLeavesThePortClosed) {
  device_->SetOpenRefused(true);
  Create(std::make_shared<SystemClock>());
  Wire();
  EXPECT_FALSE(thread_->IsOpen());
  EXPECT_EQ(thread_->SendReport(THIDreport{}), -1);
}

// Closing while the reader waits inside a read ends that read early; the reader
// then sees the flag and frees itself.
TEST_F(HidThreadTest, CloseWhileReadingEndsTheReader) {
  Create(std::make_shared<SystemClock>());
  Wire();
  Listen();
  ASSERT_TRUE(fakes::SpinUntil([&] { return !device_->ReadLengths().empty(); }));
  thread_->Terminate();
  thread_->HIDCloseDevice();
  thread_.reset();
  EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  EXPECT_EQ(device_->PortsOpen(), 0);
}

}  // namespace
}  // namespace zek
