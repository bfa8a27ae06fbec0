// Building command frames and reading device messages: the work done per hook
// callback and per report read.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>

#include "common/bytes.h"
#include "protocol/auth.h"
#include "protocol/commands.h"
#include "protocol/messages.h"
#include "protocol/xxtea.h"

namespace {

using namespace zek;

void BM_BuildSetBleVidPidFrame(benchmark::State& state) {
  std::int32_t vid = 2007;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vid);
    TFrame frame = BuildSetBleVidPidFrame(vid, 2107);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_BuildSetBleVidPidFrame);

void BM_BuildHidDataFrameKeyboard(benchmark::State& state) {
  // Keyboard report: ID 1, modifiers, reserved, six usages.
  std::array<std::uint8_t, 9> report = {0x01, 0x02, 0x00, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00};
  for (auto _ : state) {
    benchmark::DoNotOptimize(report);
    auto frame = BuildHidDataFrame(0, report);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_BuildHidDataFrameKeyboard);

void BM_CheckAndDecodeStatus(benchmark::State& state) {
  const std::uint8_t leading[] = {0x30, 0x10, 0x02, 0x00, 0x05, 0x00, 0x03, 0xC4, 0x00, 0x00,
                                  0x01, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x51};
  THIDbuffer data{};
  std::copy(std::begin(leading), std::end(leading), data.begin());
  for (auto _ : state) {
    benchmark::DoNotOptimize(data);
    const bool valid = CheckDeviceMessage(data) == MessageCheck::Valid;
    TStatusMessage status = DecodeStatus(data);
    benchmark::DoNotOptimize(valid);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_CheckAndDecodeStatus);

void BM_CheckAuthMessage(benchmark::State& state) {
  const std::array<std::uint8_t, 46> payload = {
      0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,  // SystemID
      0x01, 0x00, 0x02, 0x00, 0x03, 0x00,              // Hardware, Firmware, Software
      '2',  '0',  '2',  '4',  '-',  '0',  '5',  '-',  '0',  '1',  ' ',  '1',
      '2',  ':',  '0',  '0',                                                   // Datetime
      0xFE, 0xA0, 0xE0, 0xF9, 0x5E, 0xF2, 0x4B, 0x48, 0x25, 0x21, 0x98, 0x8A,  // Cipher
      0xE3, 0xEB, 0x30, 0x44};
  constexpr std::array<char, 16> kText = {'Z', 'E', 'K', '-', 'A', 'U', 'T', 'H',
                                          '-', '2', '1', '0', '7', '-', 'O', 'K'};
  for (auto _ : state) {
    TAuthDecision decision = CheckAuthMessage(std::span<const std::uint8_t>(payload), kText);
    if (!decision.admit) state.SkipWithError("vector not admitted");
    benchmark::DoNotOptimize(decision);
  }
}
BENCHMARK(BM_CheckAuthMessage);

void BM_DecryptBytes16(benchmark::State& state) {
  Bytes cipher = {0xFE, 0xA0, 0xE0, 0xF9, 0x5E, 0xF2, 0x4B, 0x48,
                  0x25, 0x21, 0x98, 0x8A, 0xE3, 0xEB, 0x30, 0x44};
  const Bytes key = {'0', '1', '2', '3', '4', '5', '6', '7',
                     '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  for (auto _ : state) {
    benchmark::DoNotOptimize(cipher);
    Bytes plain = XXTEA::DecryptBytes(cipher, key);
    benchmark::DoNotOptimize(plain);
  }
}
BENCHMARK(BM_DecryptBytes16);

}  // namespace
