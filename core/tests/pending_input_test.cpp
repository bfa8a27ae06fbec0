// Input reports waiting for a device's writer: last state wins per slot and kind,
// with the oldest unwritten kept, and relative movement handed on.
#include "core/pending_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "protocol/commands.h"

namespace zek {
namespace {

using Report = std::vector<std::uint8_t>;
struct Posted {
  std::int32_t slot;
  Report report;
};

Report Keys(std::uint8_t usage) {
  return {0x01, 0x00, 0x00, usage, 0, 0, 0, 0, 0};
}
Report Mouse(std::uint8_t buttons, std::int8_t x, std::int8_t y = 0, std::int8_t wheel = 0) {
  return {0x02, buttons, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
          static_cast<std::uint8_t>(wheel)};
}
Report Consumer(std::uint16_t usage) {
  return {0x04, static_cast<std::uint8_t>(usage & 0xFF), static_cast<std::uint8_t>(usage >> 8)};
}

struct CoalescingCase {
  const char* name;
  std::vector<Posted> posted;
  std::vector<Posted> written;  // in order
};
void PrintTo(const CoalescingCase& c, std::ostream* os) {
  *os << c.name;
}

const CoalescingCase kCases[] = {
    {"APressAndItsReleaseBothGo", {{0, Keys(4)}, {0, Keys(0)}}, {{0, Keys(4)}, {0, Keys(0)}}},
    {"TapsKeepTheFirstAndTheLast",
     {{0, Keys(4)}, {0, Keys(0)}, {0, Keys(5)}, {0, Keys(0)}, {0, Keys(6)}},
     {{0, Keys(4)}, {0, Keys(6)}}},
    {"ConsumerPressAndReleaseAfterAnother",
     {{0, Consumer(0xE9)}, {0, Consumer(0)}, {0, Consumer(0xEA)}, {0, Consumer(0)}},
     {{0, Consumer(0xE9)}, {0, Consumer(0)}}},
    {"TheNewestGoesToTheBack",
     {{0, Keys(4)}, {0, Keys(5)}, {0, Mouse(1, 0)}, {0, Keys(0)}},
     {{0, Keys(4)}, {0, Mouse(1, 0)}, {0, Keys(0)}}},
    {"SlotsAreApart",
     {{0, Keys(4)}, {1, Keys(5)}, {0, Keys(0)}, {1, Keys(0)}, {-1, Keys(6)}},
     {{0, Keys(4)}, {1, Keys(5)}, {0, Keys(0)}, {1, Keys(0)}, {-1, Keys(6)}}},
    {"MovementIsHandedOn",
     {{0, Mouse(0, 10, -3, 1)}, {0, Mouse(0, 20, -4, 1)}, {0, Mouse(1, 30, -5, 1)}},
     {{0, Mouse(0, 10, -3, 1)}, {0, Mouse(1, 50, -9, 2)}}},
    {"MovementStaysInItsRange",
     {{0, Mouse(0, 1)}, {0, Mouse(0, 100, -100, -100)}, {0, Mouse(0, 100, -100, -100)}},
     {{0, Mouse(0, 1)}, {0, Mouse(0, 127, -127, -127)}}},
};

class PendingInputTest : public ::testing::TestWithParam<CoalescingCase> {};

TEST_P(PendingInputTest, WritesTheOldestAndTheNewestOfEachSlotAndKind) {
  PendingInput pending;
  for (const Posted& p : GetParam().posted) pending.Add(*BuildHidDataFrame(p.slot, p.report));
  std::vector<TFrame> written;
  while (!pending.Empty()) written.push_back(pending.TakeFront());
  std::vector<TFrame> expected;
  for (const Posted& p : GetParam().written)
    expected.push_back(*BuildHidDataFrame(p.slot, p.report));
  EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PendingInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PendingInputBound, HoldsAtMostTwoOfEachSlotAndKind) {
  PendingInput pending;
  constexpr int kReports = 1000;
  for (int i = 0; i < kReports; ++i) {
    for (const std::int32_t slot : {0, 1, 2, -1}) {
      pending.Add(*BuildHidDataFrame(slot, Keys(static_cast<std::uint8_t>(4 + i % 2))));
      pending.Add(*BuildHidDataFrame(slot, Mouse(0, 1)));
    }
  }
  EXPECT_EQ(pending.Size(), 4u * 2u * kPendingPerInputKind);
}

TEST(InputReportFrame, OnlyHidDataFramesAreInputReports) {
  EXPECT_TRUE(IsInputReportFrame(*BuildHidDataFrame(0, Keys(4))));
  EXPECT_TRUE(IsInputReportFrame(*BuildHidDataFrame(-1, Keys(4))));
  EXPECT_FALSE(IsInputReportFrame(BuildRunScriptFrame(true)));
  EXPECT_FALSE(IsInputReportFrame(BuildQueryStatusFrame()));
}

}  // namespace
}  // namespace zek
