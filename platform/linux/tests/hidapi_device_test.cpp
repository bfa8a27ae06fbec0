// The hidraw port's use of hidapi from two threads: never two calls at once on one
// handle (hidapi's hidraw backend frees a handle's error text in every call), and
// writes that keep their limit when the device never takes a report.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/linux/hidapi_device.h"
#include "platform/linux/hidraw_port.h"
#include "protocol/commands.h"

namespace zek::lnx {
namespace {

constexpr auto kPatience = std::chrono::seconds(30);  // a hang guard, not a measurement

// --- A handle that sees every call on it, and fails as after an unplug on cue.
//
// Each call replaces the handle's error text the way hidapi's hidraw backend does
// (free the old text, keep a fresh copy): two calls at once free one text twice,
// which ASan reports, and the overlap counter reports in any build.
struct WatchedHandle {
  std::atomic<int> inCall{0};
  std::atomic<int> overlaps{0};
  std::atomic<bool> gone{false};
  std::atomic<int> closes{0};
  std::atomic<long> calls{0};
  char* lastError = nullptr;
};
WatchedHandle* watched = nullptr;

class CallOnHandle {
 public:
  CallOnHandle() {
    if (watched->inCall.fetch_add(1) != 0) ++watched->overlaps;
    ++watched->calls;
    std::free(watched->lastError);
    std::this_thread::yield();  // widens the window two calls at once would share
    watched->lastError = ::strdup(watched->gone ? "device disconnected" : "success");
  }
  ~CallOnHandle() { --watched->inCall; }
  CallOnHandle(const CallOnHandle&) = delete;
  CallOnHandle& operator=(const CallOnHandle&) = delete;
};

hid_device* OpenWatched(const char*) {
  return reinterpret_cast<hid_device*>(watched);
}
void CloseWatched(hid_device*) {
  ++watched->closes;
  std::free(watched->lastError);
  watched->lastError = nullptr;
}
int WriteWatched(hid_device*, const unsigned char*, std::size_t length) {
  const CallOnHandle call;
  return watched->gone ? -1 : static_cast<int>(length);
}
int ReadWatched(hid_device*, unsigned char*, std::size_t, int) {
  const CallOnHandle call;
  return watched->gone ? -1 : 0;
}
int InputReportWatched(hid_device*, unsigned char*, std::size_t length) {
  const CallOnHandle call;
  return watched->gone ? -1 : static_cast<int>(length);
}
bool WatchedNodePresent(const char*) {
  return !watched->gone;
}

HidapiCalls WatchedCalls() {
  HidapiCalls calls;
  calls.open_path = OpenWatched;
  calls.close = CloseWatched;
  calls.write = WriteWatched;
  calls.read_timeout = ReadWatched;
  calls.get_input_report = InputReportWatched;
  return calls;
}

constexpr int kUnplugRounds = 300;
constexpr int kWritesPerRound = 60;
constexpr int kUnplugAfterWrites = 20;
constexpr std::chrono::milliseconds kReadLimit{1};
constexpr std::chrono::milliseconds kWriteGuard = kPatience;

// A reader in a loop, the writer writing, the node going away in the middle, and
// both carrying on against the dead handle until the port closes: the situation
// that aborted zek-tool with a double free.
TEST(HidapiDeviceTest, ReaderAndWriterNeverCallIntoOneHandleAtOnceAcrossAnUnplug) {
  for (int round = 0; round < kUnplugRounds; ++round) {
    WatchedHandle handle;
    watched = &handle;
    {
      HidrawPort port(WatchedCalls(), WatchedNodePresent);
      port.Open("/dev/hidraw7");
      ASSERT_TRUE(port.IsOpen());
      std::atomic<bool> writing{true};
      std::thread reader([&] {
        while (writing) {
          THIDreport report{};
          port.Read(report, kReportSize, kReadLimit);
        }
      });
      const TFrame frame = BuildQueryAuthFrame();
      int failed = 0;
      for (int i = 0; i < kWritesPerRound; ++i) {
        if (i == kUnplugAfterWrites) handle.gone = true;
        // A limit no loaded machine reaches: every write gets its turn and its answer.
        if (port.Write(frame, kWriteGuard) == kWriteFailed) ++failed;
        if (i % 8 == 0) port.GetInputReport(frame);
      }
      writing = false;
      reader.join();
      EXPECT_EQ(failed, kWritesPerRound - kUnplugAfterWrites) << "round " << round;
      THIDreport report{};
      EXPECT_FALSE(port.Read(report, kReportSize, kReadLimit));
      EXPECT_TRUE(port.DeviceGone()) << "round " << round;
    }
    ASSERT_EQ(handle.overlaps, 0) << "two calls at once on one handle in round " << round;
    ASSERT_EQ(handle.closes, 1) << "round " << round;
  }
  watched = nullptr;
}

// --- A device that never takes a report: the write stays in the kernel until the
// test lets it go.

struct StalledDevice {
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  int writesStarted = 0;
  int writesEnded = 0;
  int reads = 0;
  int closes = 0;
  bool readBlocks = false;  // a read that holds the device until released
  bool inRead = false;
};
StalledDevice* stalled = nullptr;

hid_device* OpenStalled(const char*) {
  return reinterpret_cast<hid_device*>(stalled);
}
void CloseStalled(hid_device*) {
  std::lock_guard lock(stalled->mutex);
  ++stalled->closes;
  stalled->changed.notify_all();  // under the lock: the waiter may free the device next
}
int WriteStalled(hid_device*, const unsigned char*, std::size_t length) {
  std::unique_lock lock(stalled->mutex);
  ++stalled->writesStarted;
  stalled->changed.notify_all();
  stalled->changed.wait_for(lock, kPatience, [] { return stalled->release; });
  ++stalled->writesEnded;
  return static_cast<int>(length);
}
int ReadStalled(hid_device*, unsigned char*, std::size_t, int) {
  std::unique_lock lock(stalled->mutex);
  ++stalled->reads;
  if (stalled->readBlocks) {
    stalled->inRead = true;
    stalled->changed.notify_all();
    stalled->changed.wait_for(lock, kPatience, [] { return stalled->release; });
  }
  return 0;
}

HidapiCalls StalledCalls() {
  HidapiCalls calls;
  calls.open_path = OpenStalled;
  calls.close = CloseStalled;
  calls.write = WriteStalled;
  calls.read_timeout = ReadStalled;
  return calls;
}

void Release(StalledDevice& device) {
  {
    std::lock_guard lock(device.mutex);
    device.release = true;
  }
  device.changed.notify_all();
}

TEST(HidapiDeviceTest, AWriteTheDeviceNeverTakesEndsAtItsLimitAndHoldsBackTheNext) {
  StalledDevice device;
  stalled = &device;
  {
    HidrawPort port(StalledCalls());
    port.Open("/dev/hidraw7");
    const TFrame frame = BuildQueryAuthFrame();
    EXPECT_EQ(port.Write(frame, kIoWaitLimit), kWriteTimedOut);
    {
      std::lock_guard lock(device.mutex);
      EXPECT_EQ(device.writesStarted, 1);
      EXPECT_EQ(device.writesEnded, 0) << "returned while the write was still in the kernel";
    }
    // The next write waits for the one outstanding, within its own limit, and the
    // reader does not call into the device while the write holds it.
    EXPECT_EQ(port.Write(frame, kIoWaitLimit), kWriteTimedOut);
    THIDreport report{};
    EXPECT_FALSE(port.Read(report, kReportSize, kIoWaitLimit));
    {
      std::lock_guard lock(device.mutex);
      EXPECT_EQ(device.writesStarted, 1);
      EXPECT_EQ(device.reads, 0);
    }
    Release(device);
    // The kernel let go: the slot is free again and writes complete.
    EXPECT_EQ(port.Write(frame, std::chrono::milliseconds(kPatience)),
              static_cast<std::int32_t>(kReportSize));
    port.Close();
  }
  EXPECT_EQ(device.writesStarted, 2);
  EXPECT_EQ(device.closes, 1);
  stalled = nullptr;
}

// The close returns while the kernel still holds the write; the handle is closed
// when that write returns, by the thread that made it.
TEST(HidapiDeviceTest, ClosingDoesNotWaitForAWriteTheKernelHolds) {
  StalledDevice device;
  stalled = &device;
  {
    HidrawPort port(StalledCalls());
    port.Open("/dev/hidraw7");
    EXPECT_EQ(port.Write(BuildQueryAuthFrame(), kIoWaitLimit), kWriteTimedOut);
    port.Close();
    std::lock_guard lock(device.mutex);
    EXPECT_EQ(device.writesEnded, 0) << "the close waited for the write in the kernel";
    EXPECT_EQ(device.closes, 0) << "closed under the write";
  }
  Release(device);
  {
    std::unique_lock lock(device.mutex);
    EXPECT_TRUE(device.changed.wait_for(lock, kPatience, [&] { return device.closes == 1; }));
    EXPECT_EQ(device.writesEnded, 1);
  }
  stalled = nullptr;
}

TEST(HidapiDeviceTest, AWriteThatCannotStartInTimeIsWithdrawnUnsent) {
  StalledDevice device;
  device.readBlocks = true;
  stalled = &device;
  {
    HidrawPort port(StalledCalls());
    port.Open("/dev/hidraw7");
    std::thread reader([&port] {
      THIDreport report{};
      port.Read(report, kReportSize, kIoWaitLimit);
    });
    {
      std::unique_lock lock(device.mutex);
      ASSERT_TRUE(device.changed.wait_for(lock, kPatience, [&] { return device.inRead; }));
    }
    EXPECT_EQ(port.Write(BuildQueryAuthFrame(), kIoWaitLimit), kWriteTimedOut);
    Release(device);
    reader.join();
    port.Close();
  }
  EXPECT_EQ(device.writesStarted, 0) << "a withdrawn report went out late";
  EXPECT_EQ(device.closes, 1);
  stalled = nullptr;
}

}  // namespace
}  // namespace zek::lnx
