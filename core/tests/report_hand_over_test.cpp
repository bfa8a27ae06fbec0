#include "core/report_hand_over.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/test_messages.h"
#include "protocol/messages.h"

namespace zek {
namespace {

using fakes::Message;

// Keeps posted tasks so the test decides when the "UI thread" runs them.
class HeldDispatcher final : public UiDispatcher {
 public:
  void Post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void RunAll() {
    for (auto& task : tasks) task();
    tasks.clear();
  }
  std::vector<std::function<void()>> tasks;
};

struct Applied {
  std::string serial;
  THIDbuffer data;
};

class RecordingTarget final : public DeviceReportTarget {
 public:
  void ApplyDeviceReport(std::string_view serial, const THIDbuffer& data) override {
    applied.push_back({std::string(serial), data});
  }
  std::vector<Applied> applied;
};

THIDdeviceInfo DeviceWithSerial(const std::string& serial) {
  THIDdeviceInfo dev;
  dev.SerialNumberString = serial;
  return dev;
}

TEST(HandleDeviceReportTest, PostsACopyWithTheSerialAndAppliesItOnlyWhenTheUiRuns) {
  HeldDispatcher ui;
  auto target = std::make_shared<RecordingTarget>();
  THIDbuffer report = Message(kMsgStatus, {0x02, 0x00, 0x05, 0x00});
  THIDdeviceInfo dev = DeviceWithSerial("0001");

  HandleDeviceReport(dev, report, ui, target);
  const THIDbuffer sent = report;
  report.fill(0xEE);  // the reader reuses its buffer at once
  dev.SerialNumberString = "changed";
  EXPECT_TRUE(target->applied.empty());

  ui.RunAll();
  ASSERT_EQ(target->applied.size(), 1u);
  EXPECT_EQ(target->applied[0].serial, "0001");
  EXPECT_EQ(target->applied[0].data, sent);
}

struct DropCase {
  const char* name;
  THIDbuffer data;
};

THIDbuffer WithByte(THIDbuffer data, std::size_t offset, std::uint8_t value) {
  data[offset] = value;
  return data;
}

const THIDbuffer kValid = Message(kMsgScriptWritten, {0x0C, 0x00});  // 45 02 0C 00 4B

TEST(HandleDeviceReportTest, DropsReportsThatFailTheCheck) {
  const DropCase cases[] = {
      {"check byte off by one bit", WithByte(kValid, 4, 0x4A)},
      {"length beyond 57", WithByte(kValid, 1, 58)},
      {"length 255", WithByte(kValid, 1, 0xFF)},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeldDispatcher ui;
    auto target = std::make_shared<RecordingTarget>();
    HandleDeviceReport(DeviceWithSerial("0001"), c.data, ui, target);
    EXPECT_TRUE(ui.tasks.empty());
  }
}

TEST(HandleDeviceReportTest, AReportForATargetThatIsGoneIsHarmless) {
  HeldDispatcher ui;
  auto target = std::make_shared<RecordingTarget>();
  std::weak_ptr<RecordingTarget> watch = target;
  HandleDeviceReport(DeviceWithSerial("0001"), kValid, ui, target);
  target.reset();
  ASSERT_TRUE(watch.expired());
  ASSERT_EQ(ui.tasks.size(), 1u);
  ui.RunAll();  // must not touch the freed target (ASan)
}

TEST(HandleDeviceReportTest, TheInstalledCallbackHoldsTheDispatcher) {
  auto ui = std::make_shared<HeldDispatcher>();
  std::weak_ptr<HeldDispatcher> watch = ui;
  auto target = std::make_shared<RecordingTarget>();
  THIDcallBack callback = MakeDeviceReportHandler(ui, target);
  ui.reset();
  ASSERT_FALSE(watch.expired());
  callback(DeviceWithSerial("7"), kValid);
  watch.lock()->RunAll();
  ASSERT_EQ(target->applied.size(), 1u);
  EXPECT_EQ(target->applied[0].serial, "7");
}

}  // namespace
}  // namespace zek
