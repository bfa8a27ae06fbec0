// WinHidPort against a device at the other end of a real message-mode pipe. Where
// a real wait cannot produce an outcome on cue (a time-out after the I/O finished,
// an abandoned wait, no event), the wait call is replaced and everything else stays
// real: the pipe, ReadFile/WriteFile, the cancel and the completion wait.
#include "platform/windows/io/win_hid_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "core/tests/spin_until.h"
#include "platform/windows/io/tests/pipe_device.h"

namespace zek::win {
namespace {

using testing::PipeDevice;

constexpr DWORD kGuardMilliseconds = 5000;

// The replaceable calls reach the test's current behaviour through these.
std::function<DWORD(HANDLE, DWORD)> g_wait;
bool g_event_fails = false;

DWORD SystemWait(HANDLE event, DWORD milliseconds) {
  return ::WaitForSingleObject(event, milliseconds);
}

IoWaitCalls ScriptedCalls() {
  IoWaitCalls calls = IoWaitCalls::System();
  calls.CreateIoEvent = []() -> HANDLE {
    return g_event_fails ? nullptr : IoWaitCalls::System().CreateIoEvent();
  };
  calls.Wait = [](HANDLE event, DWORD milliseconds) { return g_wait(event, milliseconds); };
  return calls;
}

// Reports a time-out although the I/O finished: the race in which the I/O completes
// just as the wait gives up.
DWORD TimeOutAfterCompletion(HANDLE event, DWORD) {
  ::WaitForSingleObject(event, kGuardMilliseconds);
  return WAIT_TIMEOUT;
}

DWORD AbandonAtOnce(HANDLE, DWORD) {
  return WAIT_ABANDONED;
}

THIDreport Report(std::uint8_t tag) {
  THIDreport report{};
  report[0] = 0;  // report ID: the device uses none
  for (std::size_t i = 1; i < report.size(); ++i) {
    report[i] = static_cast<std::uint8_t>(tag + i);
  }
  return report;
}

std::vector<std::uint8_t> Bytes(const THIDreport& report) {
  return {report.begin(), report.end()};
}

class WinHidPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_wait = SystemWait;
    g_event_fails = false;
  }
  void UseSystemCalls() { SetUp(); }
  void Connect(PipeDevice& device) {
    port_.Open(device.path());
    ASSERT_TRUE(port_.IsOpen());
  }

  WinHidPort port_{nullptr, ScriptedCalls()};
};

TEST_F(WinHidPortTest, ReadsTheDeviceReportsWholeAndInOrder) {
  PipeDevice device;
  Connect(device);
  for (std::uint8_t tag : {0x10, 0x20, 0x30}) device.Send(Report(tag));

  for (std::uint8_t tag : {0x10, 0x20, 0x30}) {
    THIDreport report{};
    ASSERT_TRUE(port_.Read(report, kReportSize, kIoWaitLimit));
    EXPECT_EQ(report, Report(tag));
  }
}

TEST_F(WinHidPortTest, ReadWaitsTheLimitThenCancelsWithoutConsumingTheNextReport) {
  PipeDevice device;
  Connect(device);
  std::vector<DWORD> waits;
  g_wait = [&](HANDLE event, DWORD milliseconds) {
    waits.push_back(milliseconds);
    return ::WaitForSingleObject(event, milliseconds);
  };

  THIDreport report{};
  EXPECT_FALSE(port_.Read(report, kReportSize, kIoWaitLimit));
  EXPECT_EQ(waits, std::vector<DWORD>{20});
  EXPECT_EQ(report, THIDreport{});

  // Had the cancelled read stayed pending, it would swallow this report.
  device.Send(Report(0x40));
  ASSERT_TRUE(port_.Read(report, kReportSize, kIoWaitLimit));
  EXPECT_EQ(report, Report(0x40));
}

struct ReadCase {
  const char* name;
  bool device_sends;
  bool event_fails;
  DWORD (*wait)(HANDLE, DWORD);
  bool expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class WinHidPortReadTest : public WinHidPortTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(WinHidPortReadTest, ReportsTheOutcomeAndLosesNoReport) {
  const ReadCase& c = GetParam();
  PipeDevice device;
  Connect(device);
  g_wait = c.wait;
  g_event_fails = c.event_fails;
  if (c.device_sends) device.Send(Report(0x50));

  THIDreport report{};
  EXPECT_EQ(port_.Read(report, kReportSize, kIoWaitLimit), c.expected);
  if (c.expected) {
    EXPECT_EQ(report, Report(0x50));
  }

  // A report the read did not deliver is still there for the next one.
  UseSystemCalls();
  if (!c.device_sends) device.Send(Report(0x50));
  if (!c.expected) {
    ASSERT_TRUE(port_.Read(report, kReportSize, kIoWaitLimit));
    EXPECT_EQ(report, Report(0x50));
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, WinHidPortReadTest,
                         ::testing::Values(ReadCase{"completed", true, false, SystemWait, true},
                                           ReadCase{"timedOut", false, false, SystemWait, false},
                                           ReadCase{"completedAsTheWaitTimedOut", true, false,
                                                    TimeOutAfterCompletion, true},
                                           ReadCase{"abandoned", false, false, AbandonAtOnce,
                                                    false},
                                           ReadCase{"noEvent", true, true, SystemWait, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
  const char* name;
  bool device_accepts;
  bool event_fails;
  DWORD (*wait)(HANDLE, DWORD);
  std::int32_t expected;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << c.name;
}

class WinHidPortWriteTest : public WinHidPortTest,
                            public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WinHidPortWriteTest, ReportsTheOutcomeAndDeliversOnlyWhatItReports) {
  const WriteCase& c = GetParam();
  PipeDevice device(c.device_accepts);
  Connect(device);
  g_wait = c.wait;
  g_event_fails = c.event_fails;

  // A device that accepts gets the guard's time, so a loaded machine cannot turn a
  // completed write into a timed-out one; the outcome never depends on the limit.
  const std::chrono::milliseconds limit =
      c.device_accepts ? std::chrono::milliseconds{kGuardMilliseconds} : kIoWaitLimit;
  EXPECT_EQ(port_.Write(Report(0x60), limit), c.expected);

  // A marker written afterwards shows whether the first frame reached the device:
  // a cancelled frame must never arrive late, a reported one exactly once.
  UseSystemCalls();
  device.SetAccepting(true);
  ASSERT_EQ(port_.Write(Report(0x70), std::chrono::milliseconds{kGuardMilliseconds}),
            std::int32_t{kReportSize});
  const bool delivered = c.expected > 0;
  const auto frames = device.WaitForFrames(delivered ? 2 : 1);
  std::vector<std::vector<std::uint8_t>> expected;
  if (delivered) expected.push_back(Bytes(Report(0x60)));
  expected.push_back(Bytes(Report(0x70)));
  EXPECT_EQ(frames, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, WinHidPortWriteTest,
    ::testing::Values(WriteCase{"completed", true, false, SystemWait, kReportSize},
                      WriteCase{"timedOut", false, false, SystemWait, kWriteTimedOut},
                      WriteCase{"completedAsTheWaitTimedOut", true, false, TimeOutAfterCompletion,
                                kReportSize},
                      WriteCase{"abandoned", false, false, AbandonAtOnce, kWriteAbandoned},
                      WriteCase{"noEvent", true, true, SystemWait, kWriteFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinHidPortTest, AClosedPortNeitherReadsNorWrites) {
  PipeDevice device;
  EXPECT_FALSE(port_.IsOpen());
  port_.Open("\\\\.\\pipe\\zek-nobody-serves-this");
  EXPECT_FALSE(port_.IsOpen());

  Connect(device);
  port_.Close();
  port_.Close();
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_FALSE(device.HostConnected());
  THIDreport report{};
  EXPECT_FALSE(port_.Read(report, kReportSize, kIoWaitLimit));
  EXPECT_EQ(port_.Write(Report(0x80), kIoWaitLimit), kWriteClosed);
}

TEST_F(WinHidPortTest, CloseDuringAReadKeepsTheHandleUntilTheReadHasFinished) {
  PipeDevice device;
  Connect(device);
  bool connected_while_reading = false;
  DWORD wait_result = 0;
  // Close runs while the read is pending, as it does from the UI thread.
  g_wait = [&](HANDLE event, DWORD) {
    port_.Close();
    connected_while_reading = device.HostConnected();
    wait_result = ::WaitForSingleObject(event, kGuardMilliseconds);
    return wait_result;
  };

  THIDreport report{};
  EXPECT_FALSE(port_.Read(report, kReportSize, kIoWaitLimit));
  EXPECT_TRUE(connected_while_reading);
  EXPECT_EQ(wait_result, DWORD{WAIT_OBJECT_0});  // the close cancelled the read
  EXPECT_FALSE(device.HostConnected());          // and the handle went with the read
  EXPECT_FALSE(port_.IsOpen());
}

TEST_F(WinHidPortTest, CloseFromAnotherThreadEndsAPendingReadEarly) {
  PipeDevice device;
  Connect(device);
  std::atomic<bool> waiting{false};
  std::atomic<DWORD> wait_result{WAIT_FAILED};
  g_wait = [&](HANDLE event, DWORD) {
    waiting = true;
    wait_result = ::WaitForSingleObject(event, kGuardMilliseconds);
    return wait_result.load();
  };

  bool read = true;
  std::thread reader([&] {
    THIDreport report{};
    read = port_.Read(report, kReportSize, kIoWaitLimit);
  });
  ASSERT_TRUE(fakes::SpinUntil([&] { return waiting.load(); }));
  port_.Close();
  reader.join();

  EXPECT_FALSE(read);
  EXPECT_EQ(wait_result.load(), DWORD{WAIT_OBJECT_0});
  EXPECT_FALSE(device.HostConnected());
}

TEST_F(WinHidPortTest, IoThatFailsAtOnceWritesNothingAndReadsAtTheLimitsPace) {
  auto device = std::make_unique<PipeDevice>();
  Connect(*device);
  device.reset();  // the device end goes away: every I/O now fails at once
  std::vector<DWORD> waits;
  g_wait = [&](HANDLE event, DWORD milliseconds) {
    waits.push_back(milliseconds);
    return ::WaitForSingleObject(event, milliseconds);
  };

  EXPECT_EQ(port_.Write(Report(0x90), kIoWaitLimit), kWriteFailed);
  EXPECT_TRUE(waits.empty());

  // A reader retries after every false; waiting the limit out keeps it from spinning.
  THIDreport report{};
  EXPECT_FALSE(port_.Read(report, kReportSize, kIoWaitLimit));
  EXPECT_EQ(waits, std::vector<DWORD>{20});
}

TEST_F(WinHidPortTest, AReadThatFailsWhilePendingIsFalseAtTheLimitsPace) {
  auto device = std::make_unique<PipeDevice>();
  Connect(*device);
  std::vector<DWORD> waits;
  g_wait = [&](HANDLE event, DWORD milliseconds) {
    // The device end goes away while the read is pending: it ends with an error.
    if (waits.empty()) device.reset();
    waits.push_back(milliseconds);
    return ::WaitForSingleObject(event, milliseconds);
  };

  THIDreport report{};
  EXPECT_FALSE(port_.Read(report, kReportSize, kIoWaitLimit));
  EXPECT_EQ(waits, (std::vector<DWORD>{20, 20}));
}

// Only the errors of a pulled-out device count as gone: a broken pipe, a cancel or
// a time-out may pass, and must never make a reader ask for a reconciliation.
TEST(WinHidPortDeviceGone, OnlyTheErrorsOfAPulledOutDeviceCount) {
  struct Case {
    DWORD error;
    bool gone;
  };
  const Case cases[] = {
      {ERROR_DEVICE_NOT_CONNECTED, true},
      {ERROR_BAD_COMMAND, true},
      {ERROR_OPERATION_ABORTED, false},
      {ERROR_BROKEN_PIPE, false},
      {ERROR_SEM_TIMEOUT, false},
      {ERROR_GEN_FAILURE, false},
      {ERROR_SUCCESS, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDeviceGoneError(c.error), c.gone) << c.error;
}

TEST_F(WinHidPortTest, AReadOnABrokenPipeIsAFailureButNotADeviceGone) {
  auto device = std::make_unique<PipeDevice>();
  Connect(*device);
  device.reset();
  THIDreport report{};
  EXPECT_FALSE(port_.Read(report, kReportSize, kIoWaitLimit));
  EXPECT_FALSE(port_.DeviceGone());
}

// What the driver was handed by the last GetInputReport.
std::vector<std::uint8_t> g_input_report_request;
DWORD g_input_report_file_type = FILE_TYPE_UNKNOWN;

winapi::BOOLEAN RecordingGetInputReport(winapi::HANDLE device, void* buffer, winapi::ULONG length) {
  g_input_report_file_type = ::GetFileType(device);
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  g_input_report_request.assign(bytes, bytes + length);
  bytes[1] = 0xEE;  // the driver fills in the report it read
  return TRUE;
}

TEST(WinHidPortFactory, PortsHandTheDriverACopyOfTheReport) {
  HidApi api;
  api.HidD_GetInputReport = RecordingGetInputReport;
  const HidPortFactory make_port = WinHidPortFactory(api);
  const std::shared_ptr<HidPort> port = make_port();
  g_input_report_request.clear();
  const THIDreport request = Report(0xA0);

  EXPECT_FALSE(port->GetInputReport(request));
  EXPECT_TRUE(g_input_report_request.empty());

  PipeDevice device;
  port->Open(device.path());
  EXPECT_TRUE(port->GetInputReport(request));
  EXPECT_EQ(g_input_report_request, Bytes(request));
  EXPECT_EQ(g_input_report_file_type, DWORD{FILE_TYPE_PIPE});  // the port's open handle
}

}  // namespace
}  // namespace zek::win
