#include "ui/settings_input.h"

#include <gtest/gtest.h>

namespace zek {
namespace {

TEST(SettingsInputTest, TrimRemovesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(TrimBlanks("  ZEK \t\r\n"), "ZEK");
  EXPECT_EQ(TrimBlanks(std::string_view("\0\x1f"
                                        "a b\x01",
                                        6)),
            "a b");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks(""), "");
  EXPECT_EQ(TrimBlanks(" 蓝牙 "), "蓝牙");
}

TEST(SettingsInputTest, DecimalInt32AcceptsSignAndDigitsOnly) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"999999", 999999},
      {"+17", 17},
      {"-1", -1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},  // overflow
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},  // decimal only
      {"$10", std::nullopt},
      {"1 2", std::nullopt},
      {" 12", std::nullopt},  // the caller trims
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDecimalInt32(c.text), c.value) << "'" << c.text << "'";
  }
}

TEST(SettingsInputTest, PasskeyDigitsPadsToSixDigits) {
  EXPECT_EQ(PasskeyDigits(5), "000005");
  EXPECT_EQ(PasskeyDigits(1234), "001234");
  EXPECT_EQ(PasskeyDigits(999999), "999999");
  EXPECT_EQ(PasskeyDigits(0), "000000");
}

}  // namespace
}  // namespace zek
