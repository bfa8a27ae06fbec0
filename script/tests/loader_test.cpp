#include "script/loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/check.h"
#include "script/tests/recording_boxes.h"

namespace zek {
namespace {

using testing_support::RecordingBoxes;
using testing_support::TShownBox;

std::vector<std::uint8_t> FileOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A row as "指令|参数1|参数2|参数3|注释".
std::string RowText(const TScriptRow& row) {
  return row.command + "|" + row.arguments[0] + "|" + row.arguments[1] + "|" + row.arguments[2] +
         "|" + row.note;
}

std::string Repeat(const std::string& line, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += line;
  return text;
}

struct LoadCase {
  const char* name;
  std::string file;
  ScriptLoadStatus status;
  std::vector<std::string> rows;
  bool enablesWrite;
  std::vector<TShownBox> boxes;
};

class LoadScriptTest : public testing::TestWithParam<LoadCase> {
 protected:
  std::unique_ptr<TScriptTable> table_ = std::make_unique<TScriptTable>();
  RecordingBoxes boxes_;
};

TEST_P(LoadScriptTest, GivesRowsBoxesAndWriteState) {
  const LoadCase& c = GetParam();
  const TScriptLoad load = LoadScript(FileOf(c.file), *table_, boxes_);
  EXPECT_EQ(load.status, c.status);
  std::vector<std::string> rows;
  for (const TScriptRow& row : load.rows) rows.push_back(RowText(row));
  EXPECT_EQ(rows, c.rows);
  EXPECT_EQ(load.enablesWrite, c.enablesWrite);
  EXPECT_EQ(boxes_.shown, c.boxes);
  EXPECT_TRUE(load.ReplacesList());
  EXPECT_EQ(table_->IsCompleteScript(), c.status == ScriptLoadStatus::Loaded);
}

TShownBox ScriptError(const std::string& text) {
  return {"脚本错误", text, BoxIcon::Warning};
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadScriptTest,
    testing::Values(LoadCase{"EmptyFile", "", ScriptLoadStatus::Loaded, {}, false, {}},
                    LoadCase{"BlankAndCommentLinesOnly",
                             "// first\r\n\r\n  \t// second  \r\n",
                             ScriptLoadStatus::Loaded,
                             {"||||first", "||||", "||||second"},
                             false,
                             {}},
                    LoadCase{"BlanksAndCommentGiveEmptyCommand",
                             "    //  注释 ",
                             ScriptLoadStatus::Loaded,
                             {"||||注释"},
                             false,
                             {}},
                    LoadCase{"DelayWithCommentRightAfter",
                             "delay 100// wait a bit",
                             ScriptLoadStatus::Loaded,
                             {"delay|100|0|0|wait a bit"},
                             true,
                             {}},
                    // Only the first "//" starts the comment.
                    LoadCase{"FirstDoubleSlash",
                             "end // a // b",
                             ScriptLoadStatus::Loaded,
                             {"end|0|0|0|a // b"},
                             true,
                             {}},
                    LoadCase{"FourthArgumentNeverConverted",
                             "keydown 4,5,6,x",
                             ScriptLoadStatus::Loaded,
                             {"keydown|4|5|6|"},
                             true,
                             {}},
                    LoadCase{"HexConsumer",
                             "consumer 0x20\nconsumer $20",
                             ScriptLoadStatus::Loaded,
                             {"consumer|32|0|0|", "consumer|32|0|0|"},
                             true,
                             {}},
                    // An "end" line in the middle is shown like any other line.
                    LoadCase{"EndInTheMiddle",
                             "keydown 4\nend\nkeyup 4",
                             ScriptLoadStatus::Loaded,
                             {"keydown|4|0|0|", "end|0|0|0|", "keyup|4|0|0|"},
                             true,
                             {}},
                    LoadCase{"ErrorOnFifthLine",
                             "// a\n\n   \n// b\nDelay 100\n",
                             ScriptLoadStatus::LinesFailed,
                             {},
                             false,
                             {ScriptError("不能识别的指令 (行5)")}},
                    LoadCase{"ThreeFaultyLines",
                             "keydown\nend\nfoo\nwheel 16\nend",
                             ScriptLoadStatus::LinesFailed,
                             {},
                             false,
                             {ScriptError("指令的参数不足 (行1)"),
                              ScriptError("不能识别的指令 (行3)"),
                              {"参数错误", "参数超过范围 (行4)", BoxIcon::Warning}}}),
    [](const auto& info) { return std::string(info.param.name); });

class LoadScriptTableTest : public testing::Test {
 protected:
  const TScriptLines& Lines() const { return table_->ScriptLines(); }

  std::unique_ptr<TScriptTable> table_ = std::make_unique<TScriptTable>();
  RecordingBoxes boxes_;
};

TEST_F(LoadScriptTableTest, EveryLineGetsAnEntryThenTheEndMarker) {
  // An earlier, longer script must leave nothing behind.
  LoadScript(FileOf(Repeat("keydown 4 // old\n", 20)), *table_, boxes_);
  LoadScript(FileOf("pointer -4096 4096 7 // move\n\n// note\nbad\n"), *table_, boxes_);

  EXPECT_EQ(Lines()[0].cmd, "pointer");
  EXPECT_EQ(Lines()[0].data, (TScriptArguments{-4096, 4096, 7}));
  EXPECT_EQ(Lines()[0].note, "move");
  EXPECT_EQ(Lines()[1].cmd, "");
  EXPECT_EQ(Lines()[2].note, "note");
  // The failed line keeps an empty cmd.
  EXPECT_EQ(Lines()[3].cmd, "");
  EXPECT_EQ(Lines()[4].cmd, "end");
  EXPECT_EQ(Lines()[4].data, (TScriptArguments{0, 0, 0}));
  for (std::size_t i = 5; i < kScriptTableSize; ++i) {
    ASSERT_EQ(Lines()[i].cmd, "") << i;
    ASSERT_EQ(Lines()[i].data, (TScriptArguments{0, 0, 0})) << i;
    ASSERT_EQ(Lines()[i].note, "") << i;
  }
  // A failing line makes the table unfit for writing.
  EXPECT_FALSE(table_->IsCompleteScript());
}

TEST_F(LoadScriptTableTest, NonIntegerStopsTheLoadWithoutEndMarker) {
  ASSERT_TRUE(LoadScript(FileOf("end\nend\nend\nend"), *table_, boxes_).enablesWrite);
  ASSERT_TRUE(table_->IsCompleteScript());

  try {
    LoadScript(FileOf("keydown 4 // k\ndelay 100,\nkeyup 4\n"), *table_, boxes_);
    FAIL() << "the load went on";
  } catch (const ScriptConversionError& error) {
    EXPECT_STREQ(error.what(), "'' is not a valid integer value.");
  }
  EXPECT_EQ(Lines()[0].cmd, "keydown");
  EXPECT_EQ(Lines()[0].note, "k");
  // The faulty line and everything after it stay empty: no end marker anywhere.
  for (std::size_t i = 1; i < kScriptTableSize; ++i) ASSERT_EQ(Lines()[i].cmd, "") << i;
  EXPECT_FALSE(table_->IsCompleteScript());
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(LoadScriptTableTest, LargestFileEndingInCrLfLoads) {
  const TScriptLoad load =
      LoadScript(FileOf(Repeat("keydown 4\r\n", kMaxScriptLines)), *table_, boxes_);
  EXPECT_EQ(load.status, ScriptLoadStatus::Loaded);
  EXPECT_EQ(load.rows.size(), kMaxScriptLines);
  EXPECT_TRUE(load.enablesWrite);
  EXPECT_EQ(Lines()[kMaxScriptLines - 1].cmd, "keydown");
  EXPECT_EQ(Lines()[kMaxScriptLines].cmd, "end");
  EXPECT_TRUE(table_->IsCompleteScript());
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(LoadScriptTableTest, TooLongFileIsRefusedBeforeAnythingChanges) {
  LoadScript(FileOf("delay 5 // kept"), *table_, boxes_);
  ASSERT_TRUE(table_->IsCompleteScript());

  // 891 lines, the last without a line end.
  const std::string file = Repeat("keydown 4\n", kMaxScriptLines) + "keyup 4";
  const TScriptLoad load = LoadScript(FileOf(file), *table_, boxes_);

  EXPECT_EQ(load.status, ScriptLoadStatus::TooLong);
  EXPECT_FALSE(load.ReplacesList());
  EXPECT_TRUE(load.rows.empty());
  EXPECT_FALSE(load.enablesWrite);
  EXPECT_EQ(boxes_.shown,
            (std::vector<TShownBox>{{"脚本错误", "脚本超过890行，未载入。", BoxIcon::Warning}}));
  EXPECT_EQ(Lines()[0].cmd, "delay");
  EXPECT_EQ(Lines()[0].note, "kept");
  EXPECT_EQ(Lines()[1].cmd, "end");
  EXPECT_EQ(Lines()[2].cmd, "");
  EXPECT_TRUE(table_->IsCompleteScript());
}

TEST_F(LoadScriptTableTest, Utf16FileWithBomLoads) {
  const std::u16string text = u"consumer 233 // 音量+\r\nend";
  std::vector<std::uint8_t> file = {0xFF, 0xFE};
  for (char16_t unit : text) {
    file.push_back(static_cast<std::uint8_t>(unit));
    file.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  const TScriptLoad load = LoadScript(file, *table_, boxes_);
  ASSERT_EQ(load.rows.size(), 2u);
  EXPECT_EQ(RowText(load.rows[0]), "consumer|233|0|0|音量+");
  EXPECT_EQ(RowText(load.rows[1]), "end|0|0|0|");
}

}  // namespace
}  // namespace zek
