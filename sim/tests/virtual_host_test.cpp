#include "sim/virtual_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace zek::sim {
namespace {

using Report = std::vector<std::uint8_t>;

VirtualHostState Feed(const std::vector<Report>& reports) {
  VirtualHost host;
  for (const Report& report : reports) host.Receive(report);
  return host.State();
}

struct KeyboardCase {
  const char* name;
  std::vector<Report> reports;
  std::uint8_t modifiers;
  std::set<std::uint8_t> keys;
  std::vector<std::uint8_t> pressed;
};

// ID | modifiers | reserved | six key usages
const KeyboardCase kKeyboardCases[] = {
    {"ctrl shift and A", {{0x01, 0x03, 0x00, 0x04, 0, 0, 0, 0, 0}}, 0x03, {4}, {4}},
    {"A, then A and B, then B alone",
     {{0x01, 0x00, 0x00, 0x04, 0, 0, 0, 0, 0},
      {0x01, 0x00, 0x00, 0x04, 0x05, 0, 0, 0, 0},
      {0x01, 0x00, 0x00, 0x05, 0, 0, 0, 0, 0}},
     0x00,
     {5},
     {4, 5}},
    {"B and C after a gap in the usage bytes",
     {{0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x06, 0, 0}},
     0x00,
     {5, 6},
     {5, 6}},
    {"release of everything",
     {{0x01, 0x80, 0x00, 0x04, 0, 0, 0, 0, 0}, {0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
     0x00,
     {},
     {4}},
    {"roll-over keeps the keys held before",
     {{0x01, 0x00, 0x00, 0x04, 0, 0, 0, 0, 0},
      {0x01, 0x02, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}},
     0x02,
     {4},
     {4}},
};

TEST(VirtualHost, KeyboardReports) {
  for (const KeyboardCase& c : kKeyboardCases) {
    SCOPED_TRACE(c.name);
    const VirtualHostState state = Feed(c.reports);
    EXPECT_EQ(state.modifiers, c.modifiers);
    EXPECT_EQ(state.keys, c.keys);
    EXPECT_EQ(state.pressed, c.pressed);
    EXPECT_EQ(state.keyboardReports, static_cast<int>(c.reports.size()));
    EXPECT_EQ(state.malformedReports, 0);
  }
}

struct MouseCase {
  const char* name;
  std::vector<Report> reports;
  std::uint8_t buttons;
  std::int64_t x, y, wheel;
};

// ID | buttons | X | Y | wheel, signed bytes, relative
const MouseCase kMouseCases[] = {
    {"left button, X +5, Y -3", {{0x02, 0x01, 0x05, 0xFD, 0x00}}, 0x01, 5, -3, 0},
    {"moves add up",
     {{0x02, 0x00, 0x05, 0xFD, 0x00}, {0x02, 0x00, 0x05, 0xFD, 0x00}},
     0,
     10,
     -6,
     0},
    {"extremes", {{0x02, 0x00, 0x7F, 0x81, 0x81}}, 0, 127, -127, -127},
    {"five buttons, upper bits ignored", {{0x02, 0xFF, 0x00, 0x00, 0x01}}, 0x1F, 0, 0, 1},
    {"button released", {{0x02, 0x02, 0, 0, 0}, {0x02, 0x00, 0, 0, 0}}, 0x00, 0, 0, 0},
};

TEST(VirtualHost, MouseReports) {
  for (const MouseCase& c : kMouseCases) {
    SCOPED_TRACE(c.name);
    const VirtualHostState state = Feed(c.reports);
    EXPECT_EQ(state.buttons, c.buttons);
    EXPECT_EQ(state.x, c.x);
    EXPECT_EQ(state.y, c.y);
    EXPECT_EQ(state.wheel, c.wheel);
    EXPECT_EQ(state.mouseReports, static_cast<int>(c.reports.size()));
  }
}

struct TouchCase {
  const char* name;
  Report report;
  std::int32_t pressure;
  bool contact, tip, barrel, invert;
  std::int32_t x, y;
};

// ID | pressure low | pressure high (bits 0-1), contact, tip, barrel, invert (bits 2-5) |
// X low | X high nibble | Y low | Y high nibble
const TouchCase kTouchCases[] = {
    {"full pressure, contact, tip, X 1920, Y 3840",
     {0x08, 0xFF, 0x0F, 0x80, 0x07, 0x00, 0x0F},
     1023,
     true,
     true,
     false,
     false,
     1920,
     3840},
    {"lifted at the origin",
     {0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     0,
     false,
     false,
     false,
     false,
     0,
     0},
    {"barrel and invert, upper nibbles ignored",
     {0x08, 0x01, 0x30, 0x34, 0xF2, 0x12, 0xF0},
     1,
     false,
     false,
     true,
     true,
     0x234,
     0x012},
};

TEST(VirtualHost, TouchReports) {
  for (const TouchCase& c : kTouchCases) {
    SCOPED_TRACE(c.name);
    const VirtualHostState state = Feed({c.report});
    EXPECT_EQ(state.touchPressure, c.pressure);
    EXPECT_EQ(state.touchContact, c.contact);
    EXPECT_EQ(state.touchTip, c.tip);
    EXPECT_EQ(state.touchBarrel, c.barrel);
    EXPECT_EQ(state.touchInvert, c.invert);
    EXPECT_EQ(state.touchX, c.x);
    EXPECT_EQ(state.touchY, c.y);
    EXPECT_EQ(state.touchReports, 1);
  }
}

TEST(VirtualHost, ConsumerReportsKeepTheLastUsageAndEveryPress) {
  // ID | usage, little-endian
  const VirtualHostState state = Feed({{0x04, 0x23, 0x02}, {0x04, 0x00, 0x00}, {0x04, 0xE9, 0x00}});
  EXPECT_EQ(state.consumer, 0x00E9);
  EXPECT_EQ(state.consumerPressed, (std::vector<std::uint16_t>{0x0223, 0x00E9}));
  EXPECT_EQ(state.consumerReports, 3);
}

TEST(VirtualHost, ReportsOfWrongLengthOrUnknownIdChangeNothing) {
  const std::vector<Report> malformed = {
      {},
      {0x01, 0x00, 0x00, 0x04, 0, 0, 0, 0},  // keyboard one byte short
      {0x02, 0x01, 0x05, 0xFD, 0x00, 0x00},  // mouse one byte long
      {0x03, 0x00, 0x00},                    // no such report
      {0x08, 0xFF, 0x0F, 0x80, 0x07, 0x00},  // touch one byte short
      {0x04, 0x23},                          // consumer one byte short
  };
  const VirtualHostState state = Feed(malformed);
  EXPECT_EQ(state.malformedReports, static_cast<int>(malformed.size()));
  EXPECT_EQ(state.TotalReports(), static_cast<int>(malformed.size()));
  EXPECT_TRUE(state.keys.empty());
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.touchPressure, 0);
  EXPECT_EQ(state.consumer, 0);
}

}  // namespace
}  // namespace zek::sim
