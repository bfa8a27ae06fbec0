// zek-tool's round trip against one simulated device: "zek-tool status" in-process,
// from enumeration through admission, the status and configuration admission asks
// for, the status query and its printed answer, to the readers' end.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
