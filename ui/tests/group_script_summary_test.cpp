// The summary box of a group's script job: its text from the answers, and when it
// is shown.
#include "ui/group_script_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "protocol/messages.h"

namespace zek {
namespace {

const std::vector<GroupScriptTarget> kThree = {{"SIM-1", "S1"}, {"SIM-2", "S2"}, {"SIM-3", "S3"}};

struct TextCase {
  const char* name;
  GroupScriptJob job;
  std::vector<std::optional<int>> lines;
  std::string text;
};
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}
class SummaryTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SummaryTextTest, SaysWhoConfirmedWithHowManyLinesAndWhoIsSilent) {
  const TextCase& c = GetParam();
  EXPECT_EQ(GroupScriptSummary::Text(c.job, kThree, c.lines), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SummaryTextTest,
    ::testing::Values(
        TextCase{"AllAlike", GroupScriptJob::Write, {5, 5, 5}, "3/3台设备写入脚本完成 (5行)"},
        TextCase{"OneOtherCount",
                 GroupScriptJob::Write,
                 {5, 4, 5},
                 "3/3台设备写入脚本完成 (5行)\nSIM-2 (S2)：写入脚本完成 (4行)"},
        TextCase{"OneSilent",
                 GroupScriptJob::Write,
                 {5, 5, std::nullopt},
                 "2/3台设备写入脚本完成 (5行)\n未应答：\nSIM-3 (S3)"},
        TextCase{
            "OtherCountAndSilent",
            GroupScriptJob::Write,
            {std::nullopt, 7, 3},
            "2/3台设备写入脚本完成 (3行)\nSIM-2 (S2)：写入脚本完成 (7行)\n未应答：\nSIM-1 (S1)"},
        TextCase{"NoneAnswered",
                 GroupScriptJob::Write,
                 {std::nullopt, std::nullopt, std::nullopt},
                 "0/3台设备写入脚本完成 (0行)\n未应答：\nSIM-1 (S1)\nSIM-2 (S2)\nSIM-3 (S3)"},
        TextCase{"RestoreAll", GroupScriptJob::Restore, {0, 0, 0}, "3/3台设备还原默认脚本完成"},
        TextCase{"RestoreOneSilent",
                 GroupScriptJob::Restore,
                 {0, std::nullopt, 0},
                 "2/3台设备还原默认脚本完成\n未应答：\nSIM-2 (S2)"}),
    [](const auto& info) { return std::string(info.param.name); });

class Boxes final : public MessageBoxes {
 public:
  void ShowMessage(std::string_view caption, std::string_view text, BoxIcon) override {
    shown.push_back(std::string(caption) + "|" + std::string(text));
  }
  std::vector<std::string> shown;
};

// A MsgScriptWritten reporting `lines` lines (none: a restore).
THIDbuffer Written(std::optional<int> lines) {
  THIDbuffer message{};
  message[kMsgCodeOffset] = kMsgScriptWritten;
  if (lines) {
    message[kMsgLengthOffset] = 2;
    message[kMsgPayloadOffset] = static_cast<std::uint8_t>(*lines & 0xFF);
    message[kMsgPayloadOffset + 1] = static_cast<std::uint8_t>(*lines >> 8);
  }
  return message;
}

TEST(GroupScriptSummaryTest, ShowsOneBoxOnceEveryTargetAnswered) {
  Boxes boxes;
  GroupScriptSummary summary(boxes);
  summary.Begin(GroupScriptJob::Write, {kThree[0], kThree[1]}, {});
  EXPECT_TRUE(summary.Take("S1", Written(300)));
  EXPECT_FALSE(summary.Take("S1", Written(300))) << "a second answer is the device's own";
  EXPECT_FALSE(summary.Take("S3", Written(300))) << "no target";
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(summary.Take("S2", Written(300)));
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"脚本|2/2台设备写入脚本完成 (300行)"});
  EXPECT_FALSE(summary.Gathering());
  EXPECT_FALSE(summary.Take("S1", Written(300)));
}

TEST(GroupScriptSummaryTest, TheWaitIsBounded) {
  Boxes boxes;
  GroupScriptSummary summary(boxes);
  const GroupScriptSummary::TimePoint start{};
  summary.Begin(GroupScriptJob::Restore, {kThree[0], kThree[1]}, start);
  summary.Take("S2", Written(std::nullopt));
  summary.Tick(start + kGroupAnswerWait - std::chrono::milliseconds(1));
  EXPECT_TRUE(boxes.shown.empty());
  summary.Tick(start + kGroupAnswerWait);
  EXPECT_EQ(boxes.shown,
            std::vector<std::string>{"脚本|1/2台设备还原默认脚本完成\n未应答：\nSIM-1 (S1)"});
}

TEST(GroupScriptSummaryTest, ANewJobShowsTheOneStillGatheringFirst) {
  Boxes boxes;
  GroupScriptSummary summary(boxes);
  summary.Begin(GroupScriptJob::Write, {kThree[0]}, {});
  summary.Begin(GroupScriptJob::Restore, {kThree[1]}, {});
  EXPECT_EQ(boxes.shown,
            std::vector<std::string>{"脚本|0/1台设备写入脚本完成 (0行)\n未应答：\nSIM-1 (S1)"});
  EXPECT_TRUE(summary.Take("S2", Written(std::nullopt)));
  EXPECT_EQ(boxes.shown.back(), "脚本|1/1台设备还原默认脚本完成");
}

TEST(GroupScriptSummaryTest, AnAnswerBeforeTheJobsLastFrameReachedThePortIsAnEarlierWrites) {
  Boxes boxes;
  GroupScriptSummary summary(boxes);
  bool handed_over = false;
  GroupScriptTarget slow = kThree[1];
  slow.handedOver = [&handed_over] { return handed_over; };
  summary.Begin(GroupScriptJob::Write, {kThree[0], slow}, {});
  EXPECT_TRUE(summary.Take("S2", Written(100))) << "taken without a box of its own";
  EXPECT_EQ(summary.Answered(), 0u);
  handed_over = true;
  EXPECT_TRUE(summary.Take("S2", Written(50)));
  EXPECT_TRUE(summary.Take("S1", Written(50)));
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"脚本|2/2台设备写入脚本完成 (50行)"});
}

TEST(GroupScriptSummaryTest, ALateAnswerToAClosedJobIsNeitherCountedNorShownAlone) {
  Boxes boxes;
  GroupScriptSummary summary(boxes);
  summary.Begin(GroupScriptJob::Write, {kThree[0], kThree[1]}, {});
  summary.Take("S1", Written(100));
  summary.Begin(GroupScriptJob::Write, {kThree[0], kThree[1]}, {});
  EXPECT_TRUE(summary.Take("S2", Written(100))) << "S2's answer to the first write";
  EXPECT_EQ(summary.Answered(), 0u);
  EXPECT_TRUE(summary.Take("S1", Written(50)));
  EXPECT_TRUE(summary.Take("S2", Written(50)));
  EXPECT_EQ(boxes.shown,
            (std::vector<std::string>{"脚本|1/2台设备写入脚本完成 (100行)\n未应答：\nSIM-2 (S2)",
                                      "脚本|2/2台设备写入脚本完成 (50行)"}));
}

TEST(GroupScriptSummaryTest, AnOwedAnswerIsAwaitedOneWaitAfterItsJobClosed) {
  Boxes boxes;
  GroupScriptSummary summary(boxes);
  const GroupScriptSummary::TimePoint start{};
  summary.Begin(GroupScriptJob::Restore, {kThree[0]}, start);
  summary.Tick(start + kGroupAnswerWait);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(summary.Waiting());
  summary.Tick(start + 2 * kGroupAnswerWait - std::chrono::milliseconds(1));
  EXPECT_TRUE(summary.Take("S1", Written(std::nullopt))) << "owed, within the wait";
  EXPECT_FALSE(summary.Take("S1", Written(std::nullopt))) << "owed once only";

  summary.Begin(GroupScriptJob::Restore, {kThree[0]}, start);
  summary.Tick(start + kGroupAnswerWait);
  summary.Tick(start + 2 * kGroupAnswerWait);
  EXPECT_FALSE(summary.Waiting());
  EXPECT_FALSE(summary.Take("S1", Written(std::nullopt))) << "no longer owed: its own box";
  EXPECT_EQ(boxes.shown.size(), 2u);
}

}  // namespace
}  // namespace zek
