/*
 * Tests the two text parsers. ParseOptions turns the command line into a log path and an ordered
 * list of devices, and reports each refusal through its error string. ParseControl turns one stdin
 * line into a verb, a device number and a fault. Table-driven cases cover the accepted forms, the
 * order in which devices come out, the kMaxDevices limit, and the malformed input that each parser
 * must refuse.
 */
#include "sim/uhid/commands.h"

#include <gtest/gtest.h>

namespace zek::sim::uhid {
namespace {

TEST(CommandsTest, ParsesLogAndDevices) {
  std::string error;
  const auto options =
      ParseOptions({"--log", "/tmp/l", "--device", "1", "--device", "3:counterfeit"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->logPath, "/tmp/l");
  ASSERT_EQ(options->devices.size(), 2u);
  EXPECT_EQ(options->devices[0].number, 1);
  EXPECT_FALSE(options->devices[0].counterfeit);
  EXPECT_EQ(options->devices[1].number, 3);
  EXPECT_TRUE(options->devices[1].counterfeit);
}

TEST(CommandsTest, DevicesCountPlugsOneToN) {
  struct Case {
    std::vector<std::string> args;
    std::vector<int> numbers;
    std::vector<bool> counterfeit;
  };
  // --devices N adds devices 1 to N at the point where it appears, so "--devices 3 --device
  // 4:counterfeit" gives 1, 2, 3, 4 and "--device 9 --devices 2" keeps 9 ahead of 1 and 2.
  const Case cases[] = {
      {{"--log", "/tmp/l", "--devices", "1"}, {1}, {false}},
      {{"--log", "/tmp/l", "--devices", "3", "--device", "4:counterfeit"},
       {1, 2, 3, 4},
       {false, false, false, true}},
      {{"--log", "/tmp/l", "--device", "9", "--devices", "2"}, {9, 1, 2}, {false, false, false}},
  };
  for (const Case& c : cases) {
    // The last argument differs between cases, so it tells a failing case apart.
    SCOPED_TRACE(c.args.back());
    std::string error;
    const auto options = ParseOptions(c.args, error);
    ASSERT_TRUE(options) << error;
    ASSERT_EQ(options->devices.size(), c.numbers.size());
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      EXPECT_EQ(options->devices[i].number, c.numbers[i]);
      EXPECT_EQ(options->devices[i].counterfeit, c.counterfeit[i]);
    }
  }
  std::string error;
  // --devices 32 is accepted and yields kMaxDevices entries numbered up to kMaxDevices, so
  // kMaxDevices is 32 here, and 33 is refused below.
  const auto most = ParseOptions({"--log", "/tmp/l", "--devices", "32"}, error);
  ASSERT_TRUE(most) << error;
  ASSERT_EQ(most->devices.size(), static_cast<std::size_t>(kMaxDevices));
  EXPECT_EQ(most->devices.back().number, kMaxDevices);
}

TEST(CommandsTest, RefusesMalformedOptions) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--log", "/tmp/l"},                                       // no device
      {"--device", "1"},                                         // no log
      {"--log", "/tmp/l", "--device"},                           // value missing
      {"--log", "/tmp/l", "--device", "0"},                      // numbers start at 1
      {"--log", "/tmp/l", "--device", "10000"},                  // four digits at most
      {"--log", "/tmp/l", "--device", "2:fake"},                 // unknown mode
      {"--log", "/tmp/l", "--device", "2", "--device", "2"},     // twice
      {"--log", "/tmp/l", "--device", "1", "--fast", "1"},       // unknown option
      {"--log", "/tmp/l", "--devices", "0"},                     // at least one
      {"--log", "/tmp/l", "--devices", "33"},                    // 32 at most
      {"--log", "/tmp/l", "--devices", "2x"},                    // a number only
      {"--log", "/tmp/l", "--devices"},                          // value missing
      {"--log", "/tmp/l", "--devices", "2", "--device", "2"},    // device 2 twice
      {"--log", "/tmp/l", "--devices", "32", "--device", "40"},  // 33 in all
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    std::string error;
    // A refusal must also leave a message in error, because main prints it before exiting with
    // status 2.
    EXPECT_FALSE(ParseOptions(cases[i], error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(CommandsTest, ControlLines) {
  struct Case {
    const char* line;
    std::optional<ControlVerb> verb;
    int number;
    // Commands other than fault must report DeviceFault::None, so this defaults to it.
    DeviceFault fault = DeviceFault::None;
  };
  // Runs of spaces split the words, and leading or trailing spaces are ignored. quit takes no
  // number, plug and unplug take exactly one, and fault takes a number and a known fault name. An
  // extra word, a missing word or an unknown verb gives nullopt.
  const Case cases[] = {
      {"unplug 2", ControlVerb::Unplug, 2},
      {"plug 12", ControlVerb::Plug, 12},
      {"quit", ControlVerb::Quit, 0},
      {"  plug   1  ", ControlVerb::Plug, 1},
      {"", std::nullopt, 0},
      {"plug", std::nullopt, 0},
      {"plug x", std::nullopt, 0},
      {"plug 1 2", std::nullopt, 0},
      {"quit 1", std::nullopt, 0},
      {"reset 1", std::nullopt, 0},
      {"fault 2 silent", ControlVerb::Fault, 2, DeviceFault::Silent},
      {"fault 1 counterfeit", ControlVerb::Fault, 1, DeviceFault::Counterfeit},
      {"fault 3 bad-check", ControlVerb::Fault, 3, DeviceFault::BadCheckBytes},
      {"fault 2 none", ControlVerb::Fault, 2, DeviceFault::None},
      {"fault 2", std::nullopt, 0},
      {"fault 2 loud", std::nullopt, 0},
      {"fault x silent", std::nullopt, 0},
      {"fault 2 silent 1", std::nullopt, 0},
      {"unplug 2 silent", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto command = ParseControl(c.line);
    ASSERT_EQ(command.has_value(), c.verb.has_value());
    // For refused lines only the absence of a command is checked.
    if (!command) continue;
    EXPECT_EQ(command->verb, *c.verb);
    EXPECT_EQ(command->number, c.number);
    EXPECT_EQ(command->fault, c.fault);
  }
}

}  // namespace
}  // namespace zek::sim::uhid
