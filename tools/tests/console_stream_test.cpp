// zek-tool.exe's output streams: whole lines as they come, UTF-16 to a console
// with no sequence split, UTF-8 bytes as they are to a file or pipe.
#include "tools/console_stream.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zek {
namespace {

struct Written {
  std::vector<std::u16string> wide;
  std::vector<std::string> bytes;
};

ConsoleSink SinkInto(Written& written, bool console) {
  ConsoleSink sink;
  sink.console = console;
  sink.writeWide = [&written](std::u16string_view text) { written.wide.emplace_back(text); };
  sink.writeBytes = [&written](std::string_view bytes) { written.bytes.emplace_back(bytes); };
  return sink;
}

struct ChunkCase {
  const char* name;
  std::vector<std::string> writes;   // each written and then flushed
  std::vector<std::u16string> wide;  // what a console gets, write by write
};

class ConsoleStreamTest : public testing::TestWithParam<ChunkCase> {};

TEST_P(ConsoleStreamTest, AConsoleGetsWholeCharacters) {
  Written written;
  {
    ConsoleStreamBuf buffer(SinkInto(written, true));
    std::ostream out(&buffer);
    for (const std::string& part : GetParam().writes) out << part << std::flush;
  }
  EXPECT_EQ(written.wide, GetParam().wide);
  EXPECT_TRUE(written.bytes.empty());
}

// "设置" is E8 AE BE E7 BD AE; "😀" is F0 9F 98 80 (a surrogate pair in UTF-16).
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleStreamTest,
    testing::Values(ChunkCase{"WholeLine", {"设置: ok\n"}, {u"设置: ok\n"}},
                    ChunkCase{"SplitAfterLead", {"\xE8", "\xAE\xBE\n"}, {u"设\n"}},
                    ChunkCase{"SplitInside", {"a\xE8\xAE", "\xBE"}, {u"a", u"设"}},
                    ChunkCase{"SplitFourBytes", {"\xF0\x9F", "\x98", "\x80!"}, {u"\U0001F600!"}},
                    ChunkCase{"UnfinishedAtTheEnd", {"ok\xE8\xAE"}, {u"ok", u"\uFFFD"}},
                    ChunkCase{"StrayContinuation", {"\x80x\n"}, {u"\uFFFDx\n"}}),
    [](const testing::TestParamInfo<ChunkCase>& info) { return std::string(info.param.name); });

TEST(ConsoleStream, AFileOrPipeGetsTheUtf8BytesAsWritten) {
  Written written;
  {
    ConsoleStreamBuf buffer(SinkInto(written, false));
    std::ostream out(&buffer);
    out << "设置: \xE8\xAE";  // no line feed yet: nothing goes out
    EXPECT_TRUE(written.bytes.empty());
    out << "\xBE\nrest";
    EXPECT_EQ(written.bytes, (std::vector<std::string>{"设置: 设\n"}));
  }
  EXPECT_EQ(written.bytes, (std::vector<std::string>{"设置: 设\n", "rest"}));
  EXPECT_TRUE(written.wide.empty());
}

TEST(ConsoleStream, CompleteLinesGoOutWithoutAFlush) {
  Written written;
  ConsoleStreamBuf buffer(SinkInto(written, true));
  std::ostream out(&buffer);
  out << "one\ntw";
  EXPECT_EQ(written.wide, (std::vector<std::u16string>{u"one\n"}));
  out << "o\n";
  EXPECT_EQ(written.wide, (std::vector<std::u16string>{u"one\n", u"two\n"}));
}

}  // namespace
}  // namespace zek
