// The file that keeps the group: what is written reads back the same, and a file
// damaged in any way restores nothing.
#include "ui/group_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zek {
namespace {

TEST(GroupFileTest, WritesTheSerialsSortedBetweenHeaderAndEnd) {
  EXPECT_EQ(FormatGroupFile({"ZEKSIM02", "ZEKSIM01"}),
            "zek-panel group 1\n"
            "serial ZEKSIM01\n"
            "serial ZEKSIM02\n"
            "end\n");
  EXPECT_EQ(FormatGroupFile({}), "zek-panel group 1\nend\n");
}

TEST(GroupFileTest, RoundTrip) {
  const GroupSerials kCases[] = {
      {},
      {"ZEKSIM01"},
      {"A", "B 2", "serial X", "end", "机架1-03", std::string(kMaxGroupSerialBytes, 'S')},
  };
  for (const GroupSerials& serials : kCases) {
    const std::string text = FormatGroupFile(serials);
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseGroupFile(text), serials);
  }
}

TEST(GroupFileTest, ASerialThatCannotBeReadBackIsNotWritten) {
  const GroupSerials serials = {"GOOD",
                                "",
                                "two\nlines",
                                "tab\there",
                                std::string("\xFF\xFE", 2),
                                std::string(kMaxGroupSerialBytes + 1, 'S')};
  EXPECT_EQ(ParseGroupFile(FormatGroupFile(serials)), GroupSerials{"GOOD"});
}

TEST(GroupFileTest, AcceptsCrLfAndBlankLinesAfterTheEnd) {
  EXPECT_EQ(ParseGroupFile("zek-panel group 1\r\nserial A\r\nend\r\n\r\n"), GroupSerials{"A"});
}

struct DamageCase {
  const char* name;
  std::string text;
};
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}
class GroupFileDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(GroupFileDamageTest, RestoresNothing) {
  EXPECT_EQ(ParseGroupFile(GetParam().text), std::nullopt);
}

std::string Huge() {
  std::string text = "zek-panel group 1\n";
  while (text.size() <= kMaxGroupFileBytes) text += "serial ZEKSIM01\n";
  return text + "end\n";
}

INSTANTIATE_TEST_SUITE_P(
    Damage, GroupFileDamageTest,
    ::testing::Values(
        DamageCase{"Empty", ""}, DamageCase{"HeaderOnly", "zek-panel group 1\n"},
        DamageCase{"CutInTheHeader", "zek-panel gr"},
        DamageCase{"CutInASerial", "zek-panel group 1\nserial ZEKSIM01\nserial ZEK"},
        DamageCase{"CutAfterASerial", "zek-panel group 1\nserial ZEKSIM01\n"},
        DamageCase{"EndWithoutLineBreak", "zek-panel group 1\nserial ZEKSIM01\nend"},
        DamageCase{"OtherVersion", "zek-panel group 2\nserial ZEKSIM01\nend\n"},
        DamageCase{"NoHeader", "serial ZEKSIM01\nend\n"},
        DamageCase{"BinaryGarbage", std::string("\x00\x9F\xFF\x01zek\x00\x00\n\xC3", 11)},
        DamageCase{"GarbageLine", "zek-panel group 1\nZEKSIM01\nend\n"},
        DamageCase{"EmptySerial", "zek-panel group 1\nserial \nend\n"},
        DamageCase{"ControlInSerial", "zek-panel group 1\nserial ZEK\x01SIM\nend\n"},
        DamageCase{"TabInSerial", "zek-panel group 1\nserial ZEK\tSIM\nend\n"},
        DamageCase{"NulInSerial",
                   std::string("zek-panel group 1\nserial ZEK") + '\0' + "SIM\nend\n"},
        DamageCase{"IllFormedUtf8", "zek-panel group 1\nserial ZEK\xC3(\nend\n"},
        DamageCase{"SerialTooLong", "zek-panel group 1\nserial " +
                                        std::string(kMaxGroupSerialBytes + 1, 'S') + "\nend\n"},
        DamageCase{"TextAfterTheEnd", "zek-panel group 1\nend\nserial ZEKSIM01\n"},
        DamageCase{"Huge", Huge()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek
