// Test helpers for byte images on the wire.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "protocol/hid_report.h"

namespace zek::testing_wire {

// One device report: the given leading bytes, the rest of the 60 zero.
inline THIDbuffer Report(std::initializer_list<std::uint8_t> leading) {
  THIDbuffer data{};
  std::size_t i = 0;
  for (std::uint8_t b : leading) data.at(i++) = b;
  return data;
}

// Code, length, payload and a correct check byte, zero-padded to 60 bytes.
inline THIDbuffer CheckedReport(std::uint8_t code, std::span<const std::uint8_t> payload) {
  THIDbuffer data{};
  data[0] = code;
  data[1] = static_cast<std::uint8_t>(payload.size());
  std::copy(payload.begin(), payload.end(), data.begin() + 2);
  data[2 + payload.size()] = XorOf(std::span<const std::uint8_t>(data).first(2 + payload.size()));
  return data;
}

// The whole image must start with `expected` and be zero after it.
template <std::size_t N>
::testing::AssertionResult BytesAre(const std::array<std::uint8_t, N>& actual,
                                    const std::vector<std::uint8_t>& expected) {
  if (expected.size() > N) return ::testing::AssertionFailure() << "expected bytes too long";
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint8_t want = i < expected.size() ? expected[i] : 0;
    if (actual[i] != want) {
      char detail[64];
      std::snprintf(detail, sizeof detail, "byte %zu is %02X, expected %02X", i, actual[i], want);
      return ::testing::AssertionFailure() << detail << "\n  whole image: " << ToHexLower(actual);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zek::testing_wire
