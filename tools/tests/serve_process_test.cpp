// zek-tool serve as its own process: requests on its standard input, responses
// on its standard output, its exit at the end of input and on SIGTERM; and every
// example of docs/automation.md, run in order and compared.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/source_tree.h"
#include "tools/tests/serve_process.h"

namespace zek::servetest {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr auto kLimit = 20s;

// The next response (notifications skipped); null at the end of output.
json NextResponse(ServeProcess& tool) {
  while (const auto line = tool.ReadLine(kLimit)) {
    const json value = json::parse(*line);
    if (value.is_array() || value.contains("id")) return value;
  }
  return nullptr;
}

TEST(ServeProcessTest, AnswersOnItsPipesAndExitsZeroAtTheEndOfInput) {
  ServeProcess tool({ZEK_TOOL_PATH, "--simulate", "2", "serve"});
  tool.WriteLine(R"({"jsonrpc":"2.0","id":1,"method":"session.hello"})");
  const json hello = NextResponse(tool);
  EXPECT_EQ(hello["result"]["devices"].size(), 2u) << hello;
  tool.WriteLine(R"({"jsonrpc":"2.0","id":2,"method":"input.key","params":{"usages":[4]}})");
  const json key = NextResponse(tool);
  EXPECT_EQ(key["result"]["results"].size(), 2u) << key;
  tool.CloseInput();
  EXPECT_EQ(tool.Wait(kLimit), 0);
}

TEST(ServeProcessTest, SigtermEndsTheSessionWithExitZero) {
  ServeProcess tool({ZEK_TOOL_PATH, "--simulate", "1", "serve"});
  ASSERT_TRUE(tool.AwaitBlocked(SIGTERM, kLimit));
  tool.WriteLine(
      R"({"jsonrpc":"2.0","id":1,"method":"input.touch","params":{"action":"down","x":1,"y":2}})");
  ASSERT_EQ(NextResponse(tool)["result"]["results"][0]["ok"], true);
  tool.Signal(SIGTERM);
  EXPECT_EQ(tool.Wait(kLimit), 0);
}

TEST(ToolProcessTest, CtrlCDuringATapEndsTheCommandWithExitOne) {
  ServeProcess tool({ZEK_TOOL_PATH, "--simulate", "1", "tap", "10", "20", "--hold", "10000"});
  // Once it handles Ctrl+C; before or during the hold, both end the command.
  ASSERT_TRUE(tool.AwaitBlocked(SIGINT, kLimit));
  tool.Signal(SIGINT);
  EXPECT_EQ(tool.Wait(kLimit), 1);
}

// The reference's exchanges: "-> " request lines and "<- " response lines of
// its ```wire blocks, in document order.
std::vector<std::pair<char, std::string>> ReferenceExchanges() {
  std::ifstream file(testing_support::SourceDir() + "/docs/automation.md");
  std::vector<std::pair<char, std::string>> lines;
  bool inWire = false;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("```")) {
      inWire = !inWire && line == "```wire";
      continue;
    }
    if (!inWire) continue;
    if (line.starts_with("-> ")) lines.emplace_back('>', line.substr(3));
    if (line.starts_with("<- ")) lines.emplace_back('<', line.substr(3));
  }
  return lines;
}

TEST(ServeReferenceTest, EveryExampleGetsTheResponseShown) {
  const auto exchanges = ReferenceExchanges();
  ASSERT_GT(exchanges.size(), 20u);
  ServeProcess tool({ZEK_TOOL_PATH, "--simulate", "2", "serve"});
  std::string request;
  for (const auto& [direction, text] : exchanges) {
    if (direction == '>') {
      request = text;
      tool.WriteLine(text);
      continue;
    }
    const json expected = json::parse(text);
    EXPECT_EQ(NextResponse(tool), expected) << "request: " << request;
  }
  tool.CloseInput();
  EXPECT_EQ(tool.Wait(kLimit), 0);
}

}  // namespace
}  // namespace zek::servetest
