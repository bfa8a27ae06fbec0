// Hand-made frames and a device on a private bus with an open port, for the
// simulator's own tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"

namespace zek::sim::testing {

// A 61-byte output report holding exactly these leading bytes.
inline THIDreport Raw(std::initializer_list<std::uint8_t> bytes) {
  THIDreport report{};
  std::copy(bytes.begin(), bytes.end(), report.begin());
  return report;
}

// Report ID 0, code, n, payload, XOR check byte — written out here rather than
// taken from the panel's frame builder.
inline THIDreport Frame(std::uint8_t code, const std::vector<std::uint8_t>& payload) {
  THIDreport report{};
  report[1] = code;
  report[2] = static_cast<std::uint8_t>(payload.size());
  std::uint8_t check = code ^ report[2];
  for (std::size_t i = 0; i < payload.size(); ++i) {
    report[3 + i] = payload[i];
    check ^= payload[i];
  }
  report[3 + payload.size()] = check;
  return report;
}

inline std::vector<std::uint8_t> Leading(const THIDbuffer& message, std::size_t count) {
  return {message.begin(), message.begin() + static_cast<std::ptrdiff_t>(count)};
}

class SimDeviceTest : public ::testing::Test {
 protected:
  static constexpr std::chrono::milliseconds kLimit{20};
  // Long enough that only a broken simulator makes it expire.
  static constexpr std::chrono::milliseconds kPatience{5000};

  void SetUp() override {
    ASSERT_TRUE(bus_.Plug(device_));
    port_.Open(device_->Identity().path);
    ASSERT_TRUE(port_.IsOpen());
  }

  std::int32_t Write(const THIDreport& frame) { return port_.Write(frame, kLimit); }

  // The next message the device sent, without the report ID; nullopt when none
  // arrives within `wait`.
  std::optional<THIDbuffer> Next(std::chrono::milliseconds wait = kPatience) {
    THIDreport report{};
    if (!port_.Read(report, kReportSize, wait)) return std::nullopt;
    EXPECT_EQ(report[0], 0) << "report ID";
    THIDbuffer message;
    std::copy(report.begin() + 1, report.end(), message.begin());
    return message;
  }

  // The device answers inside Write, so an answer that is not queued by now never comes.
  bool NothingSent() { return !Next(std::chrono::milliseconds{0}).has_value(); }

  SimBus bus_;
  std::shared_ptr<SimDevice> device_ = SimDevice::Create(7);
  SimHidPort port_{bus_};
};

}  // namespace zek::sim::testing
