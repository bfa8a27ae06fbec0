// zek-tool's command line as batch files meet it: the exit codes, the reason
// of every refusal, options after the command, numbers as scripts write them,
// and the Bluetooth names beside the serials.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "tools/tests/device_test_fixture.h"

namespace zek {
namespace {

using tooltest::DeviceCommandsTest;
using tooltest::ToolRun;

// --- Exit codes

enum class Access { Opens, NoPermission, OtherFailure };

// One row: the faults of each device plugged, how the access check answers, the arguments placed
// after the short wait, and the exit code expected.
struct ExitCase {
  const char* name;
  std::vector<sim::SimFaults> devices;  // plugged in order: ZEKSIM0001, 0002, …
  Access access;
  std::vector<std::string> args;
  int exit;
};

class ExitCodeTest : public DeviceCommandsTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(ExitCodeTest, TellsABatchFileWhatWentWrong) {
  const ExitCase& c = GetParam();
  // Devices are numbered from 1, giving the serials ZEKSIM0001, ZEKSIM0002 and so on.
  for (std::size_t i = 0; i < c.devices.size(); ++i) Plug(static_cast<int>(i) + 1, c.devices[i]);
  ToolDeviceBackend backend = tooltest::SimToolBackend();
  // For NoPermission and OtherFailure, every path gets an AccessProblem. Its second field
  // separates the permission case, exit 4, from any other open failure, exit 1.
  if (c.access != Access::Opens) {
    backend.checkAccess = [permission = c.access == Access::NoPermission](const std::string& path) {
      return std::optional<AccessProblem>({"cannot open " + path, permission});
    };
  }
  // kShortWait comes first so that silent and refused devices end the run quickly; the case's own
  // arguments follow it.
  std::vector<std::string> args = tooltest::kShortWait;
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ToolRun run = RunOn(backend, args);
  EXPECT_EQ(run.exit, c.exit) << run.err;
}

// kGood has every fault at its default. kCounterfeit fails the authentication check, and kSilent
// never answers.
const sim::SimFaults kGood{};
const sim::SimFaults kCounterfeit{.auth = sim::AuthFault::Counterfeit};
const sim::SimFaults kSilent{.silent = true};

// The rows pin the exit codes: 0 done, 1 a device failed, 2 bad arguments, 3 no device or no such
// serial, 4 no permission. BadSettingWithoutDevice shows that a bad setting gives 2 even with
// nothing plugged. OneSerialNotAttached shows that one absent serial among several is enough for
// 3.
INSTANTIATE_TEST_SUITE_P(
    Table, ExitCodeTest,
    testing::Values(
        ExitCase{"Done", {kGood}, Access::Opens, {"status"}, 0},
        ExitCase{"Refused", {kCounterfeit}, Access::Opens, {"status"}, 1},
        ExitCase{"Silent", {kSilent}, Access::Opens, {"status"}, 1},
        ExitCase{"NodeFailsToOpen", {kGood}, Access::OtherFailure, {"status"}, 1},
        ExitCase{"UnknownCommand", {kGood}, Access::Opens, {"frobnicate"}, 2},
        ExitCase{"BadValue", {kGood}, Access::Opens, {"wheel", "40000"}, 2},
        ExitCase{"SeveralWithoutSerial", {kGood, kGood}, Access::Opens, {"status"}, 2},
        ExitCase{"BadSettingWithoutDevice", {}, Access::Opens, {"set", "vidpid", "0", "5"}, 2},
        ExitCase{"NoDevice", {}, Access::Opens, {"status"}, 3},
        ExitCase{"NoDeviceToList", {}, Access::Opens, {"devices"}, 3},
        ExitCase{"NoDeviceForAll", {}, Access::Opens, {"--all", "reset"}, 3},
        ExitCase{"SerialNotAttached", {kGood}, Access::Opens, {"--serial", "NOPE", "status"}, 3},
        ExitCase{"OneSerialNotAttached",
                 {kGood},
                 Access::Opens,
                 {"--serial", "ZEKSIM0001", "--serial", "NOPE", "status"},
                 3},
        ExitCase{"NoPermission", {kGood}, Access::NoPermission, {"status"}, 4},
        ExitCase{"NoPermissionToList", {kGood}, Access::NoPermission, {"devices"}, 4},
        ExitCase{"NoPermissionOnAll", {kGood, kGood}, Access::NoPermission, {"--all", "status"}, 4},
        ExitCase{"NodeFailsToOpenInTheList", {kGood}, Access::OtherFailure, {"devices"}, 1}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// --- Refusals say what was wrong

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  std::string reason;  // between "zek-tool: " and "; see zek-tool --help"
};

class RefusalTest : public DeviceCommandsTest, public testing::WithParamInterface<RefusalCase> {};

// Every refusal exits 2, prints nothing on out and exactly one line on err, and the plugged device
// receives no frame. Argument checks therefore come before any device contact.
TEST_P(RefusalTest, SaysWhatWasWrongAndSendsNothing) {
  auto device = Plug(1);
  const ToolRun run = Run(GetParam().args);
  EXPECT_EQ(run.exit, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zek-tool: " + GetParam().reason + "; see zek-tool --help\n");
  EXPECT_TRUE(device->ReceivedFrames().empty());
}

// Each reason names the command words it belongs to. An option given to an offline command such as
// script check or message is unknown for that command, not ignored. "--serial --all status" shows
// that an option word is never taken as a value.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusalTest,
    testing::Values(
        RefusalCase{"NoCommand", {}, "no command"},
        RefusalCase{"OptionsOnly", {"--slot", "1"}, "no command"},
        RefusalCase{"UnknownCommand", {"frobnicate"}, "frobnicate: unknown command"},
        RefusalCase{"UnknownScriptCommand", {"script", "frob"}, "script frob: unknown command"},
        RefusalCase{"ScriptAlone",
                    {"script"},
                    "script: missing check, table, encode, write, run, stop, restore or autorun"},
        RefusalCase{"OptionForAnOfflineCommand",
                    {"script", "check", "x.txt", "--all"},
                    "--all: unknown option for script check"},
        RefusalCase{"ValueOptionForAnOfflineCommand",
                    {"--serial", "A", "message", "00"},
                    "--serial: unknown option for message"},
        RefusalCase{"UnknownOption", {"status", "--bogus"}, "--bogus: unknown option for status"},
        RefusalCase{"UnknownOptionBefore",
                    {"--colour", "set", "name", "x"},
                    "--colour: unknown option for set name"},
        RefusalCase{"MissingValueAtTheEnd", {"status", "--serial"}, "missing value for --serial"},
        RefusalCase{"MissingValueBeforeAnOption",
                    {"--serial", "--all", "status"},
                    "missing value for --serial"},
        RefusalCase{"BadSlot", {"status", "--slot", "3"}, "--slot: not a slot (0, 1 or 2): 3"},
        RefusalCase{"BadTimeout",
                    {"status", "--timeout", "0"},
                    "--timeout: not a time in ms (1 … 600000): 0"},
        RefusalCase{"AllWithSerial",
                    {"status", "--all", "--serial", "ZEKSIM0001"},
                    "--all: not together with --serial"},
        RefusalCase{"ExtraArgument", {"status", "extra"}, "status: unexpected argument: extra"},
        RefusalCase{"NoKey", {"key"}, "key: missing USAGE"},
        RefusalCase{"NoText", {"type"}, "type: missing TEXT"},
        RefusalCase{"BadButton", {"click", "side"}, "click: not left, right or middle: side"},
        RefusalCase{"MissingDy", {"move", "1"}, "move: missing DY"},
        RefusalCase{"BadDy", {"move", "1", "y"}, "move: not a number in -32767 … 32767: y"},
        RefusalCase{
            "WheelTooFar", {"wheel", "40000"}, "wheel: not a number in -32767 … 32767: 40000"},
        RefusalCase{"MediaZero", {"media", "$0"}, "media: not a number in 1 … 65535: $0"},
        RefusalCase{"ScriptWriteWithoutFile", {"script", "write"}, "script write: missing FILE"},
        RefusalCase{
            "AutorunMaybe", {"script", "autorun", "maybe"}, "script autorun: not on or off: maybe"},
        RefusalCase{"SetAlone", {"set"}, "set: missing name, passkey, vidpid or steps"},
        RefusalCase{"UnknownSetting",
                    {"set", "colour", "red"},
                    "set colour: unknown setting (name, passkey, vidpid or steps)"},
        RefusalCase{"MissingPid", {"set", "vidpid", "1"}, "set vidpid: missing PID"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// --- Settings are refused before any device is looked for

class SettingRefusalTest : public DeviceCommandsTest,
                           public testing::WithParamInterface<std::vector<std::string>> {};

// Enumerations are counted through a wrapper around the sim backend's enumerate. A bad setting
// must exit 2 under the settings caption before any enumeration, both with one target and with
// --all.
TEST_P(SettingRefusalTest, NoDeviceIsLookedFor) {
  auto device = Plug(1);
  // The counter is held by shared_ptr because the backend keeps its own copy of the wrapping
  // lambda, and the test must read the same count.
  const auto enumerations = std::make_shared<std::atomic<int>>(0);
  ToolDeviceBackend backend = tooltest::SimToolBackend();
  backend.enumerate = [inner = backend.enumerate, enumerations] {
    ++*enumerations;
    return inner();
  };
  for (const bool several : {false, true}) {
    std::vector<std::string> args = GetParam();
    // With --all in front, the setting's refusal still comes first.
    if (several) args.insert(args.begin(), "--all");
    const ToolRun run = RunOn(backend, args);
    EXPECT_EQ(run.exit, 2) << several;
    EXPECT_TRUE(run.err.starts_with("zek-tool: " + std::string(texts::kCaptionSettings) + ": "))
        << run.err;
    // The count accumulates over both passes, so it must still be 0 after the second.
    EXPECT_EQ(*enumerations, 0) << several;
  }
  EXPECT_TRUE(device->ReceivedFrames().empty());
}

// Each row breaks one of the dialogs' checks: a zero VID, a VID above 16 bits, a passkey with a
// letter, a seven-digit passkey, a 17-character name, a step out of range, and a step that is not
// a number.
INSTANTIATE_TEST_SUITE_P(Table, SettingRefusalTest,
                         testing::Values(std::vector<std::string>{"set", "vidpid", "0", "5"},
                                         std::vector<std::string>{"set", "vidpid", "65536", "5"},
                                         std::vector<std::string>{"set", "passkey", "12a"},
                                         std::vector<std::string>{"set", "passkey", "1000000"},
                                         std::vector<std::string>{"set", "name",
                                                                  "seventeen-bytes!!"},
                                         std::vector<std::string>{"set", "steps", "7", "64"},
                                         std::vector<std::string>{"set", "steps", "x", "64"}));

// --- Options after the command, numbers as scripts write them

TEST_F(DeviceCommandsTest, OptionsAfterTheCommandChooseTheDeviceAndSlot) {
  auto first = Plug(1);
  auto second = Plug(2);
  // Options placed after the command still choose device 2 and slot 1. The numbers use the $, x
  // and 0X prefixes and plain decimal, and out echoes them exactly as typed.
  const ToolRun run =
      Run({"key", "$E0", "x04", "0X05", "6", "--serial", "ZEKSIM0002", "--slot", "1"});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "ok key $E0 x04 0X05 6\n");
  // E0 does not appear among the pressed keys; only 04, 05 and 06 do.
  EXPECT_EQ(second->Host(1).pressed, (std::vector<std::uint8_t>{0x04, 0x05, 0x06}));
  // Slot 0 of the chosen device and the whole first device see nothing.
  EXPECT_EQ(second->Host(0).TotalReports(), 0);
  EXPECT_TRUE(first->ReceivedFrames().empty());
}

TEST_F(DeviceCommandsTest, EveryNumberSyntaxOfTheScriptLanguageIsAccepted) {
  auto device = Plug(1);
  // Prefixes combine with a sign: x10 is 16, -$5 is -5, -0x3 is -3, and --slot $2 selects slot 2.
  EXPECT_EQ(Run({"media", "$E9"}).exit, 0);
  EXPECT_EQ(Run({"move", "x10", "-$5"}).exit, 0);
  EXPECT_EQ(Run({"wheel", "-0x3", "--slot", "$2"}).exit, 0);
  EXPECT_EQ(device->Host(0).consumerPressed, (std::vector<std::uint16_t>{0xE9}));
  EXPECT_EQ(device->Host(0).x, 16);
  EXPECT_EQ(device->Host(0).y, -5);
  EXPECT_EQ(device->Host(2).wheel, -3);
}

TEST_F(DeviceCommandsTest, DoubleDashEndsTheOptions) {
  auto device = Plug(1);
  // After "--", "--x" is text to type, not an option, while the --slot 0 before it still applies.
  const ToolRun run = Run({"type", "--slot", "0", "--", "--x"});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "ok type --x\n");
  // On a US layout, '-', '-', 'x' are the usages 0x2D, 0x2D, 0x1B, and slot 1 stays untouched.
  EXPECT_EQ(device->Host(0).pressed, (std::vector<std::uint8_t>{0x2D, 0x2D, 0x1B}));
  EXPECT_EQ(device->Host(1).TotalReports(), 0);
}

// --- Names beside serials

TEST_F(DeviceCommandsTest, DevicesShowsEachDevicesBluetoothName) {
  auto renamed = Plug(1);
  sim::SimSettings settings = renamed->Settings();
  // A non-ASCII name shows that the devices list prints the name as set. An admitted device shows
  // its slot links and name; a refused one shows only "refused".
  settings.bleName = "机架1-03";
  renamed->SetSettings(settings);
  auto counterfeit = Plug(2, {.auth = sim::AuthFault::Counterfeit});
  const ToolRun run = RunShort({"devices"});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "device ZEKSIM0001 " + renamed->Identity().path +
                         " admitted slot0=idle slot1=idle slot2=idle name=机架1-03\n"
                         "device ZEKSIM0002 " +
                         counterfeit->Identity().path + " refused\n");
}

TEST_F(DeviceCommandsTest, SeveralTargetsAreLabelledBySerialAndName) {
  for (int i = 1; i <= 2; ++i) {
    auto device = Plug(i);
    sim::SimSettings settings = device->Settings();
    settings.bleName = "机架1-0" + std::to_string(i);
    device->SetSettings(settings);
  }
  Plug(3, {.auth = sim::AuthFault::Counterfeit});
  // With --all over three devices, the two admitted ones succeed, each line labelled by serial and
  // name, while the refused third makes the exit 1.
  const ToolRun run = RunShort({"reset", "--all"});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.out,
            "ZEKSIM0001 (机架1-01): ok reset\n"
            "ZEKSIM0002 (机架1-02): ok reset\n");
  // Never admitted: no name to show.
  EXPECT_EQ(run.err,
            "ZEKSIM0003: zek-tool: device ZEKSIM0003: refused: its authentication answer failed "
            "the check\n");
}

// --help after a command still prints the full help and exits 0. Each exit-code line is searched
// for as a fragment of out.
TEST(CommandLineHelpTest, HelpListsTheExitCodes) {
  std::ostringstream out, err;
  const std::vector<std::string> args = {"status", "--help"};
  ASSERT_EQ(RunZekTool(args, out, err), 0);
  for (const char* line :
       {"Exit status:\n  0  done\n  1  a device failed", "\n  2  bad arguments or input",
        "\n  3  no device found, or none with the serial named\n",
        "\n  4  no permission to open the device"}) {
    EXPECT_NE(out.str().find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace zek
