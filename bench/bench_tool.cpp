// zek-tool against simulated devices, in-process:
// - the round trip of "zek-tool status", from enumeration through admission, the
//   status and configuration admission asks for, the status query and its
//   printed answer, to the readers' end;
// - "--timeout 100 move 32767 0" on a device that stops taking input reports once
//   admitted, each write waiting out its 20 ms limit: the command's time against
//   its --timeout (counters timeout_ms, ms);
// - one script written to N devices at once, each taking 1 ms per frame as USB
//   full speed does (counter ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/hid_port.h"
#include "protocol/commands.h"
#include "protocol/frame.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"
#include "tools/tests/sim_tool_backend.h"
#include "tools/zek_tool.h"

namespace {

void BM_ToolStatusRoundTrip(benchmark::State& state) {
  zek::sim::TheSimBus().Reset();
  auto device = zek::sim::SimDevice::Create(1);
  device->SetRecording(false);
  zek::sim::TheSimBus().Plug(device);
  const zek::ToolDeviceBackend backend = zek::tooltest::SimToolBackend();
  const std::vector<std::string> args = {"status"};
  for (auto _ : state) {
    std::ostringstream out, err;
    if (zek::RunZekTool(args, out, err, backend) != 0) {
      state.SkipWithError(err.str().c_str());
      break;
    }
    benchmark::DoNotOptimize(out);
  }
  zek::sim::TheSimBus().Reset();
}
BENCHMARK(BM_ToolStatusRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

using Clock = std::chrono::steady_clock;

// A device that takes its questions but no input report: each input write waits
// out its limit, as a stalled USB write does.
class InputStalledPort final : public zek::HidPort {
 public:
  explicit InputStalledPort(std::shared_ptr<zek::HidPort> port) : port_(std::move(port)) {}
  void Open(const std::string& path) override { port_->Open(path); }
  void Close() override { port_->Close(); }
  bool IsOpen() const override { return port_->IsOpen(); }
  bool Read(zek::THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override {
    return port_->Read(report, length, limit);
  }
  std::int32_t Write(const zek::THIDreport& report, std::chrono::milliseconds limit) override {
    if (report[zek::kFrameCodeOffset] != zek::kHidDataAllSlots) return port_->Write(report, limit);
    std::this_thread::sleep_for(limit);
    return zek::kWriteTimedOut;
  }
  bool GetInputReport(const zek::THIDreport& report) override {
    return port_->GetInputReport(report);
  }

 private:
  const std::shared_ptr<zek::HidPort> port_;
};

constexpr int kStalledTimeoutMs = 100;

void BM_ToolStalledMove(benchmark::State& state) {
  zek::sim::TheSimBus().Reset();
  auto device = zek::sim::SimDevice::Create(1);
  device->SetRecording(false);
  zek::sim::TheSimBus().Plug(device);
  zek::ToolDeviceBackend backend = zek::tooltest::SimToolBackend();
  backend.makePort = [make = backend.makePort] {
    return std::make_shared<InputStalledPort>(make());
  };
  const std::vector<std::string> args = {"--timeout", std::to_string(kStalledTimeoutMs), "move",
                                         "32767", "0"};
  double total_ms = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    const auto start = Clock::now();
    if (zek::RunZekTool(args, out, err, backend) != 1) {
      state.SkipWithError("the stalled move did not fail");
      break;
    }
    total_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  state.counters["timeout_ms"] = kStalledTimeoutMs;
  state.counters["ms"] =
      total_ms / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  zek::sim::TheSimBus().Reset();
}
BENCHMARK(BM_ToolStalledMove)
    ->Name("Tool/StalledMove")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 100 lines: 15 script frames per device.
const std::string& BenchScript() {
  static const std::string path = [] {
    const auto p = std::filesystem::temp_directory_path() / "zek_bench_tool_script.txt";
    std::ofstream file(p, std::ios::binary);
    for (int i = 0; i < 100; ++i) file << "delay 10\r\n";
    return p.string();
  }();
  return path;
}

void BM_ToolScriptWriteAll(benchmark::State& state) {
  zek::sim::TheSimBus().Reset();
  for (int i = 1; i <= state.range(0); ++i) {
    auto device = zek::sim::SimDevice::Create(i);
    device->SetRecording(false);
    device->SetFaults({.frameTime = std::chrono::milliseconds(1)});
    zek::sim::TheSimBus().Plug(device);
  }
  const zek::ToolDeviceBackend backend = zek::tooltest::SimToolBackend();
  const std::vector<std::string> args = {"--all", "script", "write", BenchScript()};
  double total_ms = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    const auto start = Clock::now();
    if (zek::RunZekTool(args, out, err, backend) != 0) {
      state.SkipWithError(err.str().c_str());
      break;
    }
    total_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  state.counters["ms"] =
      total_ms / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  zek::sim::TheSimBus().Reset();
}
BENCHMARK(BM_ToolScriptWriteAll)
    ->Name("Tool/ScriptWriteAll")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
