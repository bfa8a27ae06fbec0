#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "emulhid/emul_hid.h"

namespace zek {
namespace {

constexpr std::int32_t kA = 4, kB = 5, kC = 6;
constexpr TUsageValue kHole{0, 0};
constexpr TUsageValue Held(std::int32_t usage) {
  return {usage, 1};
}

class KeyTable : public ::testing::Test {
 protected:
  EmulHid hid;
};

TEST_F(KeyTable, ReleaseLeavesHoleAndNewKeyIsAppendedAfterIt) {
  EXPECT_TRUE(hid.KeyAdd(kA));
  EXPECT_TRUE(hid.KeyAdd(kB));
  EXPECT_TRUE(hid.KeyRemove(kA));
  EXPECT_EQ(hid.KeyCount(), 2);
  EXPECT_EQ(hid.KeyList()[0], kHole);
  EXPECT_EQ(hid.KeyList()[1], Held(kB));

  EXPECT_TRUE(hid.KeyAdd(kC));
  EXPECT_EQ(hid.KeyCount(), 3);
  EXPECT_EQ(hid.KeyList()[0], kHole);  // holes are never reused
  EXPECT_EQ(hid.KeyList()[2], Held(kC));
  EXPECT_EQ(hid.KeyUsages(), (TIntArray{kB, kC}));
}

TEST_F(KeyTable, ReleasingTheOnlyHeldKeyEmptiesTheTableDespiteHoles) {
  for (std::int32_t u : {kA, kB, kC}) ASSERT_TRUE(hid.KeyAdd(u));
  EXPECT_TRUE(hid.KeyRemove(kA));
  EXPECT_TRUE(hid.KeyRemove(kB));
  EXPECT_EQ(hid.KeyCount(), 3);  // B was not the last entry: its place stays counted
  EXPECT_TRUE(hid.KeyRemove(kC));
  EXPECT_EQ(hid.KeyCount(), 0);
}

TEST_F(KeyTable, ReleasingTheLastEntryGivesBackOnePlaceOnly) {
  for (std::int32_t u : {kA, kB, kC}) ASSERT_TRUE(hid.KeyAdd(u));
  ASSERT_TRUE(hid.KeyRemove(kB));
  EXPECT_TRUE(hid.KeyRemove(kC));
  EXPECT_EQ(hid.KeyCount(), 2);  // the hole of B stays counted
  EXPECT_EQ(hid.KeyUsages(), (TIntArray{kA}));
}

TEST_F(KeyTable, RemovingAKeyNotHeldReportsFalse) {
  EXPECT_FALSE(hid.KeyRemove(kA));
  EXPECT_EQ(hid.KeyCount(), 0);

  ASSERT_TRUE(hid.KeyAdd(kA));
  ASSERT_TRUE(hid.KeyAdd(kB));
  ASSERT_TRUE(hid.KeyRemove(kA));
  EXPECT_FALSE(hid.KeyRemove(kA));  // already a hole
  EXPECT_FALSE(hid.KeyRemove(kC));
  EXPECT_EQ(hid.KeyCount(), 2);  // B is still held
  EXPECT_TRUE(hid.KeyRemove(kB));
  EXPECT_FALSE(hid.KeyRemove(kB));
  EXPECT_EQ(hid.KeyCount(), 0);
}

TEST_F(KeyTable, AddingAHeldKeyReportsFalseAndAddsNothing) {
  EXPECT_TRUE(hid.KeyAdd(kA));
  EXPECT_FALSE(hid.KeyAdd(kA));
  EXPECT_EQ(hid.KeyCount(), 1);
  EXPECT_EQ(hid.KeyUsages(), (TIntArray{kA}));
}

TEST_F(KeyTable, HoldsAtMost1023Keys) {
  constexpr std::int32_t kLargestCount = 1023;
  for (std::int32_t u = 1; u <= kLargestCount; ++u) ASSERT_TRUE(hid.KeyAdd(u)) << u;
  EXPECT_EQ(hid.KeyCount(), kLargestCount);

  EXPECT_FALSE(hid.KeyAdd(5000));
  EXPECT_EQ(hid.KeyCount(), kLargestCount);
  EXPECT_EQ(hid.KeyList()[kLargestCount], Held(5000));  // written, but not counted
  EXPECT_EQ(hid.KeyUsages().size(), static_cast<std::size_t>(kLargestCount));

  // A hole in front does not make room; a released last entry does.
  ASSERT_TRUE(hid.KeyRemove(1));
  EXPECT_FALSE(hid.KeyAdd(6000));
  ASSERT_TRUE(hid.KeyRemove(kLargestCount));
  EXPECT_TRUE(hid.KeyAdd(6000));
  EXPECT_EQ(hid.KeyList()[kLargestCount - 1], Held(6000));
}

TEST_F(KeyTable, ClearForgetsEveryKey) {
  ASSERT_TRUE(hid.KeyAdd(kA));
  ASSERT_TRUE(hid.KeyAdd(kB));
  hid.KeyClear();
  EXPECT_EQ(hid.KeyCount(), 0);
  EXPECT_TRUE(hid.KeyUsages().empty());
  EXPECT_TRUE(hid.KeyAdd(kB));  // counts from index 0 again
  EXPECT_EQ(hid.KeyCount(), 1);
}

// Usage 0 is refused by every table operation, and the table stays as it was.
struct UsageZeroCase {
  const char* name;
  bool (*call)(EmulHid&);
};
void PrintTo(const UsageZeroCase& c, std::ostream* os) {
  *os << c.name;
}

class UsageZero : public ::testing::TestWithParam<UsageZeroCase> {};

TEST_P(UsageZero, IsRefusedAndChangesNothing) {
  EmulHid hid;
  ASSERT_TRUE(hid.KeyAdd(kA));
  ASSERT_TRUE(hid.MouseSet(kUsageX, 7));
  ASSERT_TRUE(hid.TouchSet(kUsageTouchContact, 1));

  EXPECT_FALSE(GetParam().call(hid));
  EXPECT_EQ(hid.KeyCount(), 1);
  EXPECT_EQ(hid.KeyList()[0], Held(kA));
  EXPECT_EQ(hid.KeyList()[1], kHole);
  EXPECT_EQ(hid.MouseCount(), 1);
  EXPECT_EQ(hid.MouseList()[1], kHole);
  EXPECT_EQ(hid.TouchCount(), 1);
  EXPECT_EQ(hid.TouchList()[1], kHole);
}

INSTANTIATE_TEST_SUITE_P(
    AllOperations, UsageZero,
    ::testing::Values(UsageZeroCase{"KeyAdd", [](EmulHid& h) { return h.KeyAdd(0); }},
                      UsageZeroCase{"KeyRemove", [](EmulHid& h) { return h.KeyRemove(0); }},
                      UsageZeroCase{"MouseSet", [](EmulHid& h) { return h.MouseSet(0, 9); }},
                      UsageZeroCase{"TouchSet", [](EmulHid& h) { return h.TouchSet(0, 9); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek
