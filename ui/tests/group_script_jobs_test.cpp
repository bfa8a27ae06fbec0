// Group script jobs that overlap: a write started before the last one was answered
// gets one box of its own, counting only its own answers, and no answer to the
// earlier write shows a box of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

using Box = RecordingPanelView::Box;

constexpr int kFirstLines = 100;
constexpr int kSecondLines = 50;

class GroupScriptJobsTest : public PanelSimTest {
 protected:
  // Three devices, every one checked; the first leads.
  void SetUp() override {
    PanelSimTest::SetUp();
    CreateServedGroup(3);
  }

  // A script of `lines` key presses, loaded and written to the group.
  void Write(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "keydown 4\n";
    files_.Put("jobs.txt", text);
    view_.fileAnswers.push_back("jobs.txt");
    panel_->OpenFileClicked();
    panel_->DownloadClicked();
  }
  std::string Caption(std::size_t d) const {
    return "SIM-" + std::to_string(d + 1) + " (" + devices_[d]->Identity().serialNumber + ")";
  }
};

TEST_F(GroupScriptJobsTest, ASecondWriteBeforeTheFirstWasAnsweredCountsOnlyItsOwnAnswers) {
  // No answer is applied between the two writes: the second closes the first with
  // every device silent, and every answer to the first arrives while it gathers.
  Write(kFirstLines);
  Write(kSecondLines);
  ASSERT_TRUE(PumpUntil([&] { return view_.boxes.size() >= 2; }));
  const std::string first = "0/3台设备写入脚本完成 (0行)\n未应答：\n" + Caption(0) + "\n" +
                            Caption(1) + "\n" + Caption(2);
  EXPECT_EQ(view_.boxes, (std::vector<Box>{
                             {"脚本", first, BoxIcon::Warning},
                             {"脚本", "3/3台设备写入脚本完成 (50行)", BoxIcon::Information},
                         }));
  // Every device answered both writes by now; none of them shows a box alone.
  EXPECT_LT(devices_[0]->StoredScript().size(), static_cast<std::size_t>(kFirstLines));
  for (const auto& device : devices_) {
    EXPECT_EQ(device->StoredScript(), devices_[0]->StoredScript());
  }
  ASSERT_TRUE(PumpUntil([&] { return !panel_->GroupSummary().Waiting(); }));
  EXPECT_EQ(view_.boxes.size(), 2u);
}

}  // namespace
}  // namespace zek::uitest
