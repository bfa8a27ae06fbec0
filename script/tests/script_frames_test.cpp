#include "script/script_frames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/check.h"
#include "script/loader.h"
#include "script/script_record.h"
#include "script/tests/recording_boxes.h"

namespace zek {
namespace {

using testing_support::RecordingBoxes;

// A 61-byte frame: the given leading bytes, then zeros.
TFrame FrameOf(std::initializer_list<std::uint8_t> head) {
  TFrame frame{};
  std::copy(head.begin(), head.end(), frame.begin());
  return frame;
}

std::string Repeat(const std::string& line, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += line;
  return text;
}

class ScriptFramesTest : public testing::Test {
 protected:
  std::vector<TFrame> FramesOf(const std::string& file) {
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    LoadScript(bytes, *table_, boxes_);
    return BuildScriptFrames(*table_);
  }

  std::unique_ptr<TScriptTable> table_ = std::make_unique<TScriptTable>();
  RecordingBoxes boxes_;
};

struct RecordCase {
  TScript entry;
  TScriptRecord record;
};

class EncodeScriptRecordTest : public testing::TestWithParam<RecordCase> {};

TEST_P(EncodeScriptRecordTest, WritesOpcodeZeroAndLow16BitsOfEachArgument) {
  EXPECT_EQ(EncodeScriptRecord(GetParam().entry), GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncodeScriptRecordTest,
    testing::Values(
        //                                opcode 0     arg 1       arg 2       arg 3
        RecordCase{{"delay", {500, 0, 0}, ""}, {0x08, 0x00, 0xF4, 0x01, 0x00, 0x00, 0x00, 0x00}},
        RecordCase{{"pointer", {-4096, 4096, 0}, ""},
                   {0x22, 0x00, 0x00, 0xF0, 0x00, 0x10, 0x00, 0x00}},
        RecordCase{{"wheel", {-1, 0, 0}, ""}, {0x23, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        RecordCase{{"touch", {3840, -5, -1}, ""}, {0x40, 0x00, 0x00, 0x0F, 0xFB, 0xFF, 0xFF, 0xFF}},
        // Unchecked values beyond 16 bits lose their upper bits.
        RecordCase{{"repeat", {70000, -70000, 0}, ""},
                   {0x01, 0x00, 0x70, 0x11, 0x90, 0xEE, 0x00, 0x00}},
        RecordCase{{"end", {0, 0, 0}, ""}, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}));

TEST(EncodeScriptRecord, EntryWithoutKeywordGivesNoRecord) {
  EXPECT_FALSE(EncodeScriptRecord(TScript{}).has_value());
  EXPECT_FALSE(EncodeScriptRecord(TScript{"End", {}, ""}).has_value());
}

TEST_F(ScriptFramesTest, EmptyFileSendsOnlyTheEndRecord) {
  EXPECT_EQ(FramesOf(""), (std::vector<TFrame>{FrameOf({
                              0x00, 0x45, 0x09, 0x00,                          // id, code, n, index
                              0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // end record
                              0xB3,                                            // check byte
                          })}));
}

TEST_F(ScriptFramesTest, OneKeydownLine) {
  EXPECT_EQ(FramesOf("keydown 4"), (std::vector<TFrame>{FrameOf({
                                       0x00, 0x45, 0x11, 0x00,                          // header
                                       0x10, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,  // keydown 4
                                       0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // end
                                       0xBF,                                            // check
                                   })}));
}

TEST_F(ScriptFramesTest, SevenRecordsFillAFrameAndAnEmptyFinalFrameFollows) {
  const std::vector<TFrame> frames =
      FramesOf("delay 500\npointer -4096 4096 0\nwheel -1\nkeydown 4\nkeyup 4\nconsumer 233\n");
  EXPECT_EQ(frames, (std::vector<TFrame>{
                        FrameOf({
                            0x00, 0x45, 0x39, 0x00,                          // n 57, index 0
                            0x08, 0x00, 0xF4, 0x01, 0x00, 0x00, 0x00, 0x00,  // delay 500
                            0x22, 0x00, 0x00, 0xF0, 0x00, 0x10, 0x00, 0x00,  // pointer
                            0x23, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,  // wheel -1
                            0x10, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,  // keydown 4
                            0x11, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,  // keyup 4
                            0x30, 0x00, 0xE9, 0x00, 0x00, 0x00, 0x00, 0x00,  // consumer 233
                            0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // end
                            0x47,                                            // check, offset 60
                        }),
                        FrameOf({0x00, 0x45, 0x01, 0x01, 0x45}),  // index 1, no record
                    }));
}

TEST_F(ScriptFramesTest, EightRecordsPutTheEndRecordInTheFinalFrame) {
  const std::vector<TFrame> frames = FramesOf(Repeat("keydown 4\n", 7));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0][2], 57);  // full
  EXPECT_EQ(frames[0][3], 0);
  EXPECT_EQ(frames[0][60], 0x68);
  EXPECT_EQ(frames[1], FrameOf({
                           0x00, 0x45, 0x09, 0x01,                          // index 1
                           0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // end
                           0xB2,                                            // check
                       }));
}

TEST_F(ScriptFramesTest, BlankAndCommentLinesChangeNothing) {
  const std::vector<TFrame> plain = FramesOf(Repeat("keydown 4\nkeyup 4\n", 5));
  const std::vector<TFrame> spaced =
      FramesOf(Repeat("\n// press\nkeydown 4 // down\n\n   \nkeyup 4\n", 5));
  EXPECT_EQ(spaced, plain);
}

TEST_F(ScriptFramesTest, LargestScriptSends128Frames) {
  const std::vector<TFrame> frames = FramesOf(Repeat("keydown 4\r\n", kMaxScriptLines));
  ASSERT_EQ(frames.size(), 128u);
  for (std::size_t i = 0; i < 127; ++i) {
    ASSERT_EQ(frames[i][2], 57) << i;
    ASSERT_EQ(frames[i][3], i) << i;
  }
  EXPECT_EQ(frames[127], FrameOf({
                             0x00, 0x45, 0x11, 0x7F,                          // index 127
                             0x10, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,  // keydown 4
                             0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // end
                             0xC0,                                            // check
                         }));
}

TEST_F(ScriptFramesTest, NothingAfterAnEndLineIsSent) {
  EXPECT_EQ(FramesOf("keydown 4\nend\nkeyup 4\nkeyup 5\n"), FramesOf("keydown 4\n"));
}

TEST_F(ScriptFramesTest, TableWithFailedLineGivesNoFrame) {
  ASSERT_FALSE(FramesOf("keydown 4").empty());
  EXPECT_TRUE(FramesOf("keydown 4\nwheel 16\n").empty());
}

TEST_F(ScriptFramesTest, TableOfStoppedLoadGivesNoFrame) {
  ASSERT_FALSE(FramesOf("keydown 4").empty());
  const std::string stopped = "keydown 4\ndelay x\n";
  EXPECT_THROW(
      LoadScript(std::vector<std::uint8_t>(stopped.begin(), stopped.end()), *table_, boxes_),
      ScriptConversionError);
  EXPECT_TRUE(BuildScriptFrames(*table_).empty());
}

TEST(WalkScriptFrames, EndsAtTheLastEntryWithoutEndMarker) {
  auto lines = std::make_unique<TScriptLines>();
  for (TScript& entry : *lines) entry = {"keydown", {4, 0, 0}, ""};
  const std::vector<TFrame> frames = WalkScriptFrames(*lines);
  ASSERT_EQ(frames.size(), 128u);
  EXPECT_EQ(frames[126][3], 126);
  EXPECT_EQ(frames[127], FrameOf({
                             0x00, 0x45, 0x11, 0x7F,                          // index 127
                             0x10, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,  // keydown 4
                             0x10, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,  // keydown 4
                             0x2B,                                            // check
                         }));
}

TEST(BuildRestoreDefaultScriptFrame, IsIndexZeroWithoutRecord) {
  EXPECT_EQ(BuildRestoreDefaultScriptFrame(), FrameOf({0x00, 0x45, 0x01, 0x00, 0x44}));
}

}  // namespace
}  // namespace zek
