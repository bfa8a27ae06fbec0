// Several devices in one command: --serial more than once, or --all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "common/texts.h"
#include "protocol/frame.h"
#include "tools/tests/device_test_fixture.h"
#include "tools/tool_engine.h"

namespace zek {
namespace {

using tooltest::DeviceCommandsTest;
using tooltest::ToolFixture;
using tooltest::ToolRun;

// The exact "status" output of one fresh simulated device with three idle slots; the tests below
// compare against it directly for a single target, or through Prefixed when several targets share
// the output.
const std::string kStatusLines =
    "status running=0 loops=0 slots=3\n"
    "slot 0 connected=0 secured=0 rssi=0\n"
    "slot 1 connected=0 secured=0 rssi=0\n"
    "slot 2 connected=0 secured=0 rssi=0\n";

// Puts "serial: " before every line, copying each line through its own newline, so Prefixed("A",
// "x\ny\n") gives "A: x\nA: y\n". It expects every line, the last one included, to end in '\n'.
std::string Prefixed(const std::string& serial, const std::string& lines) {
  std::string prefixed;
  std::size_t start = 0;
  while (start < lines.size()) {
    const std::size_t end = lines.find('\n', start);
    prefixed += serial + ": " + lines.substr(start, end + 1 - start);
    start = end + 1;
  }
  return prefixed;
}

// Three targets with three outcomes: one answers, one fails the authentication check, one never
// answers. Only the good device's lines reach stdout. Each failure gets its own stderr line, led
// by the serial alone.
TEST_F(DeviceCommandsTest, AllRunsOnEveryDeviceWithAnErrorLineForEachThatFails) {
  auto good = Plug(1);
  auto counterfeit = Plug(2, {.auth = sim::AuthFault::Counterfeit});
  auto silent = Plug(3, {.silent = true});
  const ToolRun run = RunShort({"--all", "status"});
  EXPECT_EQ(run.exit, 1) << "the worst of 0, 1 and 1";
  EXPECT_EQ(run.out, Prefixed("ZEKSIM0001 (ZEK-SIM)", kStatusLines));
  EXPECT_EQ(run.err,
            "ZEKSIM0002: zek-tool: device ZEKSIM0002: refused: its authentication answer failed "
            "the check\n"
            "ZEKSIM0003: zek-tool: device ZEKSIM0003: did not answer the authentication request "
            "within 500 ms\n");
  // The counterfeit device saw nothing but authentication queries, so the refusal came before any
  // command frame was sent to it.
  for (std::uint8_t code : counterfeit->ReceivedCodes()) EXPECT_EQ(code, kCmdQueryAuth);
}

// One row of the exit-code table: the arguments, the exit code expected and the exact stderr text
// expected.
struct WorstCase {
  const char* name;
  std::vector<std::string> args;
  int exit;
  std::string err;
};

class WorstExitTest : public DeviceCommandsTest, public testing::WithParamInterface<WorstCase> {};

// Every row runs with a good ZEKSIM0001 and a counterfeit ZEKSIM0002 plugged in. Serials that no
// plugged device has, such as NOPE, test the missing-device case.
TEST_P(WorstExitTest, TheExitCodeIsTheWorstOfTheTargets) {
  auto good = Plug(1);
  Plug(2, {.auth = sim::AuthFault::Counterfeit});
  const ToolRun run = RunShort(GetParam().args);
  EXPECT_EQ(run.exit, GetParam().exit);
  EXPECT_EQ(run.err, GetParam().err);
  // An error line that starts with "zek-tool: " and has no serial before it marks an argument
  // error. Such a command is refused as a whole, so the good device must have received no frame at
  // all.
  if (GetParam().err.starts_with("zek-tool: ")) {
    EXPECT_TRUE(good->ReceivedFrames().empty()) << "refused before any device";
  }
}

// A missing serial gives 3, which outranks a refusal's 1 and a success's 0. Bad arguments, a bad
// setting value and an unreadable script file give 2, and these are reported once for the whole
// command.
INSTANTIATE_TEST_SUITE_P(
    Table, WorstExitTest,
    testing::Values(
        WorstCase{"OkAndMissing",
                  {"--serial", "ZEKSIM0001", "--serial", "NOPE", "config"},
                  3,
                  "NOPE: zek-tool: no device with serial NOPE\n"},
        WorstCase{"RefusedAndMissing",
                  {"--serial", "ZEKSIM0002", "--serial", "NOPE", "reset"},
                  3,
                  "ZEKSIM0002: zek-tool: device ZEKSIM0002: refused: its authentication answer "
                  "failed the check\n"
                  "NOPE: zek-tool: no device with serial NOPE\n"},
        WorstCase{"OkAndRefused",
                  {"--serial", "ZEKSIM0001", "--serial", "ZEKSIM0002", "config"},
                  1,
                  "ZEKSIM0002: zek-tool: device ZEKSIM0002: refused: its authentication answer "
                  "failed the check\n"},
        // Refused once, before any device is touched.
        WorstCase{"BadInput",
                  {"--serial", "ZEKSIM0001", "--serial", "ZEKSIM0002", "wheel", "--5"},
                  2,
                  "zek-tool: --5: unknown option for wheel; see zek-tool --help\n"},
        WorstCase{"BadSetting",
                  {"--all", "set", "passkey", "abc"},
                  2,
                  "zek-tool: " + std::string(texts::kCaptionSettings) + ": " +
                      std::string(texts::kPasskeyInvalid) + "\n"},
        WorstCase{"MissingScript",
                  {"--all", "script", "write", "/nonexistent/zek.txt"},
                  2,
                  "zek-tool: cannot read /nonexistent/zek.txt\n"}),
    [](const testing::TestParamInfo<WorstCase>& info) { return std::string(info.param.name); });

// With one target, --all, or the same --serial given twice, prints exactly what the plain command
// prints, with no serial prefix on any line. The repeated serial does not make the command run
// twice.
TEST_F(DeviceCommandsTest, OneTargetPrintsExactlyAsWithoutTheOptions) {
  Plug(1);
  const ToolRun plain = Run({"status"});
  ASSERT_EQ(plain.exit, 0) << plain.err;
  EXPECT_EQ(plain.out, kStatusLines);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--all", "status"},
        std::vector<std::string>{"--serial", "ZEKSIM0001", "--serial", "ZEKSIM0001", "status"}}) {
    const ToolRun run = Run(args);
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, plain.out);
    EXPECT_EQ(run.err, "");
  }
}

// Combining --all with --serial is an argument error, exit 2, and it is caught before any frame
// goes to the device.
TEST_F(DeviceCommandsTest, AllWithSerialIsABadArgument) {
  auto device = Plug(1);
  const ToolRun run = Run({"--all", "--serial", "ZEKSIM0001", "status"});
  EXPECT_EQ(run.exit, 2);
  EXPECT_TRUE(device->ReceivedFrames().empty());
}

// The list follows plug order, ZEKSIM0001 then ZEKSIM0003, even though the options name them in
// the reverse order. ZEKSIM0002, which is not named, is left out.
TEST_F(DeviceCommandsTest, DevicesListsTheSerialsNamed) {
  auto first = Plug(1);
  Plug(2);
  auto third = Plug(3);
  const ToolRun run = RunShort({"--serial", "ZEKSIM0003", "--serial", "ZEKSIM0001", "devices"});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "device ZEKSIM0001 " + first->Identity().path +
                         " admitted slot0=idle slot1=idle slot2=idle name=ZEK-SIM\n"
                         "device ZEKSIM0003 " +
                         third->Identity().path +
                         " admitted slot0=idle slot1=idle slot2=idle name=ZEK-SIM\n");
}

// Shows that writes to several targets run in parallel: each writer thread is held at its first
// script frame until all three threads have reached one.
TEST_F(DeviceCommandsTest, AScriptGoesToEveryDeviceInParallel) {
  constexpr int kDevices = 3;
  std::vector<std::shared_ptr<sim::SimDevice>> devices;
  for (int i = 1; i <= kDevices; ++i) devices.push_back(Plug(i));
  // Each device's first script frame is held until every device has one in
  // hand: only writers that run at the same time all get there. The bound is a
  // safety net for a sequential run, which it then shows.
  std::mutex mutex;
  std::condition_variable arrived;
  std::set<std::thread::id> writers;
  bool together = true;
  const ToolRun run =
      RunOn(tooltest::HookedBackend([&](const THIDreport& frame) -> std::optional<std::int32_t> {
              if (frame[kFrameCodeOffset] != kCmdWriteScript) return std::nullopt;
              std::unique_lock lock(mutex);
              // A thread already in the set is past its wait, so its later script frames go
              // through without being held.
              if (!writers.insert(std::this_thread::get_id()).second) return std::nullopt;
              arrived.notify_all();
              // With its predicate, wait_for returns false only when five seconds pass and fewer
              // than three writers have arrived. Writers that run one after another would each hit
              // this bound and clear together, so the test fails instead of hanging.
              if (!arrived.wait_for(lock, std::chrono::seconds(5),
                                    [&] { return writers.size() == kDevices; })) {
                together = false;
              }
              return std::nullopt;
            }),
            {"--all", "script", "write", ToolFixture("good.txt")});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_TRUE(together);
  std::string written = "script-written ";
  written += texts::kScriptWrittenPrefix;
  written += "3";
  written += texts::kScriptWrittenSuffix;
  EXPECT_EQ(run.out, "ZEKSIM0001 (ZEK-SIM): " + written + "\nZEKSIM0002 (ZEK-SIM): " + written +
                         "\nZEKSIM0003 (ZEK-SIM): " + written + "\n");
  for (const auto& device : devices) {
    EXPECT_FALSE(device->HasDefaultScript());
    // Every device now holds the written script in place of its default, and every device holds
    // the same number of stored entries.
    EXPECT_EQ(device->StoredScript().size(), 4u);
  }
}

// Device 2 drops off the bus during its script write, while devices 1 and 3 finish theirs. The
// command then exits 1, and only the unplugged device gets an error line, led by its serial and
// name.
TEST_F(DeviceCommandsTest, ADeviceUnpluggedDuringAGroupWriteGetsItsOwnErrorLine) {
  auto first = Plug(1);
  auto leaving = Plug(2, {.unplugAtScriptFrame = 1});
  auto third = Plug(3);
  const ToolRun run = RunShort({"--all", "script", "write", ToolFixture("good.txt")});
  EXPECT_EQ(run.exit, 1);
  std::string written = "script-written ";
  written += texts::kScriptWrittenPrefix;
  written += "3";
  written += texts::kScriptWrittenSuffix;
  EXPECT_EQ(run.out,
            "ZEKSIM0001 (ZEK-SIM): " + written + "\nZEKSIM0003 (ZEK-SIM): " + written + "\n");
  EXPECT_EQ(run.err, "ZEKSIM0002 (ZEK-SIM): zek-tool: device ZEKSIM0002: was unplugged\n");
  EXPECT_EQ(first->StoredScript().size(), 4u);
  EXPECT_EQ(third->StoredScript().size(), 4u);
}

// --- Dongles whose serials repeat or are empty: each is a target of its own,
// told apart by its position in discovery order when the serial cannot.

std::shared_ptr<sim::SimDevice> PlugWithSerial(int number, const std::string& serial) {
  // Starts from the usual simulated identity for this number and overwrites only the serial. The
  // bus must accept the device even when its serial repeats another device's or is empty.
  sim::SimDeviceIdentity identity = sim::MakeSimIdentity(number);
  identity.serialNumber = serial;
  auto device = std::make_shared<sim::SimDevice>(identity);
  EXPECT_TRUE(sim::TheSimBus().Plug(device));
  return device;
}

// One way of choosing targets: the options, which of the five devices (in plug order) should end
// up running a script, and the exact stdout expected.
struct RepeatCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<bool> reached;  // per device in plug order: the command ran on it
  std::string out;            // of "script run"
};

class RepeatedSerialTest : public DeviceCommandsTest,
                           public testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatedSerialTest, EveryDeviceIsATargetWithALineOfItsOwn) {
  const RepeatCase& c = GetParam();
  // Positions 1 and 2 share a serial, 3 and 4 have none, 5 is unique.
  const std::vector<std::shared_ptr<sim::SimDevice>> devices = {
      PlugWithSerial(1, "ZEKSIM0001"), PlugWithSerial(2, "ZEKSIM0001"), PlugWithSerial(3, ""),
      PlugWithSerial(4, ""), PlugWithSerial(5, "ZEKSIM0005")};
  std::vector<std::string> args = c.options;
  // The same "script run" command follows whatever target options the row gives.
  args.insert(args.end(), {"script", "run"});
  const ToolRun run = RunShort(args);
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, c.out);
  // A device runs its script only if the command reached it, so each device's running state checks
  // the row's reached list.
  for (std::size_t i = 0; i < devices.size(); ++i) {
    EXPECT_EQ(devices[i]->ScriptRunning(), c.reached[i]) << "device " << i + 1;
  }
}

// A serial shared by two devices gets "#" plus the device's discovery position, an empty serial
// shows only "#position", and a unique serial stays plain. With named serials, output follows the
// order of the --serial options, and one serial reaches every device that carries it.
INSTANTIATE_TEST_SUITE_P(
    Table, RepeatedSerialTest,
    testing::Values(RepeatCase{"All",
                               {"--all"},
                               {true, true, true, true, true},
                               "ZEKSIM0001#1 (ZEK-SIM): ok script run\n"
                               "ZEKSIM0001#2 (ZEK-SIM): ok script run\n"
                               "#3 (ZEK-SIM): ok script run\n"
                               "#4 (ZEK-SIM): ok script run\n"
                               "ZEKSIM0005 (ZEK-SIM): ok script run\n"},
                    RepeatCase{"SerialsNamed",
                               {"--serial", "ZEKSIM0005", "--serial", "ZEKSIM0001"},
                               {true, true, false, false, true},
                               "ZEKSIM0005 (ZEK-SIM): ok script run\n"
                               "ZEKSIM0001#1 (ZEK-SIM): ok script run\n"
                               "ZEKSIM0001#2 (ZEK-SIM): ok script run\n"},
                    RepeatCase{"OneSerialOfTwoDevices",
                               {"--serial", "ZEKSIM0001"},
                               {true, true, false, false, false},
                               "ZEKSIM0001#1 (ZEK-SIM): ok script run\n"
                               "ZEKSIM0001#2 (ZEK-SIM): ok script run\n"}),
    [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// The targets of one run each have an engine; one that ends waits for its own
// readers, never for those of a target still running.
TEST_F(DeviceCommandsTest, AnEngineEndingWaitsForItsOwnReadersOnly) {
  Plug(1);
  Plug(2);
  ToolDeviceBackend backend = tooltest::SimToolBackend();
  backend.watchChanges = nullptr;  // the bus takes one listener; neither engine needs it
  // Wraps enumerate so that only the device with the given serial is discovered, which gives each
  // engine exactly one device.
  const auto only = [&backend](const std::string& serial) {
    return [enumerate = backend.enumerate, serial] {
      THIDDeviceList list = enumerate();
      std::erase_if(list,
                    [&serial](const THIDdeviceInfo& d) { return d.SerialNumberString != serial; });
      return list;
    };
  };
  // This engine keeps device 2 and its reader running for the whole test.
  ToolEngine running(backend, only("ZEKSIM0002"));
  running.Start();

  // The ending engine's ports, made and not yet freed: a reader's port goes with it.
  const auto ports = std::make_shared<std::atomic<int>>(0);
  ToolDeviceBackend counted = backend;
  // Each port is handed out behind a shared_ptr whose deleter releases the real port and
  // decrements the count. The count therefore drops only when the last holder of the handed-out
  // port lets go of it.
  counted.makePort = [make = backend.makePort, ports]() -> std::shared_ptr<HidPort> {
    std::shared_ptr<HidPort> port = make();
    ++*ports;
    return std::shared_ptr<HidPort>(port.get(), [port, ports](HidPort*) mutable {
      port.reset();
      --*ports;
    });
  };
  auto ending = std::make_unique<ToolEngine>(counted, only("ZEKSIM0001"));
  ending->Start();
  ASSERT_EQ(ending->Engine().Count(), 1);
  ASSERT_EQ(*ports, 1);
  const auto start = std::chrono::steady_clock::now();
  // Destroying the engine must end its own reader before the destructor returns. The ports count
  // checks that, the elapsed time shows it did not also wait for device 2's reader, and the last
  // check shows the other engine still holds its device.
  ending.reset();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(*ports, 0) << "returned before its own reader ended";
  EXPECT_LT(took, kReaderEndLimit) << "waited for the running engine's reader";
  EXPECT_EQ(running.Engine().Count(), 1);
}

}  // namespace
}  // namespace zek
