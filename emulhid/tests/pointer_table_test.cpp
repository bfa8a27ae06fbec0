#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "emulhid/emul_hid.h"

namespace zek {
namespace {

// MouseSet and TouchSet follow the same rules, each on its own table; every
// test here runs on both and checks that the other table is left alone.
struct PointerTable {
  const char* name;
  bool (EmulHid::*set)(std::int32_t, std::int32_t);
  std::int32_t (EmulHid::*count)() const;
  const EmulHid::TPointerList& (EmulHid::*list)() const;
  std::int32_t (EmulHid::*other_count)() const;
};
void PrintTo(const PointerTable& c, std::ostream* os) {
  *os << c.name;
}

class PointerTableTest : public ::testing::TestWithParam<PointerTable> {
 protected:
  bool Set(std::int32_t usage, std::int32_t value) { return (hid.*GetParam().set)(usage, value); }
  std::int32_t Count() const { return (hid.*GetParam().count)(); }
  const EmulHid::TPointerList& List() const { return (hid.*GetParam().list)(); }
  std::int32_t OtherCount() const { return (hid.*GetParam().other_count)(); }

  EmulHid hid;
};

TEST_P(PointerTableTest, HoldsNineUsagesAndRefusesATenth) {
  for (std::int32_t u = 1; u <= 9; ++u) ASSERT_TRUE(Set(u, 1)) << u;
  EXPECT_EQ(Count(), 9);

  EXPECT_FALSE(Set(10, 1));
  EXPECT_EQ(Count(), 9);
  EXPECT_EQ(List()[9], (TUsageValue{10, 1}));  // written, but not counted
  EXPECT_EQ(OtherCount(), 0);
}

TEST_P(PointerTableTest, ExistingUsageOnlyChangesItsValue) {
  ASSERT_TRUE(Set(kUsageX, 5));
  ASSERT_TRUE(Set(kUsageY, 6));
  EXPECT_FALSE(Set(kUsageX, 9));
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(List()[0], (TUsageValue{kUsageX, 9}));
  EXPECT_EQ(List()[1], (TUsageValue{kUsageY, 6}));
}

TEST_P(PointerTableTest, EmptiesItselfWhenEveryValueIsZero) {
  ASSERT_TRUE(Set(1, 1));
  ASSERT_TRUE(Set(2, 1));
  EXPECT_FALSE(Set(1, 0));
  EXPECT_EQ(Count(), 2);  // usage 2 still has a value
  EXPECT_FALSE(Set(2, 0));
  EXPECT_EQ(Count(), 0);
}

TEST_P(PointerTableTest, NewUsageWithValueZeroIsAppendedThenEmptiedAway) {
  EXPECT_TRUE(Set(3, 0));  // appended, so true; then the all-zero table empties
  EXPECT_EQ(Count(), 0);
}

TEST_P(PointerTableTest, PointerClearEmptiesBothTables) {
  ASSERT_TRUE(Set(1, 1));
  ASSERT_TRUE(hid.MouseSet(2, 1));
  ASSERT_TRUE(hid.TouchSet(2, 1));
  hid.PointerClear();
  EXPECT_EQ(hid.MouseCount(), 0);
  EXPECT_EQ(hid.TouchCount(), 0);
  EXPECT_TRUE(Set(7, 1));
  EXPECT_EQ(List()[0], (TUsageValue{7, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    MouseAndTouch, PointerTableTest,
    ::testing::Values(PointerTable{"Mouse", &EmulHid::MouseSet, &EmulHid::MouseCount,
                                   &EmulHid::MouseList, &EmulHid::TouchCount},
                      PointerTable{"Touch", &EmulHid::TouchSet, &EmulHid::TouchCount,
                                   &EmulHid::TouchList, &EmulHid::MouseCount}),
    [](const auto& info) { return std::string(info.param.name); });

// Consumed movement leaves zero values behind; the next set, even with usage 0,
// empties the table.
TEST(MouseTable, SetWithUsageZeroEmptiesAnAllZeroTable) {
  EmulHid hid;
  ASSERT_TRUE(hid.MouseSet(kUsageX, 5));
  hid.BuildMouseReport(0);
  ASSERT_EQ(hid.MouseCount(), 1);
  EXPECT_FALSE(hid.MouseSet(0, 0));
  EXPECT_EQ(hid.MouseCount(), 0);
}

}  // namespace
}  // namespace zek
