#include "script/check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "script/fields.h"
#include "script/tests/recording_boxes.h"

namespace zek {
namespace {

using testing_support::RecordingBoxes;
using testing_support::TShownBox;

// The boxes a faulty line 3 shows (line index 2).
const TShownBox kUnknown{"脚本错误", "不能识别的指令 (行3)", BoxIcon::Warning};
const TShownBox kTooFew{"脚本错误", "指令的参数不足 (行3)", BoxIcon::Warning};
const TShownBox kOutOfRange{"参数错误", "参数超过范围 (行3)", BoxIcon::Warning};

struct CheckCase {
  const char* line;
  std::optional<TShownBox> box;  // nullopt: the line passes
};

class CheckScriptLineTest : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckScriptLineTest, PassesOrShowsOneBox) {
  RecordingBoxes boxes;
  const std::vector<std::string> fields = SplitScriptFields(GetParam().line);
  const bool passed = CheckScriptLine(fields, 2, boxes);
  EXPECT_EQ(passed, !GetParam().box.has_value());
  if (GetParam().box) {
    EXPECT_EQ(boxes.shown, std::vector<TShownBox>{*GetParam().box});
  } else {
    EXPECT_TRUE(boxes.shown.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckScriptLineTest,
    testing::Values(
        CheckCase{"", std::nullopt},  // no field
        CheckCase{"end", std::nullopt}, CheckCase{"delay 100", std::nullopt},
        // Keywords compare case-sensitively.
        CheckCase{"Delay 100", kUnknown},
        CheckCase{"foo x", kUnknown},  // the keyword is judged before any argument
        CheckCase{"keydown", kTooFew}, CheckCase{"repeat 1", kTooFew},
        CheckCase{"repeat x", kTooFew},  // the count is judged before conversion
        CheckCase{"pointer 1", kTooFew}, CheckCase{"touch 1", kTooFew},
        CheckCase{"repeat 1 99999", std::nullopt},  // repeat is not range-checked
        CheckCase{"param 9", kOutOfRange}, CheckCase{"param 10", std::nullopt},
        CheckCase{"param 255", std::nullopt}, CheckCase{"param 256", kOutOfRange},
        CheckCase{"delay 0", kOutOfRange}, CheckCase{"delay 1", std::nullopt},
        CheckCase{"delay 59999", std::nullopt}, CheckCase{"delay 60000", kOutOfRange},
        CheckCase{"delay 100 255", std::nullopt}, CheckCase{"delay 100 -7", std::nullopt},
        CheckCase{"delay 100 256", kOutOfRange}, CheckCase{"keydown 3", kOutOfRange},
        CheckCase{"keydown 4", std::nullopt}, CheckCase{"keyup 255", std::nullopt},
        CheckCase{"keyup 256", kOutOfRange},
        CheckCase{"keydown 4 99999", std::nullopt},  // a second argument is not checked
        CheckCase{"keydown 4 5 6 x", std::nullopt},  // a fourth argument is never converted
        CheckCase{"mousedown 0", kOutOfRange}, CheckCase{"mousedown 1", std::nullopt},
        CheckCase{"mouseup 5", std::nullopt}, CheckCase{"mousedown 6", kOutOfRange},
        CheckCase{"pointer 4096 -4096", std::nullopt},
        CheckCase{"pointer -4096 4096 255", std::nullopt}, CheckCase{"pointer 4097 0", kOutOfRange},
        CheckCase{"pointer 0 -4097", kOutOfRange}, CheckCase{"pointer 0 0 256", kOutOfRange},
        CheckCase{"pointer 0 0 -1000", std::nullopt}, CheckCase{"wheel -15", std::nullopt},
        CheckCase{"wheel 15", std::nullopt}, CheckCase{"wheel 16", kOutOfRange},
        CheckCase{"wheel -16", kOutOfRange}, CheckCase{"consumer 31", kOutOfRange},
        CheckCase{"consumer 0x20", std::nullopt}, CheckCase{"consumer $20", std::nullopt},
        CheckCase{"consumer 4096", std::nullopt}, CheckCase{"consumer 4097", kOutOfRange},
        CheckCase{"touch -5 -5", std::nullopt}, CheckCase{"touch 3841 0", kOutOfRange},
        CheckCase{"touch 0 3841", kOutOfRange}, CheckCase{"touch 3840 3840 255", std::nullopt},
        CheckCase{"touch 0 0 256", kOutOfRange}));

struct ConversionCase {
  const char* line;
  const char* what;
};

class ConversionErrorTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionErrorTest, StopsWithTheFieldInTheText) {
  RecordingBoxes boxes;
  const std::vector<std::string> fields = SplitScriptFields(GetParam().line);
  try {
    CheckScriptLine(fields, 0, boxes);
    ADD_FAILURE() << "no conversion error for " << GetParam().line;
  } catch (const ScriptConversionError& error) {
    EXPECT_STREQ(error.what(), GetParam().what);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ConversionErrorTest,
                         testing::Values(
                             // A trailing comma gives an empty field.
                             ConversionCase{"delay 100,", "'' is not a valid integer value."},
                             ConversionCase{"delay abc", "'abc' is not a valid integer value."},
                             // Conversion of every argument comes before the range rule.
                             ConversionCase{"keydown 300 x", "'x' is not a valid integer value."},
                             ConversionCase{"touch 1 2 0x", "'0x' is not a valid integer value."},
                             ConversionCase{"keydown \"4 5\"",
                                            "'4 5' is not a valid integer value."}));

TEST(ConvertScriptArguments, MissingArgumentsAreZeroAndHexIsRead) {
  const std::vector<std::string> fields = SplitScriptFields("consumer $20");
  EXPECT_EQ(ConvertScriptArguments(fields), (TScriptArguments{32, 0, 0}));
  const std::vector<std::string> four = SplitScriptFields("keydown 4 -5 0x6 zz");
  EXPECT_EQ(ConvertScriptArguments(four), (TScriptArguments{4, -5, 6}));
}

}  // namespace
}  // namespace zek
