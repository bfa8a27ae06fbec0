/*
 * Exercises HidrawMonitor over a fake udev and the node permission check. The monitor tests send
 * bursts of udev events, failed polls, an overrun or a broken socket, then count the change
 * callbacks and the fake udev objects still alive once the monitor is destroyed. NodeAccessProblem
 * is driven through plain function pointers that return a chosen errno and chosen PermissionFacts,
 * so each case maps to one exact message. The system probe and inspection are checked against
 * /dev/null and a path that does not exist.
 */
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
// Passed to the monitor as its settle time and kept short so each burst resolves quickly.
constexpr std::chrono::milliseconds kShortSettle{10};

struct Changes {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;

  // The count is raised under the lock and the waiters are notified after the lock is released,
  // from the monitor's thread.
  void Add() {
    {
      std::lock_guard lock(mutex);
      ++count;
    }
    changed.notify_all();
  }
  // Returns false if the count has not reached n within kPatience, which turns a hang into a test
  // failure.
  bool WaitFor(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kPatience, [&] { return count >= n; });
  }
  int Count() {
    std::lock_guard lock(mutex);
    return count;
  }
};

// Waiting for the first change before sending the second burst keeps the two bursts apart, so 5
// plus 3 events give exactly 2 changes.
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
  // After the scope ends the destructor has stopped the thread, so the count cannot grow.
  EXPECT_EQ(changes.Count(), 2) << "nothing after the monitor is gone";
  // Every udev device and monitor the fake handed out has been released by then.
  EXPECT_EQ(test::LiveUdevDevices(), 0);
  EXPECT_EQ(test::LiveUdevMonitors(), 0);
}

TEST(HidrawMonitorTest, WithoutUdevNothingIsWatched) {
  // With udev unavailable, construction still succeeds but Watching reports false.
  test::ResetFakeUdev(/*available=*/false);
  HidrawMonitor monitor(
      test::FakeUdevCalls(), [] {}, kShortSettle);
  EXPECT_FALSE(monitor.Watching());
}

TEST(HidrawMonitorTest, StopsPromptlyWhileIdle) {
  test::ResetFakeUdev();
  Changes changes;
  {
    // Built with the default settle time and destroyed at once. Destruction neither waits for
    // events nor reports a change.
    HidrawMonitor monitor(test::FakeUdevCalls(), [&changes] { changes.Add(); });
  }
  EXPECT_EQ(changes.Count(), 0);
  EXPECT_EQ(test::LiveUdevMonitors(), 0);
}

// Passed as the monitor's fourth argument, the pause before a replacement monitor is made.
constexpr std::chrono::milliseconds kShortRestartPause{10};

// A poll interrupted by a signal is simply made again.
TEST(HidrawMonitorTest, AnInterruptedPollIsRetried) {
  test::ResetFakeUdev();
  // Only the first poll fails with EINTR. The three events that follow still produce exactly one
  // change.
  test::FailPolls(EINTR, 1);
  Changes changes;
  {
    HidrawMonitor monitor(
        test::FakeUdevCalls(), [&changes] { changes.Add(); }, kShortSettle);
    test::SendUdevEvents(3);
    ASSERT_TRUE(changes.WaitFor(1));
  }
  EXPECT_EQ(changes.Count(), 1);
}

// Any other poll error ends the thread at once (its destructor's join returns)
// after one change, so that the caller takes stock of what it may have missed.
TEST(HidrawMonitorTest, APollErrorEndsTheMonitorAfterOneChange) {
  test::ResetFakeUdev();
  // Every poll fails with EINVAL, yet the fake sees only one poll, and the monitor is released
  // with the thread.
  test::FailPolls(EINVAL, test::kEveryPoll);
  Changes changes;
  {
    HidrawMonitor monitor(
        test::FakeUdevCalls(), [&changes] { changes.Add(); }, kShortSettle);
    ASSERT_TRUE(changes.WaitFor(1));
    EXPECT_EQ(test::UdevPolls(), 1) << "the thread polled again after the error";
  }
  EXPECT_EQ(changes.Count(), 1);
  EXPECT_EQ(test::LiveUdevMonitors(), 0);
}

// A netlink overrun (events dropped) is one change, and hot-plug goes on.
TEST(HidrawMonitorTest, AnOverrunIsOneChangeAndWatchingGoesOn) {
  test::ResetFakeUdev();
  Changes changes;
  {
    HidrawMonitor monitor(
        test::FakeUdevCalls(), [&changes] { changes.Add(); }, kShortSettle);
    // An overrun reports one change while the same single monitor stays alive, as the live count
    // of 1 checks.
    test::OverrunMonitor();
    ASSERT_TRUE(changes.WaitFor(1));
    test::SendUdevEvents(4);
    ASSERT_TRUE(changes.WaitFor(2)) << "hot-plug ended with the overrun";
    EXPECT_EQ(test::LiveUdevMonitors(), 1);
  }
  EXPECT_EQ(changes.Count(), 2);
  EXPECT_EQ(test::LiveUdevDevices(), 0);
}

// A socket that breaks is replaced by a new monitor, with one change for whatever
// happened in between; when no new monitor can be made, the thread ends after it.
struct BrokenSocketCase {
  bool newMonitorAvailable;
  int changesAfterLaterPlug;
  int liveMonitors;
};

TEST(HidrawMonitorTest, ABrokenSocketRestartsTheMonitorOrEndsIt) {
  // With a replacement monitor, a later plug gives 2 changes and 1 live monitor. Without one, the
  // thread ends after 1 change with 0 live monitors.
  const BrokenSocketCase cases[] = {{true, 2, 1}, {false, 1, 0}};
  for (const BrokenSocketCase& c : cases) {
    test::ResetFakeUdev();
    Changes changes;
    {
      HidrawMonitor monitor(
          test::FakeUdevCalls(), [&changes] { changes.Add(); }, kShortSettle, kShortRestartPause);
      // The argument says whether the fake can create the replacement monitor.
      test::BreakMonitorSocket(c.newMonitorAvailable);
      ASSERT_TRUE(changes.WaitFor(1));
      EXPECT_EQ(test::LiveUdevMonitors(), c.liveMonitors) << c.newMonitorAvailable;
      if (c.newMonitorAvailable) {
        test::SendUdevEvents(4);
        ASSERT_TRUE(changes.WaitFor(2)) << "the new monitor reports plugs";
      }
    }
    EXPECT_EQ(changes.Count(), c.changesAfterLaterPlug) << c.newMonitorAvailable;
    EXPECT_EQ(test::LiveUdevMonitors(), 0);
  }
}

// --- The permission check of a node

struct AccessCase {
  // error is what the probe returns, facts is what the inspection returns, and problem is the
  // expected message or nullopt when the node opens.
  int error;
  PermissionFacts facts;
  std::optional<std::string> problem;
};

// Globals, because the probe and inspect hooks are plain function pointers.
int probe_error = 0;
int ProbeAnswer(const char*) {
  return probe_error;
}
PermissionFacts inspected;
PermissionFacts InspectAnswer(const char*) {
  return inspected;
}

// The prefix shared by the EACCES and EPERM cases. Both errors get the same rule advice.
const std::string kDenied = "cannot open /dev/hidraw3: permission denied; ";

TEST(NodeAccessTest, NamesTheInstalledRuleAndTheLikelyReason) {
  const PermissionFacts none{};
  const PermissionFacts not_applied{"/lib/udev/rules.d/70-zek.rules", false, false};
  const PermissionFacts outside_session{"/etc/udev/rules.d/70-zek.rules", true, false};
  const PermissionFacts in_group{"/lib/udev/rules.d/70-zek.rules", true, true};
  // Error 0 gives no problem. With no rule installed, the message still names the packaged path.
  // ENOENT gives the plain error text with no rule advice, whatever the facts are.
  const AccessCase cases[] = {
      {0, none, std::nullopt},
      {EACCES, none,
       kDenied + "the udev rule is not installed (/lib/udev/rules.d/70-zek.rules): install it "
                 "(see the README), then unplug and re-plug the device"},
      {EPERM, not_applied,
       kDenied + "the udev rule /lib/udev/rules.d/70-zek.rules has not been applied to this "
                 "device: unplug and re-plug it"},
      {EACCES, outside_session,
       kDenied + "the udev rule /etc/udev/rules.d/70-zek.rules admits the active local session "
                 "(not SSH, cron or another VT) and group plugdev, which this login is not in: "
                 "add the user to plugdev and log in again"},
      {EACCES, in_group,
       kDenied + "the udev rule /lib/udev/rules.d/70-zek.rules is installed and this login is "
                 "in group plugdev: unplug and re-plug the device"},
      {ENOENT, outside_session, "cannot open /dev/hidraw3: No such file or directory"},
  };
  for (const AccessCase& c : cases) {
    probe_error = c.error;
    inspected = c.facts;
    // The streamed error and rule identify which case failed.
    EXPECT_EQ(NodeAccessProblem("/dev/hidraw3", ProbeAnswer, InspectAnswer), c.problem)
        << c.error << " " << c.facts.installedRule;
  }
}

TEST(NodeAccessTest, TheSystemProbeOpensReadWrite) {
  // The probe returns 0 when the open succeeds and the errno when it fails.
  EXPECT_EQ(SystemNodeOpenProbe("/dev/null"), 0);
  EXPECT_EQ(SystemNodeOpenProbe("/nonexistent/hidraw0"), ENOENT);
}

// /dev/null belongs to root's group, never to plugdev; the rule named, if any, is
// one of the two places udev reads it from.
TEST(NodeAccessTest, TheSystemInspectionReadsTheNodeAndTheRulePlaces) {
  const PermissionFacts facts = SystemPermissionInspect("/dev/null");
  EXPECT_FALSE(facts.nodeInRuleGroup);
  EXPECT_TRUE(facts.installedRule.empty() || facts.installedRule == kPackagedRulePath ||
              facts.installedRule == kLocalRulePath)
      << facts.installedRule;
}

}  // namespace
}  // namespace zek::lnx
