#include "direct/scan_codes.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

namespace zek {
namespace {

struct LookupCase {
  std::int32_t code;
  std::int32_t usage;
};

void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << std::hex << "0x" << c.code;
}

class ScanCodeLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ScanCodeLookup, YieldsUsageOfFirstMatch) {
  EXPECT_EQ(ScanCodeToUsage(GetParam().code), GetParam().usage);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ScanCodeLookup,
    ::testing::Values(LookupCase{0x001E, 4},    // A
                      LookupCase{0x001D, 224},  // left Ctrl
                      LookupCase{0xE01D, 228},  // right Ctrl
                      LookupCase{0x002B, 49},   // backslash: record 46, never 50
                      LookupCase{0x0045, 72},   // Pause before NumLock
                      LookupCase{0xE045, 83},   // NumLock as the hook reports it
                      LookupCase{0x0054, 70},   // PrtSc, both codes
                      LookupCase{0xE037, 70}, LookupCase{0xE046, 72},  // Pause, extended code
                      LookupCase{0x0056, 100},                         // non-US backslash
                      LookupCase{0x0035, 56},                          // slash
                      LookupCase{0xE035, 84},                          // keypad slash
                      LookupCase{0x001C, 40},                          // Enter
                      LookupCase{0xE01C, 88},                          // keypad Enter
                      LookupCase{0xE05C, 231},                         // right Win, the last record
                      LookupCase{0x0000, 0},                           // record 0
                      LookupCase{0x0059, 0},                           // not in the table
                      LookupCase{0x001E + kScanExtended, 0}, LookupCase{-1, 0}),
    [](const auto& info) {
      std::ostringstream name;
      name << "Code" << (info.param.code < 0 ? "Minus" : "") << std::hex << std::uppercase
           << (info.param.code < 0 ? -info.param.code : info.param.code);
      return name.str();
    });

TEST(ScanCodeLookupCode, AddsTheExtendedFlag) {
  EXPECT_EQ(LookupScanCode(0x1D, false), 0x001D);
  EXPECT_EQ(LookupScanCode(0x1D, true), 0xE01D);
}

// Usages run 0, 4 … 101, 224 … 231 in table order; 70, 72 and 83 stand twice.
TEST(KeyCodeTableTest, UsagesAreOrderedAndComplete) {
  std::map<std::int32_t, int> seen;
  std::int32_t previous = -1;
  for (const TKeyCodeEntry& entry : KeyCodeTable) {
    EXPECT_GE(entry.HidUsage, previous) << entry.Legend;
    previous = entry.HidUsage;
    ++seen[entry.HidUsage];
  }
  std::map<std::int32_t, int> expected{{0, 1}};
  for (std::int32_t u = 4; u <= 101; ++u) expected[u] = 1;
  for (std::int32_t u = 224; u <= 231; ++u) expected[u] = 1;
  expected[70] = expected[72] = expected[83] = 2;
  EXPECT_EQ(seen, expected);
}

// Every key is reachable except the two records shadowed by an earlier one
// with the same scan code.
TEST(KeyCodeTableTest, OnlyRecords47And82AreShadowed) {
  std::set<std::size_t> shadowed;
  for (std::size_t i = 0; i < KeyCodeTable.size(); ++i) {
    if (ScanCodeToUsage(KeyCodeTable[i].Scan) != KeyCodeTable[i].HidUsage) shadowed.insert(i);
  }
  EXPECT_EQ(shadowed, (std::set<std::size_t>{47, 82}));
}

struct LegendCase {
  std::size_t record;
  std::int32_t scan;
  std::string_view legend;
  std::string_view shift_legend;
};

void PrintTo(const LegendCase& c, std::ostream* os) {
  *os << "record " << c.record;
}

class KeyCodeLegend : public ::testing::TestWithParam<LegendCase> {};

TEST_P(KeyCodeLegend, RecordAsStored) {
  const TKeyCodeEntry& entry = KeyCodeTable[GetParam().record];
  EXPECT_EQ(entry.Scan, GetParam().scan);
  EXPECT_EQ(entry.Legend, GetParam().legend);
  EXPECT_EQ(entry.ShiftLegend, GetParam().shift_legend);
}

INSTANTIATE_TEST_SUITE_P(
    Records, KeyCodeLegend,
    ::testing::Values(LegendCase{0, 0x0000, "Unknown", ""}, LegendCase{33, 0x0008, "7", "&&"},
                      LegendCase{38, 0x0001, "Esc ", ""},  // trailing blank kept
                      LegendCase{46, 0x002B, "\\", "|"}, LegendCase{49, 0x0028, "'", "\""},
                      LegendCase{50, 0x0029, "\u00B7", "~"},  // middle dot
                      LegendCase{78, 0xE04D, "\u2192", ""},   // right arrow
                      LegendCase{100, 0x0056, "\\", "|"}, LegendCase{101, 0xE05D, "App ", ""},
                      LegendCase{109, 0xE05C, "Win(R)", ""}),
    [](const auto& info) { return "Record" + std::to_string(info.param.record); });

}  // namespace
}  // namespace zek
