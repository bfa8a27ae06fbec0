// The tool's integers as scripts write them: a sign, then decimal digits or hex
// digits after $, 0x or x; nothing else.
#include "tools/tool_integer.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace zek {
namespace {

// The full int32 range, so rows using it test the syntax and the type's own limits only.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// text is parsed within low … high, both ends included ("2" in 0 … 2 gives 2); value is nullopt
// where the text must be refused.
struct IntegerCase {
  std::string text;
  std::int32_t low;
  std::int32_t high;
  std::optional<std::int32_t> value;
};

class ToolIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ToolIntegerTest, ParsesExactlyTheDocumentedSyntax) {
  const IntegerCase& c = GetParam();
  // The quotes make spaces and other characters at the ends of the text visible in a failure
  // message.
  EXPECT_EQ(ParseToolInteger(c.text, c.low, c.high), c.value) << '"' << c.text << '"';
}

// Leading zeros stay decimal ("007" is 7), and a bare x is itself a hex prefix, so "x10" is 16
// while "5x" is refused. "-2147483648" is accepted though its digits alone exceed kMax. The "1\0"
// row passes length 2 so the NUL is part of the text. Out-of-range values are refused, not
// clamped: "3" and "-1" in 0 … 2, and the 20-digit hex row, 80 bits wide.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolIntegerTest,
    testing::Values(
        // Accepted forms.
        IntegerCase{"0", kMin, kMax, 0}, IntegerCase{"42", kMin, kMax, 42},
        IntegerCase{"+42", kMin, kMax, 42}, IntegerCase{"-42", kMin, kMax, -42},
        IntegerCase{"0x1f", kMin, kMax, 31}, IntegerCase{"0X1F", kMin, kMax, 31},
        IntegerCase{"-0x10", kMin, kMax, -16}, IntegerCase{"+0x10", kMin, kMax, 16},
        IntegerCase{"007", kMin, kMax, 7}, IntegerCase{"2147483647", kMin, kMax, kMax},
        IntegerCase{"-2147483648", kMin, kMax, kMin},
        // The script language's hex prefixes.
        IntegerCase{"$E0", kMin, kMax, 0xE0}, IntegerCase{"xE0", kMin, kMax, 0xE0},
        IntegerCase{"XE0", kMin, kMax, 0xE0}, IntegerCase{"-$10", kMin, kMax, -16},
        IntegerCase{"$", kMin, kMax, std::nullopt}, IntegerCase{"$-1", kMin, kMax, std::nullopt},
        IntegerCase{"0x$1", kMin, kMax, std::nullopt},
        // A second sign, wherever it stands.
        IntegerCase{"--5", kMin, kMax, std::nullopt}, IntegerCase{"+-5", kMin, kMax, std::nullopt},
        IntegerCase{"-+5", kMin, kMax, std::nullopt}, IntegerCase{"0x-5", kMin, kMax, std::nullopt},
        IntegerCase{"-0x-5", kMin, kMax, std::nullopt},
        IntegerCase{"0x+5", kMin, kMax, std::nullopt},
        // No digits.
        IntegerCase{"", kMin, kMax, std::nullopt}, IntegerCase{"-", kMin, kMax, std::nullopt},
        IntegerCase{"0x", kMin, kMax, std::nullopt}, IntegerCase{"-0x", kMin, kMax, std::nullopt},
        // Anything around or inside the digits.
        IntegerCase{"5 ", kMin, kMax, std::nullopt}, IntegerCase{" 5", kMin, kMax, std::nullopt},
        IntegerCase{"5x", kMin, kMax, std::nullopt}, IntegerCase{"1e3", kMin, kMax, std::nullopt},
        IntegerCase{"0x1g", kMin, kMax, std::nullopt}, IntegerCase{"12a", kMin, kMax, std::nullopt},
        IntegerCase{"0b1", kMin, kMax, std::nullopt}, IntegerCase{"x10", kMin, kMax, 16},
        IntegerCase{std::string("1\0", 2), kMin, kMax, std::nullopt},
        // Overflow and range.
        IntegerCase{"2147483648", kMin, kMax, std::nullopt},
        IntegerCase{"-2147483649", kMin, kMax, std::nullopt},
        IntegerCase{"99999999999999999999999", kMin, kMax, std::nullopt},
        IntegerCase{"-99999999999999999999999", kMin, kMax, std::nullopt},
        IntegerCase{"0xFFFFFFFFFFFFFFFFFFFF", kMin, kMax, std::nullopt},
        IntegerCase{"3", 0, 2, std::nullopt}, IntegerCase{"-1", 0, 2, std::nullopt},
        IntegerCase{"2", 0, 2, 2}));

}  // namespace
}  // namespace zek
