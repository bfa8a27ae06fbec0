#include "tools/report_log.h"

#include <gtest/gtest.h>

#include "protocol/messages.h"

namespace zek {
namespace {

THIDbuffer MessageOf(std::uint8_t code) {
  THIDbuffer data{};
  data[kMsgCodeOffset] = code;
  return data;
}

// Two readers hand their messages over in any order: each reader's next read posts
// its own messages, whatever the other reader has read or posted in between.
TEST(ReportLogTest, InterleavedReadersPostTheirOwnMessages) {
  struct Step {
    char reader;  // 'a' or 'b'
    bool read;    // true: a message read; false: the reader's next read starts
  };
  const std::vector<std::vector<Step>> orders = {
      {{'a', true}, {'b', true}, {'b', false}, {'a', false}},
      {{'a', true}, {'b', true}, {'a', false}, {'b', false}},
      {{'b', true}, {'b', false}, {'a', true}, {'a', false}},
      {{'a', true}, {'b', true}, {'b', false}, {'b', true}, {'b', false}, {'a', false}},
  };
  for (std::size_t i = 0; i < orders.size(); ++i) {
    SCOPED_TRACE(i);
    int changes = 0;
    ReportLog log([&changes] { ++changes; });
    const std::uint64_t mark = log.Mark();
    for (const Step& step : orders[i]) {
      const std::string path = step.reader == 'a' ? "/dev/hidraw0" : "/dev/hidraw1";
      if (step.read) {
        log.MessageRead(path, MessageOf(kMsgStatus));
      } else {
        log.ReadStarting(path);
      }
    }
    EXPECT_TRUE(log.FindPosted("/dev/hidraw0", kMsgStatus, mark).has_value());
    EXPECT_TRUE(log.FindPosted("/dev/hidraw1", kMsgStatus, mark).has_value());
    EXPECT_GT(changes, 0);
  }
}

TEST(ReportLogTest, AMessageIsPostedOnlyOnceItsReaderReadsAgain) {
  ReportLog log([] {});
  log.MessageRead("/dev/hidraw0", MessageOf(kMsgStatus));
  log.ReadStarting("/dev/hidraw1");
  EXPECT_FALSE(log.FindPosted("/dev/hidraw0", kMsgStatus, 0).has_value());
  log.ReadStarting("/dev/hidraw0");
  EXPECT_TRUE(log.FindPosted("/dev/hidraw0", kMsgStatus, 0).has_value());
  EXPECT_FALSE(log.FindPosted("/dev/hidraw0", kMsgConfig, 0).has_value());
  EXPECT_FALSE(log.FindPosted("/dev/hidraw0", kMsgStatus, 1).has_value());
}

}  // namespace
}  // namespace zek
