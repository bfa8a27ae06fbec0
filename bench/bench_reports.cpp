// The four report builders and the scan-code lookup run inside low-level hook
// callbacks; these figures are sanity marks for later regressions.
#include <benchmark/benchmark.h>

#include "direct/scan_codes.h"
#include "emulhid/emul_hid.h"

namespace zek {
namespace {

// Ctrl+Shift held with five keys, one already released (a hole): what a fast
// typist's chord looks like to the key table.
void FillKeys(EmulHid& hid) {
  for (std::int32_t u : {kUsageLeftControl, kUsageLeftShift, 4, 5, 6, 7, 8}) hid.KeyAdd(u);
  hid.KeyRemove(5);
}

void BM_BuildKeyboardReport(benchmark::State& state) {
  EmulHid hid;
  FillKeys(hid);
  for (auto _ : state) benchmark::DoNotOptimize(hid.BuildKeyboardReport(kReportIdKeyboard));
}
BENCHMARK(BM_BuildKeyboardReport);

// A drag: left button held, X, Y and wheel pending. Each iteration sets the
// movement again, as a mouse event does before the report is built.
void BM_BuildMouseReport(benchmark::State& state) {
  EmulHid hid;
  hid.MouseSet(kUsageButtonLeft, 1);
  std::int32_t step = 0;
  for (auto _ : state) {
    step = (step + 1) & 0xFF;
    hid.MouseSet(kUsageX, step - 128);
    hid.MouseSet(kUsageY, 3);
    hid.MouseSet(kUsageWheel, -1);
    benchmark::DoNotOptimize(hid.BuildMouseReport(kReportIdMouse));
  }
}
BENCHMARK(BM_BuildMouseReport);

void BM_BuildConsumerReport(benchmark::State& state) {
  EmulHid hid;
  hid.SetConsumer(0xE9);
  for (auto _ : state) benchmark::DoNotOptimize(hid.BuildConsumerReport(kReportIdConsumer));
}
BENCHMARK(BM_BuildConsumerReport);

// A touch contact with every usage the forwarding feeds.
void BM_BuildTouchReport(benchmark::State& state) {
  EmulHid hid;
  hid.TouchSet(kUsageTouchPressure, 512);
  hid.TouchSet(kUsageTouchContact, 1);
  hid.TouchSet(kUsageTipSwitch, 1);
  hid.TouchSet(kUsageBarrelSwitch, 0);
  hid.TouchSet(kUsageInvert, 0);
  hid.TouchSet(kUsageX, 1920);
  hid.TouchSet(kUsageY, 1080);
  for (auto _ : state) benchmark::DoNotOptimize(hid.BuildTouchReport(kReportIdTouch));
}
BENCHMARK(BM_BuildTouchReport);

// Through the kind dispatch, as the frame sender asks for it.
void BM_BuildReportKeyboardByKind(benchmark::State& state) {
  EmulHid hid;
  FillKeys(hid);
  for (auto _ : state) benchmark::DoNotOptimize(hid.BuildReport(kReportKeyboard));
}
BENCHMARK(BM_BuildReportKeyboardByKind);

// Arg: the code looked up — first record hit, last record hit, and a miss
// that walks the whole table.
void BM_ScanCodeToUsage(benchmark::State& state) {
  std::int32_t code = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(ScanCodeToUsage(code));
  }
}
BENCHMARK(BM_ScanCodeToUsage)->Arg(0x001E)->Arg(0xE05C)->Arg(0x0059);

}  // namespace
}  // namespace zek
