#include "common/operator_examples.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/texts.h"
#include "common/utf.h"

namespace zek {
namespace {

struct CopyCase {
  const char* name;
  std::vector<FolderEntry> examples;
  std::vector<FolderEntry> operator_folder;
  std::vector<std::wstring> copied;
};

const CopyCase kCopyCases[] = {
    {"FirstStartCopiesEveryExampleSorted",
     {{L"touch_tap.txt", true}, {L"demo.txt", true}, {L"media_keys.txt", true}},
     {},
     {L"demo.txt", L"media_keys.txt", L"touch_tap.txt"}},
    {"TheOperatorsFileIsNeverOverwritten",
     {{L"demo.txt", true}, {L"media_keys.txt", true}},
     {{L"demo.txt", true}},
     {L"media_keys.txt"}},
    // Windows names differ by more than case: Demo.TXT there is demo.txt.
    {"ANameOfAnotherCaseIsTheSameFile",
     {{L"demo.txt", true}, {L"touch_tap.txt", true}},
     {{L"Demo.TXT", true}},
     {L"touch_tap.txt"}},
    // A folder of the operator's with an example's name blocks the copy too.
    {"AFolderOfThatNameBlocksIt", {{L"demo.txt", true}}, {{L"demo.txt", false}}, {}},
    {"OnlyRegularTxtFilesAreExamples",
     {{L"demo.txt", true},
      {L"readme.md", true},
      {L"old.txt", false},
      {L".txt", true},
      {L"CAPS.TXT", true}},
     {},
     {L"CAPS.TXT", L"demo.txt"}},
    {"EverythingThereAlreadyCopiesNothing",
     {{L"demo.txt", true}},
     {{L"demo.txt", true}, {L"write-and-run.bat", true}},
     {}},
    {"NoExamplesCopyNothing", {}, {{L"mine.txt", true}}, {}},
};

class ExamplesToCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ExamplesToCopyTest, CopiesWhatTheOperatorHasNot) {
  const CopyCase& c = GetParam();
  EXPECT_EQ(ExamplesToCopy(c.examples, c.operator_folder), c.copied);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExamplesToCopyTest, ::testing::ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConsoleCase {
  const char* name;
  std::wstring_view title;
  std::vector<std::wstring_view> greeting;
  std::wstring arguments;
};

const ConsoleCase kConsoleCases[] = {
    {"TitleThenEachLineEchoed",
     L"zek-tool",
     {L"one", L"two"},
     L"/k title zek-tool&echo one&echo two"},
    {"AnEmptyLineIsEchoedEmpty", L"t", {L"a", L"", L"b"}, L"/k title t&echo a&echo.&echo b"},
    {"CmdOperatorsAreEscaped", L"a&b", {L"x | y <z> ^"}, L"/k title a^&b&echo x ^| y ^<z^> ^^"},
};

class ToolConsoleArgumentsTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ToolConsoleArgumentsTest, BuildsCmdsLine) {
  const ConsoleCase& c = GetParam();
  EXPECT_EQ(ToolConsoleArguments(c.title, c.greeting), c.arguments);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolConsoleArgumentsTest, ::testing::ValuesIn(kConsoleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolConsoleArguments, RefusesWhatCmdWouldStillInterpret) {
  const std::vector<std::wstring_view> variable = {L"%PATH%"};
  const std::vector<std::wstring_view> quote = {L"say \"hi\""};
  EXPECT_THROW(ToolConsoleArguments(L"t", variable), std::invalid_argument);
  EXPECT_THROW(ToolConsoleArguments(L"t", quote), std::invalid_argument);
}

std::wstring WideOf(std::string_view utf8) {
  const std::u16string utf16 = Utf8ToUtf16(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

// The greeting the console shows goes through cmd whole: nothing in it is refused
// or changed, and both lines reach it.
TEST(ToolConsoleArguments, TheGreetingPassesUnchanged) {
  const std::wstring title = WideOf(texts::kToolConsoleTitle);
  const std::wstring first = WideOf(texts::kToolConsoleGreeting1);
  const std::wstring second = WideOf(texts::kToolConsoleGreeting2);
  const std::vector<std::wstring_view> greeting = {first, second};
  EXPECT_EQ(ToolConsoleArguments(title, greeting),
            L"/k title " + title + L"&echo " + first + L"&echo " + second);
}

}  // namespace
}  // namespace zek
