#include "script/script_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zek {
namespace {

struct DecodeCase {
  const char* name;
  std::vector<std::uint8_t> file;
  std::string text;
};

class DecodeScriptTextTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeScriptTextTest, DecodesAsTheByteOrderMarkSays) {
  EXPECT_EQ(DecodeScriptText(GetParam().file), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeScriptTextTest,
    testing::Values(
        DecodeCase{"Empty", {}, ""},
        DecodeCase{"PlainUtf8", {'e', 'n', 'd', 0xE4, 0xB8, 0xAD}, "end中"},
        // The BOM itself is no text.
        DecodeCase{"Utf8Bom", {0xEF, 0xBB, 0xBF, 'e', 'n', 'd'}, "end"},
        DecodeCase{"Utf8BomOnly", {0xEF, 0xBB, 0xBF}, ""},
        // Ill-formed UTF-8 is replaced, the rest still decodes.
        DecodeCase{"InvalidUtf8",
                   {'a', 0xFF, 'b', 0xE4, 0xB8},
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"},
        DecodeCase{"Utf16Le", {0xFF, 0xFE, 'e', 0, 'n', 0, 'd', 0, 0x2D, 0x4E}, "end中"},
        DecodeCase{"Utf16Be", {0xFE, 0xFF, 0, 'e', 0, 'n', 0, 'd', 0x4E, 0x2D}, "end中"},
        // An odd trailing byte is dropped.
        DecodeCase{"Utf16LeOddByte", {0xFF, 0xFE, 'a', 0, 'b'}, "a"},
        DecodeCase{"Utf16BeOddByte", {0xFE, 0xFF, 0, 'a', 0}, "a"},
        // A lone surrogate becomes U+FFFD.
        DecodeCase{"Utf16LeLoneSurrogate", {0xFF, 0xFE, 0x00, 0xD8, 'x', 0}, "\xEF\xBF\xBDx"},
        DecodeCase{
            "Utf16LeSurrogatePair", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
        // Half a UTF-16 BOM is just a byte of UTF-8.
        DecodeCase{"NoBomLeadingFe",
                   {0xFE, 'a'},
                   "\xEF\xBF\xBD"
                   "a"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class SplitScriptLinesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitScriptLinesTest, EndsLinesAtLfCrAndCrLf) {
  const std::vector<std::string_view> lines = SplitScriptLines(GetParam().text);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitScriptLinesTest,
    testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"OneLineNoEnd", "end", {"end"}},
                    // A final line end adds no line.
                    SplitCase{"FinalLf", "a\n", {"a"}}, SplitCase{"FinalCrLf", "a\r\n", {"a"}},
                    SplitCase{"FinalCr", "a\r", {"a"}}, SplitCase{"OnlyLineEnd", "\r\n", {""}},
                    SplitCase{"MixedEnds", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
                    // LF CR is two line ends, CR CR LF too.
                    SplitCase{"LfCr", "a\n\rb", {"a", "", "b"}},
                    SplitCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
                    SplitCase{"BlankLinesKept", "\n\na\n\n", {"", "", "a", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek
