#include "script/fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zek {
namespace {

using std::string_literals::operator""s;

TEST(TrimScriptText, RemovesCodesZeroToThirtyTwoAtBothEndsOnly) {
  EXPECT_EQ(TrimScriptText("\t \x01 delay 100\x1F\0 "s), "delay 100");
  EXPECT_EQ(TrimScriptText(" \t\r "), "");
  // Bytes of a multi-byte character are above 32 and stay.
  EXPECT_EQ(TrimScriptText(" 注释 "), "注释");
}

struct FieldsCase {
  const char* name;
  std::string instruction;
  std::vector<std::string> fields;
};

class SplitScriptFieldsTest : public testing::TestWithParam<FieldsCase> {};

TEST_P(SplitScriptFieldsTest, Splits) {
  EXPECT_EQ(SplitScriptFields(GetParam().instruction), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitScriptFieldsTest,
    testing::Values(FieldsCase{"Empty", "", {}}, FieldsCase{"Keyword", "end", {"end"}},
                    FieldsCase{"Commas", "pointer,1,-2", {"pointer", "1", "-2"}},
                    FieldsCase{"BlankRun", "pointer \t 1\x01\x1F-2", {"pointer", "1", "-2"}},
                    // Blanks around a comma belong to the separator.
                    FieldsCase{"BlanksAroundComma", "pointer , 1 ,\t-2", {"pointer", "1", "-2"}},
                    FieldsCase{"EmptyBetweenCommas", "touch,,5", {"touch", "", "5"}},
                    FieldsCase{"BlanksBetweenCommas", "touch , , 5", {"touch", "", "5"}},
                    FieldsCase{"TrailingComma", "delay 100,", {"delay", "100", ""}},
                    FieldsCase{"TwoTrailingCommas", "delay,,", {"delay", "", ""}},
                    FieldsCase{"LeadingComma", ",delay", {"", "delay"}},
                    FieldsCase{"Quoted", "a \"b, c\" d", {"a", "b, c", "d"}},
                    FieldsCase{"DoubledQuote", "a \"say \"\"hi\"\"\"", {"a", "say \"hi\""}},
                    FieldsCase{"EmptyQuoted", "a \"\",b", {"a", "", "b"}},
                    // An unterminated quote runs to the line end.
                    FieldsCase{"Unterminated", "a \"b, c d", {"a", "b, c d"}},
                    FieldsCase{"UnterminatedAfterDoubled", "a \"b\"\"", {"a", "b\""}},
                    // Text right after a closing quote starts a new field.
                    FieldsCase{"TextAfterQuote", "\"ab\"cd,e", {"ab", "cd", "e"}},
                    // A quote inside a plain field is an ordinary character.
                    FieldsCase{"QuoteInsidePlain", "a\"b c", {"a\"b", "c"}},
                    FieldsCase{"Utf8Field", "keydown 注", {"keydown", "注"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct IntegerCase {
  const char* text;
  std::optional<std::int32_t> value;
};

class ParseScriptIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ParseScriptIntegerTest, Converts) {
  EXPECT_EQ(ParseScriptInteger(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseScriptIntegerTest,
    testing::Values(IntegerCase{"0", 0}, IntegerCase{"100", 100}, IntegerCase{"+7", 7},
                    IntegerCase{"-4096", -4096}, IntegerCase{"007", 7}, IntegerCase{"0x20", 32},
                    IntegerCase{"0X20", 32}, IntegerCase{"$20", 32}, IntegerCase{"x1f", 31},
                    IntegerCase{"X1F", 31}, IntegerCase{"-$10", -16}, IntegerCase{"+0xff", 255},
                    // 32-bit signed limits, after the sign.
                    IntegerCase{"2147483647", 2147483647}, IntegerCase{"-2147483648", INT32_MIN},
                    IntegerCase{"0x7FFFFFFF", 0x7FFFFFFF}, IntegerCase{"-0x80000000", INT32_MIN},
                    IntegerCase{"0x00000000000000001", 1}, IntegerCase{"2147483648", std::nullopt},
                    IntegerCase{"-2147483649", std::nullopt},
                    IntegerCase{"0x80000000", std::nullopt},
                    IntegerCase{"-0x80000001", std::nullopt},
                    IntegerCase{"0xFFFFFFFF", std::nullopt},
                    IntegerCase{"99999999999999999999", std::nullopt},
                    // Not integers.
                    IntegerCase{"", std::nullopt}, IntegerCase{"$", std::nullopt},
                    IntegerCase{"0x", std::nullopt}, IntegerCase{"x", std::nullopt},
                    IntegerCase{"-", std::nullopt}, IntegerCase{"+", std::nullopt},
                    IntegerCase{"-$", std::nullopt}, IntegerCase{"--5", std::nullopt},
                    IntegerCase{"+-5", std::nullopt}, IntegerCase{"$-10", std::nullopt},
                    IntegerCase{"12a", std::nullopt}, IntegerCase{"0x1g", std::nullopt},
                    IntegerCase{" 5", std::nullopt}, IntegerCase{"5 ", std::nullopt},
                    IntegerCase{"1.5", std::nullopt}, IntegerCase{"0b1", std::nullopt},
                    IntegerCase{"h10", std::nullopt}, IntegerCase{"00x5", std::nullopt}));

}  // namespace
}  // namespace zek
