// zek-tool against devices that misbehave in ways the simulator's own fault modes
// do not show: one that stops taking frames in the middle of a command, and one
// that another program polls at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/device_engine.h"
#include "emulhid/emul_hid.h"
#include "protocol/commands.h"
#include "protocol/frame.h"
#include "tools/device_session.h"
#include "tools/tests/device_test_fixture.h"

namespace zek {
namespace {

using tooltest::DeviceCommandsTest;
using tooltest::ToolRun;

// --- A device that stops taking frames of one code after `taken` of them

struct StallCase {
  const char* name;
  std::vector<std::string> args;
  std::uint8_t code;  // the frames that stall
  int taken;          // frames of code the device takes before it stalls
  int attempts;       // writes of code the command may make in all
  int releasedKind;   // the report kind of the all-released frame last; -1: none
};

class StalledDeviceTest : public DeviceCommandsTest,
                          public testing::WithParamInterface<StallCase> {};

// The command must stop at the dropped frame, whatever its time limit: a generous one
// keeps the simulated device's admission clear of a loaded machine's delays.
constexpr const char* kTimeLimit = "5000";

// Stands in the arguments for the long script's path. The file is written by the one
// test that uses it, when it runs: written while the parameters are made, every
// process of this executable (CTest runs each test in its own, in parallel) would
// rewrite it, emptying it under a write that is reading it.
constexpr const char* kLongScriptArg = "<long script>";

std::string LongScript() {
  const auto path = std::filesystem::temp_directory_path() / "zek_tool_stall_script.txt";
  std::ofstream file(path, std::ios::binary);
  for (int i = 0; i < 100; ++i) file << "delay 10\r\n";
  return path.string();
}

std::vector<std::string> WithLongScript(std::vector<std::string> args) {
  for (auto& arg : args) {
    if (arg == kLongScriptArg) arg = LongScript();
  }
  return args;
}

TEST_P(StalledDeviceTest, StopsAtTheFirstDroppedFrameAndReleasesOnce) {
  const StallCase& c = GetParam();
  auto device = Plug(1);
  std::mutex mutex;
  std::vector<THIDreport> attempted;
  int seen = 0;
  const ToolRun run =
      RunOn(tooltest::HookedBackend([&](const THIDreport& frame) -> std::optional<std::int32_t> {
              if (frame[kFrameCodeOffset] != c.code) return std::nullopt;
              std::lock_guard lock(mutex);
              attempted.push_back(frame);
              if (++seen <= c.taken) return std::nullopt;
              return kWriteTimedOut;  // as a write that waited out its limit
            }),
            WithLongScript(c.args));
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zek-tool: device ZEKSIM0001: a frame could not be written\n");
  std::lock_guard lock(mutex);
  // The taken frames, one dropped frame, then (input only) one all-released
  // report: each at most kSendAttempts writes.
  EXPECT_EQ(static_cast<int>(attempted.size()), c.attempts);
  if (c.releasedKind >= 0) {
    ASSERT_GE(attempted.size(), static_cast<std::size_t>(kSendAttempts));
    EmulHid nothing_held;
    const ReportBytes report = nothing_held.BuildReport(c.releasedKind);
    const auto released = BuildHidDataFrame(kAllSlots, report.span());
    ASSERT_TRUE(released.has_value());
    for (int i = 1; i <= kSendAttempts; ++i) {
      EXPECT_EQ(attempted[attempted.size() - static_cast<std::size_t>(i)], *released);
    }
  }
}

// 3 attempts for the dropped frame, 3 for the all-released report.
constexpr int kDropAndRelease = 2 * kSendAttempts;

INSTANTIATE_TEST_SUITE_P(Commands, StalledDeviceTest,
                         testing::Values(
                             // 258 reports without the stop, each waiting out its three attempts.
                             StallCase{"MoveAcrossTheScreen",
                                       {"--timeout", kTimeLimit, "move", "32767", "0"},
                                       kHidDataAllSlots,
                                       0,
                                       kDropAndRelease,
                                       kReportMouse},
                             StallCase{"WheelAfterTwoSteps",
                                       {"--timeout", kTimeLimit, "wheel", "-32767"},
                                       kHidDataAllSlots,
                                       2,
                                       2 + kDropAndRelease,
                                       kReportMouse},
                             StallCase{"TypeAfterTheFirstCharacter",
                                       {"--timeout", kTimeLimit, "type", "hello"},
                                       kHidDataAllSlots,
                                       2,
                                       2 + kDropAndRelease,
                                       kReportKeyboard},
                             StallCase{"KeyAfterOnePress",
                                       {"--timeout", kTimeLimit, "key", "4", "5", "6"},
                                       kHidDataAllSlots,
                                       1,
                                       1 + kDropAndRelease,
                                       kReportKeyboard},
                             StallCase{"Media",
                                       {"--timeout", kTimeLimit, "media", "0xE9"},
                                       kHidDataAllSlots,
                                       0,
                                       kDropAndRelease,
                                       kReportConsumer},
                             StallCase{"ScriptWriteAfterTwoFrames",
                                       {"--timeout", kTimeLimit, "script", "write", kLongScriptArg},
                                       kCmdWriteScript,
                                       2,
                                       2 + kSendAttempts,
                                       -1}),
                         [](const testing::TestParamInfo<StallCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(StallMarginTest, HelpStatesTheMargin) {
  std::ostringstream out, err;
  const std::vector<std::string> args = {"--help"};
  ASSERT_EQ(RunZekTool(args, out, err), 0);
  EXPECT_NE(out.str().find("kStallMargin, " + std::to_string(kStallMargin.count()) + " ms"),
            std::string::npos);
}

// --- A second program polls the same device; its answers come first

struct StateCase {
  const char* name;
  std::vector<std::string> args;
  std::uint8_t trigger;      // the tool's frame the other program's poll goes just before
  bool running, autoScript;  // the device's state before the command
  std::string out;
};

class SecondPollerTest : public DeviceCommandsTest,
                         public testing::WithParamInterface<StateCase> {};

TEST_P(SecondPollerTest, WaitsForAnAnswerThatShowsTheRequestedState) {
  const StateCase& c = GetParam();
  auto device = Plug(1);
  device->SetScriptState(c.running, 0);
  sim::SimSettings settings = device->Settings();
  settings.autoScript = c.autoScript;
  device->SetSettings(settings);
  // The other program's own handle: the device's answers reach every handle.
  const std::shared_ptr<sim::SimConnection> other = device->Connect();
  ASSERT_TRUE(other);
  std::atomic<int> polls{0};
  const ToolRun result =
      RunOn(tooltest::HookedBackend([&](const THIDreport& frame) -> std::optional<std::int32_t> {
              if (frame[kFrameCodeOffset] == c.trigger) {
                // Asked before the tool's frame arrives, so answered with the old state,
                // and that answer is queued on the tool's handle first.
                const TFrame poll =
                    c.trigger == kCmdRunScript ? BuildQueryStatusFrame() : BuildQueryConfigFrame();
                device->Write(*other, poll, kIoWaitLimit);
                ++polls;
              }
              return std::nullopt;
            }),
            c.args);
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(result.out, c.out);
  EXPECT_GE(polls.load(), 1);
  other->Close();
}

INSTANTIATE_TEST_SUITE_P(
    States, SecondPollerTest,
    testing::Values(
        StateCase{"Run", {"script", "run"}, kCmdRunScript, false, false, "ok script run\n"},
        StateCase{"Stop", {"script", "stop"}, kCmdRunScript, true, false, "ok script stop\n"},
        StateCase{"AutorunOn",
                  {"script", "autorun", "on"},
                  kCmdAutoScript,
                  false,
                  false,
                  "ok script autorun on\n"},
        StateCase{"AutorunOff",
                  {"script", "autorun", "off"},
                  kCmdAutoScript,
                  false,
                  true,
                  "ok script autorun off\n"}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceCommandsTest, ADeviceThatNeverShowsTheStateIsReportedAfterAskingAgain) {
  auto device = Plug(1);
  std::atomic<int> status_queries{0};
  const ToolRun run =
      RunOn(tooltest::HookedBackend([&](const THIDreport& frame) -> std::optional<std::int32_t> {
              // The run frame is taken on the wire but the device ignores it.
              if (frame[kFrameCodeOffset] == kCmdRunScript)
                return static_cast<std::int32_t>(kReportSize);
              if (frame[kFrameCodeOffset] == kCmdQueryStatus) ++status_queries;
              return std::nullopt;
            }),
            {"--timeout", "2000", "script", "run"});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err, "zek-tool: device ZEKSIM0001: did not start its script\n");
  EXPECT_FALSE(device->ScriptRunning());
  // Admission's query, the command's, and at least one more.
  EXPECT_GE(status_queries.load(), 3);
}

}  // namespace
}  // namespace zek
