// Discovery and HidPort over hidapi, against simulated devices behind a fake of
// hidapi's functions, and against a fake whose read blocks on cue.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/linux/hidraw_discovery.h"
#include "platform/linux/hidraw_port.h"
#include "platform/linux/linux_tool_backend.h"
#include "platform/linux/tests/sim_hidapi.h"
#include "protocol/commands.h"
#include "protocol/messages.h"
#include "sim/sim_hid_api.h"

namespace zek::lnx {
namespace {

// Both SetUp and TearDown reset the simulated bus and the fake hidapi, so no plugged device, open
// handle or foreign record carries over from one test to the next.
class HidrawBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::TheSimBus().Reset();
    test::ResetSimHidapi();
  }
  void TearDown() override {
    sim::TheSimBus().Reset();
    test::ResetSimHidapi();
  }
  // Plug fails the test if the bus refuses the device. It returns the device so the test can read
  // its hidraw path and the frames it received.
  std::shared_ptr<sim::SimDevice> Plug(int number) {
    auto device = sim::SimDevice::Create(number);
    EXPECT_TRUE(sim::TheSimBus().Plug(device));
    return device;
  }
};

// --- hidapi's one error text for the process, replaced by every enumeration and
// open the way the hidraw backend does it (free the old, keep a fresh copy): two
// at once free one text twice, which ASan reports and the overlap count shows.
struct ProcessErrorText {
  // The number of threads currently inside ReplaceProcessErrorText. A nonzero value on entry means
  // two calls overlap.
  std::atomic<int> inCall{0};
  std::atomic<int> overlaps{0};
  char* text = nullptr;
};
// One global instance shared by both threads of the test below, which frees the last text itself.
ProcessErrorText processError;

void ReplaceProcessErrorText() {
  // fetch_add returns the earlier count, so any value other than zero means another call has
  // entered and not yet left.
  if (processError.inCall.fetch_add(1) != 0) ++processError.overlaps;
  std::free(processError.text);
  std::this_thread::yield();  // widens the window two calls at once would share
  processError.text = ::strdup("no such device");
  --processError.inCall;
}
// Used as the enumerate call: it replaces the process error text and reports no devices, so every
// enumeration comes back empty.
hid_device_info* EnumerateSettingError(unsigned short, unsigned short) {
  ReplaceProcessErrorText();
  return nullptr;
}
void FreeNothing(hid_device_info*) {}
// Used as the open call: every open fails, so each port stays closed after its attempt.
hid_device* OpenSettingError(const char*) {
  ReplaceProcessErrorText();
  return nullptr;
}
void CloseNothing(hid_device*) {}

// Two engines of one process (the targets of a run over several devices, or any
// other two users of the backend) discover and open at the same time.
TEST(HidapiProcessStateTest, EnumerationsAndOpensFromTwoThreadsNeverOverlap) {
  // With 2000 rounds per thread and two text replacements per round, the two threads make 8000
  // replacements in all. Zero overlaps means the backend never runs an enumeration and an open, or
  // two of either, at the same time.
  constexpr int kRounds = 2000;
  HidapiCalls calls;
  calls.enumerate = EnumerateSettingError;
  calls.free_enumeration = FreeNothing;
  calls.open_path = OpenSettingError;
  calls.close = CloseNothing;
  const ToolDeviceBackend backend = LinuxToolBackend(calls);
  const auto user = [&backend] {
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_TRUE(backend.enumerate().empty());
      const std::shared_ptr<HidPort> port = backend.makePort();
      port->Open("/dev/hidraw7");
      EXPECT_FALSE(port->IsOpen());
    }
  };
  std::thread first(user);
  std::thread second(user);
  first.join();
  second.join();
  EXPECT_EQ(processError.overlaps, 0);
  // The last text is freed here because nothing else owns it.
  std::free(processError.text);
  processError.text = nullptr;
}

// Enumeration lists simulated devices before foreign records, so both panels come out in plug
// order. Each foreign record differs in product, usage page or usage, and each one is dropped.
TEST_F(HidrawBackendTest, DiscoveryListsOnlyTheVendorCollectionOfPanelDevices) {
  auto first = Plug(1);
  test::AddForeignDevice({0x046D, 0xC077, 0x0001, 0x0002, L"mouse"});  // another product
  test::AddForeignDevice(
      {0x1A86, 0x2107, 0x0001, 0x0006, L"ZEKSIM0001"});  // its keyboard collection
  test::AddForeignDevice({0x1A86, 0x2107, 0xFF00, 0x0002, L"other-usage"});  // another usage
  auto second = Plug(2);

  const THIDDeviceList list = HidrawEnumerator(test::SimHidapiCalls())();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].SymLink, test::HidrawPathOf(*first));
  EXPECT_EQ(list[1].SymLink, test::HidrawPathOf(*second));
  const THIDdeviceInfo& d = list[0];
  EXPECT_EQ(d.SerialNumberString, "ZEKSIM0001");
  EXPECT_EQ(d.ProductString, "ZEK device simulator");
  EXPECT_EQ(d.ManufacturerString, "ZEK");
  EXPECT_EQ(d.VID, 0x1A86);
  EXPECT_EQ(d.PID, 0x2107);
  EXPECT_EQ(d.UsagePage, 0xFF00);
  EXPECT_EQ(d.Usage, 1);
  EXPECT_EQ(d.BufferSize, kReportSize);
  // An invalid handle, together with the zero open-handle count below, shows that discovery only
  // lists and never opens.
  EXPECT_EQ(d.Handle, kInvalidHandleValue);
  EXPECT_EQ(test::OpenHidapiHandles(), 0) << "discovery opens nothing";
}

TEST_F(HidrawBackendTest, DiscoveryReplacesWhatIsNoCodePointInTheStrings) {
  // 0xD800 is a lone surrogate and 0x110000 lies above the highest Unicode code point, while 'A'
  // and U+4E2D are valid.
  test::AddForeignDevice({0x1A86, 0x2107, 0xFF00, 0x0001,
                          std::wstring{L'A', static_cast<wchar_t>(0xD800), L'\x4E2D',
                                       static_cast<wchar_t>(0x110000)}});
  const THIDDeviceList list = HidrawEnumerator(test::SimHidapiCalls())();
  ASSERT_EQ(list.size(), 1u);
  // Each of the two invalid values becomes the same three-byte sequence, and the valid ones are
  // encoded as UTF-8 in place.
  EXPECT_EQ(list[0].SerialNumberString, "A\xEF\xBF\xBD\xE4\xB8\xAD\xEF\xBF\xBD");
}

TEST_F(HidrawBackendTest, NoHidapiNoDevices) {
  Plug(1);
  // A default HidapiCalls yields an empty list even though a device is plugged.
  EXPECT_TRUE(HidrawEnumerator(HidapiCalls{})().empty());
}

TEST_F(HidrawBackendTest, PortWritesTheWholeReportAndReadsDataAfterTheReportId) {
  auto device = Plug(1);
  HidrawPort port(test::SimHidapiCalls());
  port.Open(test::HidrawPathOf(*device));
  ASSERT_TRUE(port.IsOpen());

  const TFrame frame = BuildQueryAuthFrame();
  ASSERT_EQ(frame[0], 0) << "report ID 0 first";
  // The whole report is written, report ID byte included, so the count returned equals
  // kReportSize.
  EXPECT_EQ(port.Write(frame, kIoWaitLimit), static_cast<std::int32_t>(kReportSize));
  ASSERT_EQ(device->ReceivedFrames().size(), 1u);
  EXPECT_EQ(device->ReceivedFrames()[0], frame);

  THIDreport report{};
  // The sim hidapi read strips the report ID. The port therefore puts ID 0 back at byte 0 and the
  // device data from byte 1.
  ASSERT_TRUE(port.Read(report, kReportSize, std::chrono::milliseconds(5000)));
  EXPECT_EQ(report[0], 0);
  THIDbuffer data{};
  std::copy(report.begin() + 1, report.end(), data.begin());
  EXPECT_EQ(data, device->AuthMessage());
  EXPECT_EQ(CheckDeviceMessage(data), MessageCheck::Valid);

  port.Close();
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(test::OpenHidapiHandles(), 0);
  // A closed port reports kWriteClosed, which is distinct from the kWriteFailed seen after an
  // unplug.
  EXPECT_EQ(port.Write(frame, kIoWaitLimit), kWriteClosed);
  EXPECT_FALSE(port.Read(report, kReportSize, kIoWaitLimit));
}

TEST_F(HidrawBackendTest, AnUnknownPathLeavesThePortClosed) {
  HidrawPort port(test::SimHidapiCalls());
  // The sim open finds no device with this path and returns null with errno set to ENOENT.
  port.Open("/dev/hidraw-none");
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(HidrawBackendTest, AfterAnUnplugWritesFailAndReadsEnd) {
  auto device = Plug(1);
  HidrawPort port(test::SimHidapiCalls());
  port.Open(test::HidrawPathOf(*device));
  // Unplugging detaches the connection, so the sim write returns -1 and the sim read returns -1 at
  // once.
  sim::TheSimBus().Unplug(device);
  EXPECT_EQ(port.Write(BuildQueryAuthFrame(), kIoWaitLimit), kWriteFailed);
  THIDreport report{};
  EXPECT_FALSE(port.Read(report, kReportSize, kIoWaitLimit));
}

// --- Close while the reader is inside a read: the handle outlives the read.

struct BlockingRead {
  // The mutex and condition variable are shared by the blocked read, the close counter and the
  // test thread.
  std::mutex mutex;
  std::condition_variable changed;
  bool inRead = false;
  bool release = false;
  int closes = 0;
};
// A global pointer, because hidapi calls are plain function pointers that carry no context.
BlockingRead* blocking = nullptr;

hid_device* OpenAny(const char*) {
  // Returns the state's own non-null address as the opaque handle, so Open succeeds for any path.
  return reinterpret_cast<hid_device*>(blocking);
}
void CountClose(hid_device*) {
  std::lock_guard lock(blocking->mutex);
  ++blocking->closes;
}
// Signals that the read has begun, then blocks until release is set or 30 s pass, and returns 0
// bytes.
int ReadWhenReleased(hid_device*, unsigned char*, std::size_t, int) {
  std::unique_lock lock(blocking->mutex);
  blocking->inRead = true;
  blocking->changed.notify_all();
  blocking->changed.wait_for(lock, std::chrono::seconds(30), [] { return blocking->release; });
  return 0;
}

TEST(HidrawPortCloseTest, CloseDuringAReadClosesTheHandleOnlyWhenTheReadEnds) {
  BlockingRead state;
  blocking = &state;
  HidapiCalls calls;
  calls.open_path = OpenAny;
  calls.close = CountClose;
  calls.read_timeout = ReadWhenReleased;
  HidrawPort port(calls);
  port.Open("/dev/hidraw0");
  std::thread reader([&port] {
    THIDreport report{};
    port.Read(report, kReportSize, kIoWaitLimit);
  });
  {
    // Close is issued only after the reader is inside the read, so it always races a live read.
    std::unique_lock lock(state.mutex);
    ASSERT_TRUE(
        state.changed.wait_for(lock, std::chrono::seconds(30), [&] { return state.inRead; }));
  }
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  {
    std::lock_guard lock(state.mutex);
    // No close may have happened yet: the port has to defer hidapi's close until the read returns.
    EXPECT_EQ(state.closes, 0) << "closed under the reader";
    state.release = true;
  }
  state.changed.notify_all();
  reader.join();
  // Exactly one close happens once the read ends, neither skipped nor repeated.
  EXPECT_EQ(state.closes, 1);
  blocking = nullptr;
}

}  // namespace
}  // namespace zek::lnx
