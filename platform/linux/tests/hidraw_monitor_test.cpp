#include "platform/linux/hidraw_monitor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "platform/linux/node_access.h"
#include "platform/linux/tests/fake_udev.h"

namespace zek::lnx {
namespace {

constexpr auto kPatience = std::chrono::seconds(30);  // a hang guard, not a measurement
constexpr std::chrono::milliseconds kShortSettle{10};

struct Changes {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;

  void Add() {
    {
      std::lock_guard lock(mutex);
      ++count;
    }
    changed.notify_all();
  }
  bool WaitFor(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kPatience, [&] { return count >= n; });
  }
  int Count() {
    std::lock_guard lock(mutex);
    return count;
  }
};

TEST(HidrawMonitorTest, EachBurstOfEventsIsOneChange) {
  test::ResetFakeUdev();
  Changes changes;
  {
    HidrawMonitor monitor(
        test::FakeUdevCalls(), [&changes] { changes.Add(); }, kShortSettle);
    ASSERT_TRUE(monitor.Watching());
    test::SendUdevEvents(5);  // a plug: several interfaces and nodes
    ASSERT_TRUE(changes.WaitFor(1));
    test::SendUdevEvents(3);
    ASSERT_TRUE(changes.WaitFor(2));
    EXPECT_EQ(changes.Count(), 2);
  }
  EXPECT_EQ(changes.Count(), 2) << "nothing after the monitor is gone";
  EXPECT_EQ(test::LiveUdevDevices(), 0);
  EXPECT_EQ(test::LiveUdevMonitors(), 0);
}

TEST(HidrawMonitorTest, WithoutUdevNothingIsWatched) {
  test::ResetFakeUdev(/*available=*/false);
  HidrawMonitor monitor(
      test::FakeUdevCalls(), [] {}, kShortSettle);
  EXPECT_FALSE(monitor.Watching());
}

TEST(HidrawMonitorTest, StopsPromptlyWhileIdle) {
  test::ResetFakeUdev();
  Changes changes;
  {
    HidrawMonitor monitor(test::FakeUdevCalls(), [&changes] { changes.Add(); });
  }
  EXPECT_EQ(changes.Count(), 0);
  EXPECT_EQ(test::LiveUdevMonitors(), 0);
}

// --- The permission check of a node

struct AccessCase {
  int error;
  std::optional<std::string> problem;
};

int probe_error = 0;
int ProbeAnswer(const char*) {
  return probe_error;
}

TEST(NodeAccessTest, NamesTheRuleFileWhenPermissionIsMissing) {
  const AccessCase cases[] = {
      {0, std::nullopt},
      {EACCES,
       "cannot open /dev/hidraw3: permission denied; install packaging/linux/70-zek.rules (see the "
       "README)"},
      {EPERM,
       "cannot open /dev/hidraw3: permission denied; install packaging/linux/70-zek.rules (see the "
       "README)"},
      {ENOENT, "cannot open /dev/hidraw3: No such file or directory"},
  };
  for (const AccessCase& c : cases) {
    probe_error = c.error;
    EXPECT_EQ(NodeAccessProblem("/dev/hidraw3", ProbeAnswer), c.problem) << c.error;
  }
}

TEST(NodeAccessTest, TheSystemProbeOpensReadWrite) {
  EXPECT_EQ(SystemNodeOpenProbe("/dev/null"), 0);
  EXPECT_EQ(SystemNodeOpenProbe("/nonexistent/hidraw0"), ENOENT);
}

}  // namespace
}  // namespace zek::lnx
