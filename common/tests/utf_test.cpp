#include "common/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zek {
namespace {

struct SanitizeCase {
  std::vector<std::uint8_t> input;
  std::string expected;
};

class SanitizeUtf8Test : public testing::TestWithParam<SanitizeCase> {};

TEST_P(SanitizeUtf8Test, ReplacesEachIllFormedSubpart) {
  EXPECT_EQ(SanitizeUtf8(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SanitizeUtf8Test,
    testing::Values(SanitizeCase{{'Z', 'E', 'K'}, "ZEK"}, SanitizeCase{{0xE4, 0xB8, 0xAD}, "中"},
                    SanitizeCase{{0xFF}, "\xEF\xBF\xBD"},
                    // A truncated three-byte sequence is one subpart.
                    SanitizeCase{{0xE4, 0xB8, 'A'},
                                 "\xEF\xBF\xBD"
                                 "A"},
                    // Surrogates encoded in UTF-8 are ill-formed at the second byte.
                    SanitizeCase{{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                    SanitizeCase{{0xC0, 0xAF}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
                    SanitizeCase{{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"}));

TEST(Utf16, RoundTripsBmpAndSupplementary) {
  const std::u16string text = u"蓝牙ZEK\U0001F600";
  EXPECT_EQ(Utf16ToUtf8(text), "蓝牙ZEK\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
}

TEST(Utf16, LoneSurrogateBecomesReplacement) {
  const std::u16string text{u'A', static_cast<char16_t>(0xD800), u'B'};
  EXPECT_EQ(Utf16ToUtf8(text),
            "A\xEF\xBF\xBD"
            "B");
}

}  // namespace
}  // namespace zek
