// zek-tool's device commands in-process against simulated devices: the real
// engine, readers and discovery, the tool's own main-thread loop.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/texts.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"
#include "tools/tests/device_test_fixture.h"
#include "tools/tests/sim_tool_backend.h"
#include "tools/zek_tool.h"

namespace zek {
namespace {

using sim::SimDevice;
using sim::SimSlot;
using sim::SlotLink;
using tooltest::DeviceCommandsTest;
using tooltest::ToolFixture;
using tooltest::ToolRun;

// --- Choosing the device

TEST_F(DeviceCommandsTest, NoDeviceSaysWhatWasLookedForAndWhatToCheck) {
  // With nothing plugged, the exit is 3 and err is exactly kNoDeviceLines, with nothing on out.
  const ToolRun run = Run({"status"});
  EXPECT_EQ(run.exit, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, tooltest::kNoDeviceLines);
}

// Two matches and no serial give exit 2 and list each device's serial and path on err. Neither
// device receives a frame, not even the authentication question.
TEST_F(DeviceCommandsTest, SeveralDevicesWithoutSerialAreListedAndNothingIsSent) {
  auto first = Plug(1);
  auto second = Plug(2);
  const ToolRun run = Run({"status"});
  EXPECT_EQ(run.exit, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "zek-tool: 2 devices found; choose one with --serial:\n"
            "device ZEKSIM0001 " +
                first->Identity().path +
                "\n"
                "device ZEKSIM0002 " +
                second->Identity().path + "\n");
  EXPECT_TRUE(first->ReceivedFrames().empty());
  EXPECT_TRUE(second->ReceivedFrames().empty());
}

TEST_F(DeviceCommandsTest, SerialChoosesOneOfSeveralAndOnlyItIsTalkedTo) {
  auto first = Plug(1);
  auto second = Plug(2);
  // The second device reports a running script with 7 loops, so the status line proves the answer
  // came from that device.
  second->SetScriptState(true, 7);
  const ToolRun run = Run({"--serial", "ZEKSIM0002", "status"});
  EXPECT_EQ(run.exit, 0) << run.err;
  // status prints one line for the script state and one line per slot, here three idle slots with
  // rssi 0.
  EXPECT_EQ(run.out,
            "status running=1 loops=7 slots=3\n"
            "slot 0 connected=0 secured=0 rssi=0\n"
            "slot 1 connected=0 secured=0 rssi=0\n"
            "slot 2 connected=0 secured=0 rssi=0\n");
  EXPECT_TRUE(first->ReceivedFrames().empty());
}

// An unknown serial counts as no device, exit 3, even while another device is plugged.
TEST_F(DeviceCommandsTest, UnknownSerialIsNoDevice) {
  Plug(1);
  const ToolRun run = Run({"--serial", "NOPE", "status"});
  EXPECT_EQ(run.exit, 3);
  EXPECT_EQ(run.err, "zek-tool: no device with serial NOPE\n");
}

// The access problem's text is printed after "device SERIAL: " as given, and its true second field
// makes the exit 4.
TEST_F(DeviceCommandsTest, ANodeThatCannotBeOpenedNamesTheRuleFile) {
  Plug(1);
  ToolDeviceBackend backend = tooltest::SimToolBackend();
  backend.checkAccess = [](const std::string&) -> std::optional<AccessProblem> {
    return AccessProblem{"no permission; install packaging/linux/70-zek.rules", true};
  };
  std::ostringstream out, err;
  const std::vector<std::string> args = {"status"};
  EXPECT_EQ(RunZekTool(args, out, err, backend), 4);
  EXPECT_EQ(err.str(),
            "zek-tool: device ZEKSIM0001: no permission; install packaging/linux/70-zek.rules\n");
}

// --- Admission

TEST_F(DeviceCommandsTest, ACounterfeitDeviceIsRefusedAndGetsNothingButTheQuestion) {
  auto device = Plug(1, {.auth = sim::AuthFault::Counterfeit});
  const ToolRun run = RunShort({"type", "a"});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err,
            "zek-tool: device ZEKSIM0001: refused: its authentication answer failed the check\n");
  // Every code the device received is the authentication query, so the refusal came before any
  // command, and slot 0 saw no input report.
  for (std::uint8_t code : device->ReceivedCodes()) EXPECT_EQ(code, 0x34) << "only CmdQueryAuth";
  EXPECT_EQ(device->Host(0).TotalReports(), 0);
}

TEST_F(DeviceCommandsTest, ASilentDeviceEndsTheWaitWithAnError) {
  // A device that never answers ends the wait with exit 1, and the message names the wait that
  // elapsed.
  Plug(1, {.silent = true});
  const ToolRun run = RunShort({"status"});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(
      run.err,
      "zek-tool: device ZEKSIM0001: did not answer the authentication request within 500 ms\n");
}

// devices reports each device whatever its state: admitted with slot links and name, refused, or
// silent. It exits 0 because the listing itself succeeded.
TEST_F(DeviceCommandsTest, DevicesListsEveryDeviceWithItsAdmissionAndSlots) {
  auto good = Plug(1);
  good->SetSlot(0, {SlotLink::Connected, -40});
  good->SetSlot(1, {SlotLink::Connecting, -70});
  auto counterfeit = Plug(2, {.auth = sim::AuthFault::Counterfeit});
  auto silent = Plug(3, {.silent = true});
  const ToolRun run = RunShort({"devices"});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "device ZEKSIM0001 " + good->Identity().path +
                         " admitted slot0=connected slot1=connecting slot2=idle name=ZEK-SIM\n"
                         "device ZEKSIM0002 " +
                         counterfeit->Identity().path +
                         " refused\n"
                         "device ZEKSIM0003 " +
                         silent->Identity().path + " silent\n");
}

// --- Queries

TEST_F(DeviceCommandsTest, ConfigPrintsTheDecodedAnswer) {
  auto device = Plug(1);
  // Every field is set so the decoded config line can be checked field by field. The passkey does
  // not appear in that line.
  device->SetSettings({.autoScript = true,
                       .stepMouse = 20,
                       .stepTouch = 40,
                       .vid = 1,
                       .pid = 2,
                       .bleName = "Desk",
                       .passkey = 0});
  const ToolRun run = Run({"config"});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "config auto=1 stepMouse=20 stepTouch=40 vid=1 pid=2 name=Desk\n");
}

// --- Scripts

TEST_F(DeviceCommandsTest, ScriptWriteStoresTheCheckedScriptAndPrintsTheAnswer) {
  auto device = Plug(1);
  // The script is running beforehand, and the write must stop it.
  device->SetScriptState(true, 0);
  const ToolRun run = Run({"script", "write", ToolFixture("good.txt")});
  EXPECT_EQ(run.exit, 0) << run.err;
  // The confirmation is the texts prefix, the count 3 for good.txt's three lines, and the suffix.
  std::string expected = "script-written ";
  expected += texts::kScriptWrittenPrefix;
  expected += "3";
  expected += texts::kScriptWrittenSuffix;
  EXPECT_EQ(run.out, expected + "\n");
  EXPECT_FALSE(device->HasDefaultScript());
  EXPECT_EQ(device->StoredScript().size(), 4u);  // three lines and the end record
  EXPECT_FALSE(device->ScriptRunning());         // stopped before the write
}

// The script is checked before the device is opened. A faulty file exits 1 under the script-error
// caption, and the device keeps its default script.
TEST_F(DeviceCommandsTest, AFaultyScriptIsNeverWrittenNorIsTheDeviceOpened) {
  auto device = Plug(1);
  const ToolRun run = Run({"script", "write", ToolFixture("faulty.txt")});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(std::string(texts::kCaptionScriptError) + ": "), std::string::npos);
  EXPECT_TRUE(device->ReceivedFrames().empty());
  EXPECT_TRUE(device->HasDefaultScript());
}

// An unreadable file is an argument problem, exit 2, not a device failure.
TEST_F(DeviceCommandsTest, AnUnreadableScriptIsAUsageError) {
  Plug(1);
  const ToolRun run = Run({"script", "write", ToolFixture("missing.txt")});
  EXPECT_EQ(run.exit, 2);
  EXPECT_EQ(run.err, "zek-tool: cannot read " + ToolFixture("missing.txt") + "\n");
}

// Each subcommand echoes "ok script ..." and changes the simulated state. A restore after a write
// brings back the default script and prints kScriptRestored under the script-written tag.
TEST_F(DeviceCommandsTest, ScriptRunStopRestoreAndAutorunChangeTheDevice) {
  auto device = Plug(1);
  EXPECT_EQ(Run({"script", "run"}).out, "ok script run\n");
  EXPECT_TRUE(device->ScriptRunning());
  EXPECT_EQ(Run({"script", "stop"}).out, "ok script stop\n");
  EXPECT_FALSE(device->ScriptRunning());
  EXPECT_EQ(Run({"script", "autorun", "on"}).out, "ok script autorun on\n");
  EXPECT_TRUE(device->Settings().autoScript);
  EXPECT_EQ(Run({"script", "autorun", "off"}).out, "ok script autorun off\n");
  EXPECT_FALSE(device->Settings().autoScript);

  ASSERT_EQ(Run({"script", "write", ToolFixture("good.txt")}).exit, 0);
  const ToolRun restore = Run({"script", "restore"});
  EXPECT_EQ(restore.exit, 0) << restore.err;
  EXPECT_EQ(restore.out, "script-written " + std::string(texts::kScriptRestored) + "\n");
  EXPECT_TRUE(device->HasDefaultScript());
}

TEST_F(DeviceCommandsTest, UnpluggedDuringAScriptWriteIsACleanError) {
  // The device is set to unplug partway through the script frames. The tool reports "was
  // unplugged" with exit 1 rather than waiting on a vanished device.
  auto device = Plug(1, {.unplugAtScriptFrame = 1});
  const ToolRun run = RunShort({"script", "write", ToolFixture("good.txt")});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err, "zek-tool: device ZEKSIM0001: was unplugged\n");
}

// A first run proves the device admits normally. Once writes fail, the next run ends with the same
// timeout message a silent device gives.
TEST_F(DeviceCommandsTest, ADeviceThatTakesNoWritesIsNeverAdmitted) {
  auto device = Plug(1);
  // Admitted first, then the device stops taking writes.
  const ToolRun probe = Run({"status"});
  ASSERT_EQ(probe.exit, 0) << probe.err;
  device->SetFaults({.failWrites = true});
  const ToolRun run = RunShort({"status"});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(
      run.err,
      "zek-tool: device ZEKSIM0001: did not answer the authentication request within 500 ms\n");
}

// --- Input

TEST_F(DeviceCommandsTest, TypePressesAndReleasesEachCharacterOnAUsLayout) {
  auto device = Plug(1);
  // Without --slot, every slot receives the text. The shifted H and '!' show only their plain
  // usages in pressed, and keys and modifiers end empty, so every press was released.
  const ToolRun run = Run({"type", "Hi 1!"});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "ok type Hi 1!\n");
  for (int slot = 0; slot < sim::kSimSlotCount; ++slot) {
    const sim::VirtualHostState host = device->Host(slot);
    // h, i, space, 1, 1 (shifted: '!')
    EXPECT_EQ(host.pressed, (std::vector<std::uint8_t>{0x0B, 0x0C, 0x2C, 0x1E, 0x1E}));
    EXPECT_TRUE(host.keys.empty());
    EXPECT_EQ(host.modifiers, 0);
  }
}

TEST_F(DeviceCommandsTest, TypeRefusesWhatAUsLayoutCannotTypeBeforeSendingAnything) {
  auto device = Plug(1);
  // Non-ASCII (é as C3 A9), a tab and a line feed are each refused with exit 2, and no frame is
  // sent in any of the three runs.
  for (const std::string text : {"caf\xC3\xA9", "tab\there", "line\n"}) {
    const ToolRun run = Run({"type", text});
    EXPECT_EQ(run.exit, 2) << text;
    EXPECT_NE(run.err.find("only printable ASCII"), std::string::npos);
  }
  EXPECT_TRUE(device->ReceivedFrames().empty());
}

TEST_F(DeviceCommandsTest, KeyClickMoveWheelAndMediaReachTheChosenSlotOnly) {
  auto device = Plug(1);
  // Every command targets slot 1; out echoes the usage words as typed.
  EXPECT_EQ(Run({"--slot", "1", "key", "0xE0", "6"}).out, "ok key 0xE0 6\n");
  EXPECT_EQ(Run({"--slot", "1", "click", "right"}).exit, 0);
  EXPECT_EQ(Run({"--slot", "1", "move", "300", "-5"}).exit, 0);
  EXPECT_EQ(Run({"--slot", "1", "wheel", "-3"}).exit, 0);
  EXPECT_EQ(Run({"--slot", "1", "media", "0xE9"}).exit, 0);

  // Slot 1 holds everything sent: key 6 pressed without E0 among pressed keys, buttons released,
  // movement and wheel applied, and media E9 pressed then released.
  const sim::VirtualHostState host = device->Host(1);
  EXPECT_EQ(host.pressed, (std::vector<std::uint8_t>{0x06}));
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(host.modifiers, 0);
  EXPECT_EQ(host.buttons, 0);
  EXPECT_EQ(host.x, 300);
  EXPECT_EQ(host.y, -5);
  EXPECT_EQ(host.wheel, -3);
  EXPECT_EQ(host.consumerPressed, (std::vector<std::uint16_t>{0xE9}));
  EXPECT_EQ(host.consumer, 0);
  // Slots 0 and 2 received no reports at all.
  EXPECT_EQ(device->Host(0).TotalReports(), 0);
  EXPECT_EQ(device->Host(2).TotalReports(), 0);
}

// --- Settings: the dialogs' checks and texts

struct SettingCase {
  // One row: the command words, the expected exit code, and the exact text expected on out and on
  // err.
  const char* name;
  std::vector<std::string> args;
  int exit;
  std::string out;
  std::string err;
};

// Concatenates string_view pieces, such as the texts constants, into one string.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view p : parts) text += p;
  return text;
}

class SettingsTest : public DeviceCommandsTest, public testing::WithParamInterface<SettingCase> {};

// On a refusal, the device's settings are compared with those taken before the run.
TEST_P(SettingsTest, PrintsWhatTheDialogWouldShow) {
  auto device = Plug(1);
  const sim::SimSettings before = device->Settings();
  const ToolRun run = Run(GetParam().args);
  EXPECT_EQ(run.exit, GetParam().exit);
  EXPECT_EQ(run.out, GetParam().out);
  EXPECT_EQ(run.err, GetParam().err);
  if (GetParam().exit != 0) {
    EXPECT_EQ(device->Settings(), before) << "nothing sent";
    // Refused before the device is touched: not even its authentication.
    EXPECT_TRUE(device->ReceivedFrames().empty());
  }
}

// Refused before any device is looked for: no serial in the line.
const std::string kRefusedPrefix = Joined({"zek-tool: ", texts::kCaptionSettings, ": "});
// Confirmations go to out as "CAPTION: TEXT", without the "zek-tool: " prefix.
const std::string kConfirmedPrefix = Joined({texts::kCaptionSettings, ": "});

// The refusal rows check each dialog message word for word. NameUnchanged sets ZEK-SIM, the name
// the simulated device already has, so the dialog shows no box and the run exits 0.
INSTANTIATE_TEST_SUITE_P(
    Refusals, SettingsTest,
    testing::Values(
        SettingCase{"PasskeyNotANumber",
                    {"set", "passkey", "12a"},
                    2,
                    "",
                    kRefusedPrefix + std::string(texts::kPasskeyInvalid) + "\n"},
        SettingCase{"PasskeyLetters",
                    {"set", "passkey", "abc"},
                    2,
                    "",
                    kRefusedPrefix + std::string(texts::kPasskeyInvalid) + "\n"},
        SettingCase{"PasskeyNegative",
                    {"set", "passkey", "-1"},
                    2,
                    "",
                    kRefusedPrefix + std::string(texts::kPasskeyInvalid) + "\n"},
        SettingCase{"PasskeyTooLong",
                    {"set", "passkey", "1000000"},
                    2,
                    "",
                    kRefusedPrefix + Joined({texts::kPasskeyTooLongPrefix, "1000000"}) + "\n"},
        SettingCase{
            "NameTooLong",
            {"set", "name", "seventeen-bytes!!"},
            2,
            "",
            kRefusedPrefix + Joined({texts::kBleNameTooLongPrefix, "seventeen-bytes!!"}) + "\n"},
        SettingCase{"VidPidZero",
                    {"set", "vidpid", "0", "5"},
                    2,
                    "",
                    kRefusedPrefix + std::string(texts::kVidPidZero) + "\n"},
        SettingCase{"VidPidTooLarge",
                    {"set", "vidpid", "65536", "5"},
                    2,
                    "",
                    kRefusedPrefix + std::string(texts::kVidPidInvalid) + "\n"},
        SettingCase{"StepsNotNumbers",
                    {"set", "steps", "x", "64"},
                    2,
                    "",
                    kRefusedPrefix + std::string(texts::kStepInvalid) + "\n"},
        SettingCase{"StepsOutOfRange",
                    {"set", "steps", "7", "64"},
                    2,
                    "",
                    kRefusedPrefix + std::string(texts::kStepOutOfRange) + "\n"},
        SettingCase{"NameUnchanged", {"set", "name", "ZEK-SIM"}, 0, "ok set name unchanged\n", ""}),
    [](const testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceCommandsTest, AcceptedSettingsReachTheDeviceWithTheDialogsConfirmation) {
  auto device = Plug(1);
  // Each accepted value prints the dialog's confirmation. The passkey appears zero-padded to six
  // digits, so 42 shows as 000042.
  EXPECT_EQ(Run({"set", "name", "Bob"}).out,
            kConfirmedPrefix + std::string(texts::kBleNameSet) + "\n");
  EXPECT_EQ(Run({"set", "passkey", "42"}).out,
            kConfirmedPrefix +
                Joined({texts::kPasskeySetPrefix, "000042", texts::kPasskeySetSuffix}) + "\n");
  // vidpid values are read as decimal only, so 0x10 is refused even though other commands accept
  // that syntax, while 16 succeeds.
  EXPECT_EQ(Run({"set", "vidpid", "0x10", "7"}).exit, 2) << "the dialogs read decimal only";
  EXPECT_EQ(Run({"set", "vidpid", "16", "7"}).out,
            kConfirmedPrefix + std::string(texts::kVidPidSet) + "\n");
  EXPECT_EQ(Run({"set", "steps", "8", "127"}).out,
            kConfirmedPrefix + std::string(texts::kStepSet) + "\n");
  // After the four accepted runs, the device holds every value that was set.
  const sim::SimSettings settings = device->Settings();
  EXPECT_EQ(settings.bleName, "Bob");
  EXPECT_EQ(settings.passkey, 42u);
  EXPECT_EQ(settings.vid, 16);
  EXPECT_EQ(settings.pid, 7);
  EXPECT_EQ(settings.stepMouse, 8);
  EXPECT_EQ(settings.stepTouch, 127);
}

TEST_F(DeviceCommandsTest, ResetRestartsTheDeviceWithItsOwnRand) {
  auto device = Plug(1);
  const ToolRun run = Run({"reset"});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "ok reset\n");
  // A reset prints "ok reset", and the device counts exactly one restart.
  EXPECT_EQ(device->ResetCount(), 1);
}

// --- Usage

TEST_F(DeviceCommandsTest, BadArgumentsAreRefusedBeforeAnythingIsSent) {
  auto device = Plug(1);
  // The cases cover a bad slot, a zero timeout, missing values, extra words, refused key values (3
  // and 232), malformed numbers ("--5", "+-5", "0x-5", "0x", a trailing space), an oversized
  // timeout and an empty slot. Each must exit 2 with nothing on out.
  const std::vector<std::vector<std::string>> cases = {{"--slot", "3", "status"},
                                                       {"--timeout", "0", "status"},
                                                       {"--serial"},
                                                       {"status", "extra"},
                                                       {"key"},
                                                       {"key", "3"},
                                                       {"key", "232"},
                                                       {"click", "side"},
                                                       {"move", "1"},
                                                       {"wheel", "40000"},
                                                       {"media", "0"},
                                                       {"set", "name"},
                                                       {"set", "colour", "red"},
                                                       {"script", "autorun", "maybe"},
                                                       {"--bogus", "1", "status"},
                                                       {"wheel", "--5"},
                                                       {"wheel", "+-5"},
                                                       {"move", "0x-5", "1"},
                                                       {"move", "-0x-5", "1"},
                                                       {"key", "0x"},
                                                       {"media", "5 "},
                                                       {"--timeout", "99999999999", "status"},
                                                       {"--slot", "", "status"}};
  for (const auto& args : cases) {
    const ToolRun run = Run(args);
    EXPECT_EQ(run.exit, 2) << testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
  }
  // Across all of these runs, the device received no frame.
  EXPECT_TRUE(device->ReceivedFrames().empty());
}

TEST(DeviceCommandsHelpTest, HelpDocumentsEveryCommandAndOutputLine) {
  std::ostringstream out, err;
  const std::vector<std::string> args = {"--help"};
  // --help alone exits 0 and prints every command's synopsis and output tag. Each piece is
  // searched for as a substring of out.
  ASSERT_EQ(RunZekTool(args, out, err), 0);
  for (const char* piece : {"zek-tool devices",
                            "zek-tool status | config",
                            "zek-tool script write FILE",
                            "zek-tool script restore",
                            "zek-tool script run | stop",
                            "zek-tool script autorun on | off",
                            "zek-tool key USAGE",
                            "zek-tool type TEXT",
                            "zek-tool click",
                            "zek-tool move DX DY",
                            "zek-tool wheel N",
                            "zek-tool media USAGE",
                            "set name TEXT",
                            "set passkey N",
                            "set vidpid VID PID",
                            "set steps MOUSE TOUCH",
                            "zek-tool reset",
                            "--serial S",
                            "--all",
                            "\"SERIAL: \"",
                            "The panel may have the same device open",
                            "--slot N",
                            "--timeout MS",
                            " admitted ",
                            " refused ",
                            " silent ",
                            " denied ",
                            "script-written TEXT",
                            "ok COMMAND ARGUMENTS",
                            "70-zek.rules"}) {
    EXPECT_NE(out.str().find(piece), std::string::npos) << piece;
  }
}

TEST(DeviceCommandsHelpTest, ABuildWithoutBackendReachesNoDevice) {
  std::ostringstream out, err;
  const std::vector<std::string> args = {"status"};
  // RunZekTool called without a backend reaches no device, so a device command exits 2 with this
  // message.
  EXPECT_EQ(RunZekTool(args, out, err), 2);
  EXPECT_EQ(err.str(), "zek-tool: this build reaches no devices\n");
}

}  // namespace
}  // namespace zek
