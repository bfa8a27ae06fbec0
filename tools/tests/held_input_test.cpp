// Ctrl+C, the console window closed, signing out, shutting down: the process ends
// once the console's handler returns, so whatever a command holds on the hosts
// must be let go before then.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "protocol/commands.h"
#include "protocol/frame.h"
#include "tools/held_input.h"
#include "tools/tests/device_test_fixture.h"

#ifdef _WIN32
#include "tools/console_control.h"
#endif

namespace zek {
namespace {

using tooltest::DeviceCommandsTest;
using tooltest::ToolRun;

constexpr auto kPatience = std::chrono::seconds(30);  // a hang guard, not a measurement

struct EndCase {
  const char* name;
  // What the system does when the process is to end; true when it lets the
  // process end with every release done in time.
  std::function<bool()> end;
};

class ProcessEndTest : public DeviceCommandsTest, public testing::WithParamInterface<EndCase> {};

TEST_P(ProcessEndTest, LetsGoOfWhatACommandHoldsBeforeTheProcessEnds) {
  auto device = Plug(1);
  const std::uint64_t releasesBefore = InputReleasesBegun();
  // Ctrl and C are down and the third report (C up) is on its way when the end comes.
  constexpr int kEndAtReport = 3;
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::thread::id> command;
  int commandReports = 0;
  bool ended = false;  // the handler returned: the process is gone
  bool endedInTime = false;
  int sentAfterEnd = 0;
  std::thread handler;
  const ToolRun run =
      RunOn(tooltest::HookedBackend([&](const THIDreport& frame) -> std::optional<std::int32_t> {
              if (frame[kFrameCodeOffset] != kHidDataAllSlots) return std::nullopt;
              std::unique_lock lock(mutex);
              if (!command) command = std::this_thread::get_id();
              if (*command != std::this_thread::get_id()) return std::nullopt;  // the release's own
              if (ended) {
                ++sentAfterEnd;  // from a process that is gone: it never arrives
                return static_cast<std::int32_t>(kReportSize);
              }
              if (++commandReports != kEndAtReport) return std::nullopt;
              handler = std::thread([&] {
                const bool in_time = GetParam().end();
                std::lock_guard end_lock(mutex);
                ended = true;
                endedInTime = in_time;
                changed.notify_all();
              });
              // The report on its way goes out once the release has begun (it waits for
              // this report) or the handler has returned.
              const auto until = std::chrono::steady_clock::now() + kPatience;
              while (!ended && InputReleasesBegun() == releasesBefore &&
                     std::chrono::steady_clock::now() < until) {
                changed.wait_for(lock, std::chrono::milliseconds(1));
              }
              return std::nullopt;
            }),
            {"--timeout", "5000", "key", "0xE0", "0x06"});
  if (handler.joinable()) handler.join();

  EXPECT_TRUE(endedInTime);
  EXPECT_EQ(sentAfterEnd, 0) << "the command went on sending after the release";
  EXPECT_EQ(run.exit, 1) << "a released command ends without its confirmation";
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  for (int slot = 0; slot < sim::kSimSlotCount; ++slot) {
    const sim::VirtualHostState host = device->Host(slot);
    EXPECT_EQ(host.pressed, std::vector<std::uint8_t>{0x06}) << "slot " << slot;
    EXPECT_TRUE(host.keys.empty()) << "slot " << slot << " holds a key";
    EXPECT_EQ(host.modifiers, 0) << "slot " << slot << " holds Ctrl";
  }
}

TEST(ProcessEndHelpTest, TheHelpNamesTheReleaseBound) {
  std::ostringstream out, err;
  const std::vector<std::string> args = {"--help"};
  ASSERT_EQ(RunZekTool(args, out, err), 0);
  EXPECT_NE(out.str().find("kReleaseLimit (" + std::to_string(kReleaseLimit.count()) + " ms)"),
            std::string::npos);
}

std::vector<EndCase> EndCases() {
  std::vector<EndCase> cases = {{"Release", [] { return ReleaseHeldInput(); }}};
#ifdef _WIN32
  // The handler lets the system end the process (FALSE) after the release.
  for (const auto& [name, event] :
       std::vector<std::pair<const char*, DWORD>>{{"CtrlC", CTRL_C_EVENT},
                                                  {"CtrlBreak", CTRL_BREAK_EVENT},
                                                  {"ConsoleClosed", CTRL_CLOSE_EVENT},
                                                  {"SigningOut", CTRL_LOGOFF_EVENT},
                                                  {"ShuttingDown", CTRL_SHUTDOWN_EVENT}}) {
    cases.push_back({name, [event] { return ReleaseInputOnConsoleEnd(event) == FALSE; }});
  }
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Ends, ProcessEndTest, testing::ValuesIn(EndCases()),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zek
