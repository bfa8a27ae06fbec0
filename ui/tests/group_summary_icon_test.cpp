// The summary box's icon: a warning as soon as one target did not answer, so a
// silent device is not taken for one that has the script.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "protocol/messages.h"
#include "ui/group_script_summary.h"

namespace zek {
namespace {

class IconBoxes final : public MessageBoxes {
 public:
  void ShowMessage(std::string_view, std::string_view, BoxIcon icon) override {
    icons.push_back(icon);
  }
  std::vector<BoxIcon> icons;
};

THIDbuffer Written() {
  THIDbuffer message{};
  message[kMsgCodeOffset] = kMsgScriptWritten;
  return message;
}

struct IconCase {
  const char* name;
  std::vector<bool> answers;  // by target: it answered
  std::vector<bool> refused;  // by target: the job could not be given to it
  BoxIcon icon;
};
void PrintTo(const IconCase& c, std::ostream* os) {
  *os << c.name;
}
class SummaryIconTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(SummaryIconTest, WarnsWhenATargetDidNotAnswer) {
  const IconCase& c = GetParam();
  IconBoxes boxes;
  GroupScriptSummary summary(boxes);
  std::vector<GroupScriptTarget> targets;
  for (std::size_t i = 0; i < c.answers.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    targets.push_back({"SIM-" + number, "S" + number, c.refused[i]});
  }
  const GroupScriptSummary::TimePoint start{};
  summary.Begin(GroupScriptJob::Restore, targets, start);
  for (std::size_t i = 0; i < c.answers.size(); ++i) {
    if (c.answers[i]) summary.Take(targets[i].serial, Written());
  }
  summary.Tick(start + kGroupAnswerWait);
  EXPECT_EQ(boxes.icons, std::vector<BoxIcon>{c.icon});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SummaryIconTest,
    ::testing::Values(
        IconCase{"AllAnswered", {true, true, true}, {false, false, false}, BoxIcon::Information},
        IconCase{"OneSilent", {true, false, true}, {false, false, false}, BoxIcon::Warning},
        IconCase{"AllSilent", {false, false}, {false, false}, BoxIcon::Warning},
        // Not sent is listed as such, never awaited: the others answered.
        IconCase{"OneNotSent", {true, false}, {false, true}, BoxIcon::Information}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek
