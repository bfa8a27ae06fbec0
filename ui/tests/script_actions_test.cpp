// The script page: loading a file into the list, writing it into the device, the
// restore of the default script, the run switch and the auto-run menu item.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "core/senders.h"
#include "protocol/frame.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

using Box = RecordingPanelView::Box;
using Rows = std::vector<ScriptListRow>;

constexpr std::uint8_t kWriteScript = 0x45;
constexpr std::uint8_t kRunScript = 0x41;
constexpr std::uint8_t kAutoScript = 0x49;

// A script frame: payload = frame index, then the 8-byte records.
Bytes ScriptFrame(std::uint8_t index, const std::vector<Bytes>& records) {
  Bytes payload{index};
  for (const Bytes& record : records) payload.insert(payload.end(), record.begin(), record.end());
  return FrameBytes(kWriteScript, payload);
}

// Records: opcode, 0, then arguments 1 … 3 as 16-bit little-endian.
const Bytes kEndRecord{0xFF, 0, 0, 0, 0, 0, 0, 0};
const Bytes kKeydown4{0x10, 0, 0x04, 0, 0, 0, 0, 0};

class ScriptTest : public PanelSimTest {
 protected:
  void Load(const std::string& text) {
    const std::string path = "script" + std::to_string(++loads_) + ".txt";
    files_.Put(path, text);
    view_.fileAnswers.push_back(path);
    panel_->OpenFileClicked();
  }
  // Loads the script and writes it; the frames the device received.
  std::vector<Bytes> Write(const std::string& text) {
    Load(text);
    ForgetFrames();
    panel_->DownloadClicked();
    return Frames(*devices_.front());
  }

  int loads_ = 0;
};

// --- Loading into the list

struct LoadCase {
  const char* name;
  std::string text;
  bool preload;  // a one-line script loaded before: a row, and writing enabled
  Rows rows;
  std::vector<Box> boxes;
  bool writeEnabled;
};

// The row in test names and failure messages.
void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

class ScriptLoadTest : public ScriptTest, public ::testing::WithParamInterface<LoadCase> {};

const ScriptListRow kPreloadedRow{"keydown", "4", "0", "0", "first"};

TEST_P(ScriptLoadTest, FillsTheListOrShowsWhatFailed) {
  const LoadCase& c = GetParam();
  CreateServed();
  if (c.preload) {
    Load("keydown 4 // first");
    ASSERT_EQ(view_.listRows, Rows{kPreloadedRow});
    ASSERT_TRUE(view_.downloadEnabled);
  }
  Load(c.text);
  EXPECT_EQ(view_.listRows, c.rows);
  EXPECT_EQ(view_.boxes, c.boxes);
  EXPECT_EQ(view_.downloadEnabled, c.writeEnabled);
}

Box ScriptError(std::string text) {
  return {"脚本错误", std::move(text), BoxIcon::Warning};
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScriptLoadTest,
    ::testing::Values(
        LoadCase{"EmptyFileEmptiesTheList", "", true, {}, {}, true},
        LoadCase{"EmptyFileEnablesNoWrite", "", false, {}, {}, false},
        LoadCase{"BlankAndCommentLinesOnly",
                 "\n// one\n   //  two  \r\n",
                 false,
                 {{"", "", "", "", ""}, {"", "", "", "", "one"}, {"", "", "", "", "two"}},
                 {},
                 false},
        LoadCase{"DelayWithCommentRightAfterIt",
                 "delay 100//wait here",
                 false,
                 {{"delay", "100", "0", "0", "wait here"}},
                 {},
                 true},
        LoadCase{"CapitalisedKeywordIsUnknown",
                 "Delay 100",
                 true,
                 {},
                 {ScriptError("不能识别的指令 (行1)")},
                 true},
        LoadCase{"KeydownWithoutArgument",
                 "keydown",
                 true,
                 {},
                 {ScriptError("指令的参数不足 (行1)")},
                 true},
        LoadCase{"RepeatWithOneArgument",
                 "repeat 3",
                 true,
                 {},
                 {ScriptError("指令的参数不足 (行1)")},
                 true},
        LoadCase{"EndWithoutArgumentsPasses", "end", false, {{"end", "0", "0", "0", ""}}, {}, true},
        LoadCase{"ThreeFaultyLinesThreeBoxesEmptyList",
                 "Delay 1\nkeydown 4\nkeydown\nwheel 16",
                 true,
                 {},
                 {ScriptError("不能识别的指令 (行1)"), ScriptError("指令的参数不足 (行3)"),
                  Box{"参数错误", "参数超过范围 (行4)", BoxIcon::Warning}},
                 true},
        LoadCase{"ErrorOnTheFifthLineAfterBlankAndCommentLines",
                 "\n// a\n\n   // b\nfoo 1",
                 true,
                 {},
                 {ScriptError("不能识别的指令 (行5)")},
                 true},
        LoadCase{"EndInTheMiddleIsShownLikeAnyLine",
                 "keydown 4\nend\nkeyup 4",
                 false,
                 {{"keydown", "4", "0", "0", ""},
                  {"end", "0", "0", "0", ""},
                  {"keyup", "4", "0", "0", ""}},
                 {},
                 true},
        // The load stops: the list keeps its rows, writing keeps its state.
        LoadCase{"ArgumentThatIsNoIntegerStopsTheLoad",
                 "delay 100,",
                 true,
                 {kPreloadedRow},
                 {Box{"ZEK", "'' is not a valid integer value.", BoxIcon::Error}},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptTest, CancelledDialogChangesNothing) {
  CreateServed();
  Load("keydown 4 // first");
  view_.fileAnswers.push_back(std::nullopt);
  panel_->OpenFileClicked();
  EXPECT_EQ(view_.fileDialogs, 2);
  EXPECT_EQ(view_.listRows, Rows{kPreloadedRow});
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(ScriptTest, AFileThatCannotBeReadShowsTheSystemsTextAndChangesNothing) {
  CreateServed();
  Load("keydown 4 // first");
  view_.fileAnswers.push_back("missing.txt");
  panel_->OpenFileClicked();
  EXPECT_EQ(
      view_.boxes,
      (std::vector<Box>{{"ZEK", std::string(MemoryScriptFiles::kMissingText), BoxIcon::Error}}));
  EXPECT_EQ(view_.listRows, Rows{kPreloadedRow});
  EXPECT_EQ(panel_->ScriptTable().ScriptLines()[0].cmd, "keydown");
}

TEST_F(ScriptTest, AnEmptyFileLeavesOnlyTheEndMarker) {
  CreateServed();
  Load("keydown 4");
  Load("");
  EXPECT_EQ(panel_->ScriptTable().ScriptLines()[0].cmd, "end");
  EXPECT_EQ(panel_->ScriptTable().ScriptLines()[1].cmd, "");
}

// --- Writing into the device

struct WriteCase {
  const char* name;
  std::string text;
  std::vector<Bytes> frames;
  int linesReported;  // by the device's answer
};

// The row in test names and failure messages.
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

class ScriptWriteTest : public ScriptTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ScriptWriteTest, SendsTheFramesAndTheDeviceConfirms) {
  const WriteCase& c = GetParam();
  const auto device = Plug(1);
  CreateServed();
  Load("keydown 4");  // enables writing, also for an empty file after it

  EXPECT_EQ(Write(c.text), c.frames);
  ASSERT_TRUE(PumpUntil([&] { return !view_.boxes.empty(); }));
  EXPECT_EQ(view_.boxes,
            (std::vector<Box>{{"脚本", "写入脚本完成 (" + std::to_string(c.linesReported) + "行)",
                               BoxIcon::Information}}));
  EXPECT_FALSE(device->HasDefaultScript());
}

std::string Lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

std::vector<Bytes> Records(const Bytes& record, int count) {
  return std::vector<Bytes>(static_cast<std::size_t>(count), record);
}

std::vector<Bytes> Append(std::vector<Bytes> records, const Bytes& last) {
  records.push_back(last);
  return records;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptWriteTest,
    ::testing::Values(
        // 00 45 09 00 | FF 00 00 00 00 00 00 00 | B3
        WriteCase{
            "OnlyTheEndMarker", "", {{0x00, 0x45, 0x09, 0x00, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0xB3}}, 0},
        WriteCase{"OneKeydown",
                  "keydown 4",
                  {{0x00, 0x45, 0x11, 0x00, 0x10, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
                    0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xBF}},
                  1},
        WriteCase{"ArgumentsAsLow16BitsLittleEndian",
                  "delay 500\npointer -4096 4096 0\nwheel -1",
                  {ScriptFrame(0, {{0x08, 0, 0xF4, 0x01, 0, 0, 0, 0},
                                   {0x22, 0, 0x00, 0xF0, 0x00, 0x10, 0, 0},
                                   {0x23, 0, 0xFF, 0xFF, 0, 0, 0, 0},
                                   kEndRecord})},
                  3},
        WriteCase{"SevenRecordsThenAnEmptyFinalFrame",
                  Lines("keydown 4", 6),
                  {ScriptFrame(0, Append(Records(kKeydown4, 6), kEndRecord)), ScriptFrame(1, {})},
                  6},
        WriteCase{"EightRecordsThenTheEndRecordAlone",
                  Lines("keydown 4", 7),
                  {ScriptFrame(0, Records(kKeydown4, 7)), ScriptFrame(1, {kEndRecord})},
                  7},
        WriteCase{"BlankAndCommentLinesChangeNothing",
                  "\n// a\nkeydown 4\n\n   // b\n",
                  {ScriptFrame(0, {kKeydown4, kEndRecord})},
                  1},
        WriteCase{"NothingAfterAnEndLine",
                  "keydown 4\nend\nkeyup 4",
                  {ScriptFrame(0, {kKeydown4, kEndRecord})},
                  1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptTest, TheLargestScriptTakes127FullFramesAndAFinalOneWithTwoRecords) {
  const auto device = Plug(1);
  CreateServed();
  const std::vector<Bytes> frames = Write(Lines("keyup 5", 890));
  ASSERT_EQ(frames.size(), 128u);
  for (std::size_t i = 0; i < 127; ++i) {
    ASSERT_EQ(frames[i][2], 57) << "payload length of full frame " << i;
    ASSERT_EQ(frames[i][3], i) << "frame index";
  }
  EXPECT_EQ(frames[127], ScriptFrame(127, {{0x11, 0, 0x05, 0, 0, 0, 0, 0}, kEndRecord}));
  EXPECT_EQ(device->StoredScript().size(), 891u);
}

TEST_F(ScriptTest, WritingWhileTheScriptRunsStopsItFirstAndLeavesTheSwitchOff) {
  const auto device = Plug(1);
  device->SetScriptState(true, 0);
  CreateServed();
  ASSERT_TRUE(view_.SwitchOn(Switch::Script));
  ASSERT_TRUE(EntryOf(*device)->isRunScript);

  EXPECT_EQ(Write("keydown 4"), (std::vector<Bytes>{FrameBytes(kRunScript, {0x00}),
                                                    ScriptFrame(0, {kKeydown4, kEndRecord})}));
  EXPECT_FALSE(view_.SwitchOn(Switch::Script));
  EXPECT_FALSE(EntryOf(*device)->isRunScript);
}

TEST_F(ScriptTest, AStoppedLoadWritesNothing) {
  const auto device = Plug(1);
  CreateServed();
  Load("keydown 4");
  // Stops at its third line: the table has no end marker and lines are missing.
  EXPECT_TRUE(Write("keydown 4\nkeyup 4\ndelay x\nkeydown 5").empty());
  EXPECT_TRUE(device->HasDefaultScript());
}

TEST_F(ScriptTest, RestoreSendsTheRequestAndTheDeviceConfirms) {
  const auto device = Plug(1);
  CreateServed();
  Write("keydown 4");
  ASSERT_TRUE(PumpUntil([&] { return !view_.boxes.empty(); }));
  view_.boxes.clear();
  ForgetFrames();

  panel_->EraseScriptClicked();
  // payload length 1, frame index 0, no record
  EXPECT_EQ(Frames(*device), (std::vector<Bytes>{{0x00, 0x45, 0x01, 0x00, 0x44}}));
  ASSERT_TRUE(PumpUntil([&] { return !view_.boxes.empty(); }));
  EXPECT_EQ(view_.boxes, (std::vector<Box>{{"脚本", "还原默认脚本完成", BoxIcon::Information}}));
  EXPECT_TRUE(device->HasDefaultScript());
  EXPECT_TRUE(view_.switchChanges.empty()) << "the run switch is not touched";
}

TEST_F(ScriptTest, RestoreAndWriteWithoutDeviceSendNothing) {
  CreateServed();
  Load("keydown 4");
  panel_->EraseScriptClicked();
  panel_->DownloadClicked();
  EXPECT_TRUE(view_.boxes.empty());
  EXPECT_EQ(Engine().CurDevPara(), nullptr);
}

// --- Run switch and auto-run item

TEST_F(ScriptTest, TheRunSwitchTellsTheDeviceOnlyWhatItDoesNotKnow) {
  const auto device = Plug(1);
  CreateServed();
  view_.Flip(*panel_, Switch::Script);
  view_.switchChanges.clear();
  EXPECT_EQ(Frames(*device), (std::vector<Bytes>{FrameBytes(kRunScript, {0x01})}));
  EXPECT_TRUE(device->ScriptRunning());

  // The device's own status repeats the state: the switch stays, nothing echoes.
  device->SetScriptState(true, 9);
  ForgetFrames();
  panel_->TimerTick();
  ASSERT_TRUE(PumpUntil([&] { return view_.loopCountText == "循环次数：9"; }));
  EXPECT_EQ(view_.switchChanges, (std::vector<std::string>{})) << "already on: no change, no click";
  EXPECT_EQ(Codes(*device), (std::vector<std::uint8_t>{kCmdQueryStatus}));
  EXPECT_TRUE(view_.SwitchOn(Switch::Script));

  ForgetFrames();
  view_.Flip(*panel_, Switch::Script);
  EXPECT_EQ(Frames(*device), (std::vector<Bytes>{FrameBytes(kRunScript, {0x00})}));
  EXPECT_FALSE(device->ScriptRunning());
}

TEST_F(ScriptTest, TheDeviceStoppingItsScriptTurnsTheSwitchOffWithoutEcho) {
  const auto device = Plug(1);
  CreateServed();
  view_.Flip(*panel_, Switch::Script);
  device->SetScriptState(false, 3);
  ForgetFrames();
  panel_->TimerTick();
  ASSERT_TRUE(PumpUntil([&] { return view_.loopCountText == "循环次数：3"; }));
  EXPECT_FALSE(view_.SwitchOn(Switch::Script));
  EXPECT_EQ(Codes(*device), (std::vector<std::uint8_t>{kCmdQueryStatus}));
}

TEST_F(ScriptTest, FlippingTheRunSwitchOnWithoutDeviceSpringsBack) {
  CreateServed();
  view_.Flip(*panel_, Switch::Script);
  EXPECT_FALSE(view_.SwitchOn(Switch::Script));
  EXPECT_EQ(view_.switchChanges, (std::vector<std::string>{"Script off"}));
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(ScriptTest, TheAutoRunItemFlipsTheDevicesSetting) {
  const auto device = Plug(1);
  CreateServed();
  view_.popupAnswers = {PopupItem::AutoScript};
  Click(DeviceNode(0), MouseButton::Right);
  EXPECT_FALSE(view_.popups.back().autoScriptChecked);
  EXPECT_EQ(Frames(*device), (std::vector<Bytes>{FrameBytes(kAutoScript, {0x01})}));
  EXPECT_TRUE(device->Settings().autoScript);

  ForgetFrames();
  view_.popupAnswers = {PopupItem::AutoScript};
  Click(DeviceNode(0), MouseButton::Right);
  EXPECT_TRUE(view_.popups.back().autoScriptChecked);
  EXPECT_EQ(Frames(*device), (std::vector<Bytes>{FrameBytes(kAutoScript, {0x00})}));
  EXPECT_FALSE(device->Settings().autoScript);
}

TEST_F(ScriptTest, TheAutoRunItemSendsNothingWhenTheDeviceReportedTheNewStateMeanwhile) {
  const auto device = Plug(1);
  CreateServed();
  sim::SimSettings settings = device->Settings();
  settings.autoScript = true;
  device->SetSettings(settings);
  // The menu is modal: the device's configuration arrives while it is open.
  view_.whilePopupOpen = [&] {
    CmdQueryConfig(EntryOf(*device).get());
    ASSERT_TRUE(PumpUntil([&] { return EntryOf(*device)->autoScript; }));
  };
  view_.popupAnswers = {PopupItem::AutoScript};
  Click(DeviceNode(0), MouseButton::Right);
  EXPECT_EQ(Codes(*device), (std::vector<std::uint8_t>{kCmdQueryConfig}));
}

}  // namespace
}  // namespace zek::uitest
