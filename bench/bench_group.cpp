// Group control at 32 simulated devices of three slots, each taking 1 ms per write as
// USB full speed does: mirror latency with every member healthy and with one
// stalled, a group script write against one device's, the hand-over at 32 × 1000
// reports/s, and idle CPU against the floor of 32 bare reader loops.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_percentile.h"
#include "bench/bench_sim_panel.h"
#include "common/bytes.h"
#include "common/message_boxes.h"
#include "core/device_engine.h"
#include "core/group_send.h"
#include "core/hid_thread.h"
#include "core/queued_ui_dispatcher.h"
#include "core/senders.h"
#include "protocol/commands.h"
#include "protocol/messages.h"
#include "script/loader.h"
#include "script/script_frames.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"

namespace {

using zek::bench::PercentileUs;
using zek::bench::PreciseTimedWaits;
using zek::bench::SimPanel;
using zek::bench::SteadyClock;
using zek::sim::SimDevice;

constexpr int kGroupDevices = 32;
constexpr auto kUsbFrameTime = std::chrono::milliseconds(1);

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
      .count();
}

// When the last CmdHidData frame reached each port's Write, by device path; set on
// the writing thread, read once the writes are done.
struct WriteStamps {
  std::mutex mutex;
  std::map<std::string, std::int64_t> lastHidData;
};

// A SimHidPort that stamps every CmdHidData frame handed to it.
class StampingPort final : public zek::HidPort {
 public:
  explicit StampingPort(WriteStamps& stamps) : stamps_(stamps) {}
  void Open(const std::string& path) override {
    path_ = path;
    inner_.Open(path);
  }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  bool Read(zek::THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override {
    return inner_.Read(report, length, limit);
  }
  std::int32_t Write(const zek::THIDreport& report, std::chrono::milliseconds limit) override {
    const std::uint8_t code = report[zek::kFrameCodeOffset];
    if (code > zek::kHidDataSlotBase && code <= zek::kHidDataAllSlots) {
      const std::int64_t now = NowNs();
      std::lock_guard lock(stamps_.mutex);
      stamps_.lastHidData[path_] = now;
    }
    return inner_.Write(report, limit);
  }
  bool GetInputReport(const zek::THIDreport& report) override {
    return inner_.GetInputReport(report);
  }

 private:
  WriteStamps& stamps_;
  zek::sim::SimHidPort inner_;
  std::string path_;
};

// The group's view of a simulated panel: write times per device, the lead and the members.
class GroupPanel : public SimPanel {
 public:
  explicit GroupPanel(int devices, zek::HidPortFactory make_port = {})
      : SimPanel(devices, {}, std::move(make_port)) {}
  // Writes of every device take `frame_time`; the faults of `stalled` (-1: none) stall.
  void SetWriteTimes(std::chrono::microseconds frame_time, int stalled = -1) {
    for (std::size_t d = 0; d < devices.size(); ++d) {
      devices[d]->SetFaults(
          {.stallWrites = static_cast<int>(d) == stalled, .frameTime = frame_time});
    }
  }
  // The lead (table position 0) and the members (every position).
  zek::TDevPara* Lead() const { return engine->EntryAt(0).get(); }
  const zek::TDevParaList& Members() const { return engine->DevParaList(); }
  std::string PathOf(int index) const {
    return engine->HIDDeviceList()[static_cast<std::size_t>(index)].SymLink;
  }
};

// One hook event's report mirrored to the group as the panel sends it, every
// kMirrorEventGap. p50_us / p99_us: from the event to the last member's frame handed
// to its port (the lead writes on the calling thread and is not counted);
// spread_p99_us: between the first and the last member's frame. With one member
// stalled, it is left out of the figures.
void MirrorLatency(benchmark::State& state, int stalled) {
  constexpr int kEvents = 300;
  constexpr auto kMirrorEventGap = std::chrono::milliseconds(10);
  WriteStamps stamps;
  GroupPanel panel(kGroupDevices, [&stamps] { return std::make_shared<StampingPort>(stamps); });
  if (!panel.AdmitAll()) return state.SkipWithError("devices were not admitted");
  panel.SetWriteTimes(kUsbFrameTime, stalled);
  const std::uint8_t report[] = {0x01, 0x00, 0x00, 0x04, 0, 0, 0, 0, 0};
  const zek::TFrame frame = *zek::BuildHidDataFrame(zek::kAllSlots, report);
  const PreciseTimedWaits precise;

  std::vector<std::string> measured;
  for (int i = 1; i < kGroupDevices; ++i) {
    if (i != stalled) measured.push_back(panel.PathOf(i));
  }
  std::vector<std::int64_t> last;
  std::vector<std::int64_t> spread;
  for (auto _ : state) {
    for (int event = 0; event < kEvents; ++event) {
      {
        std::lock_guard lock(stamps.mutex);
        stamps.lastHidData.clear();
      }
      const std::int64_t start = NowNs();
      zek::SendFrameToGroup(panel.Lead(), panel.Members(), frame);
      const auto wait_until = SteadyClock::now() + kMirrorEventGap;
      std::this_thread::sleep_until(wait_until);
      std::lock_guard lock(stamps.mutex);
      std::int64_t first_ns = INT64_MAX;
      std::int64_t last_ns = 0;
      for (const std::string& path : measured) {
        const auto found = stamps.lastHidData.find(path);
        if (found == stamps.lastHidData.end()) return state.SkipWithError("a member lagged 10 ms");
        first_ns = std::min(first_ns, found->second);
        last_ns = std::max(last_ns, found->second);
      }
      last.push_back(last_ns - start);
      spread.push_back(last_ns - first_ns);
    }
  }
  state.counters["p50_us"] = PercentileUs(last, 0.50);
  state.counters["p99_us"] = PercentileUs(last, 0.99);
  state.counters["spread_p99_us"] = PercentileUs(spread, 0.99);
}

void BM_GroupMirror(benchmark::State& state) {
  MirrorLatency(state, -1);
}
void BM_GroupMirrorOneStalled(benchmark::State& state) {
  MirrorLatency(state, kGroupDevices / 2);
}

std::vector<zek::TFrame> LargestScriptFrames() {
  class NoBoxes final : public zek::MessageBoxes {
   public:
    void ShowMessage(std::string_view, std::string_view, zek::BoxIcon) override {}
  } boxes;
  std::string text;
  for (std::size_t i = 0; i < zek::kMaxScriptLines; ++i) text += "keydown 4\r\n";
  auto table = std::make_unique<zek::TScriptTable>();
  zek::LoadScript(std::vector<std::uint8_t>(text.begin(), text.end()), *table, boxes);
  return zek::BuildScriptFrames(*table);
}

// The largest script (891 records, 128 frames) written to `devices` devices as the
// panel writes it to a group: every member's writer gets the frames, then the lead
// writes them on the calling thread. ms: until every device's MsgScriptWritten has
// reached the UI thread.
void GroupScriptWrite(benchmark::State& state, int devices) {
  const std::vector<zek::TFrame> frames = LargestScriptFrames();
  GroupPanel panel(devices);
  if (!panel.AdmitAll()) return state.SkipWithError("devices were not admitted");
  panel.SetWriteTimes(kUsbFrameTime);
  const PreciseTimedWaits precise;
  double total_ms = 0;
  for (auto _ : state) {
    const int boxes = panel.tree.boxes;
    const auto start = SteadyClock::now();
    for (const auto& member : panel.Members()) {
      if (member.get() == panel.Lead()) continue;
      if (!zek::PostSequence(member.get(), frames)) return state.SkipWithError("refused");
    }
    if (!zek::SendSequence(panel.Lead(), frames)) return state.SkipWithError("refused");
    if (!panel.loop.PumpUntil([&] { return panel.tree.boxes >= boxes + devices; })) {
      return state.SkipWithError("a device did not confirm the script");
    }
    total_ms += std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
  }
  state.counters["ms"] = total_ms / static_cast<double>(state.iterations());
}

// 32 devices each sending 1000 status reports per second. p99_us: from the device
// queueing a report to its being applied on the UI thread.
void BM_HandOver32(benchmark::State& state) {
  constexpr std::uint32_t kReportsPerDevice = 2000;  // 2 s of traffic
  constexpr std::size_t kSequenceRoom = 65536;
  GroupPanel panel(kGroupDevices);
  if (!panel.AdmitAll()) return state.SkipWithError("devices were not admitted");
  std::vector<std::vector<std::int64_t>> queued(kGroupDevices,
                                                std::vector<std::int64_t>(kSequenceRoom));
  std::vector<int> device_of_index(kGroupDevices);
  for (int d = 0; d < kGroupDevices; ++d) {
    device_of_index[static_cast<std::size_t>(panel.engine->IndexOfSerial(
        panel.devices[static_cast<std::size_t>(d)]->Identity().serialNumber))] = d;
  }
  std::vector<std::int64_t> latency;
  panel.tree.onRefresh = [&](int index) {
    const std::int64_t now = NowNs();
    const auto d = static_cast<std::size_t>(device_of_index[static_cast<std::size_t>(index)]);
    const auto sequence = static_cast<std::size_t>(panel.engine->EntryAt(index)->repeatCount);
    latency.push_back(now - queued[d][sequence]);
  };
  for (auto _ : state) {
    latency.clear();
    for (int d = 0; d < kGroupDevices; ++d) {
      auto& stamps = queued[static_cast<std::size_t>(d)];
      panel.devices[static_cast<std::size_t>(d)]->StartStatusStream(
          {.interval = std::chrono::milliseconds(1),
           .count = kReportsPerDevice,
           .onQueue = [&stamps](std::uint32_t sequence, SteadyClock::time_point at) {
             stamps[sequence] =
                 std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch())
                     .count();
           }});
    }
    const auto expected = static_cast<std::size_t>(kGroupDevices) * kReportsPerDevice;
    if (!panel.loop.PumpUntil([&] { return latency.size() >= expected; })) {
      return state.SkipWithError("reports were lost");
    }
    for (const auto& device : panel.devices) device->WaitStatusStreamDone();
  }
  state.counters["reports"] = static_cast<double>(latency.size());
  state.counters["p99_us"] = PercentileUs(latency, 0.99);
}

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double ProcessCpuPercentOverFiveSeconds(benchmark::State& state) {
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const double cpu_before = ProcessCpuSeconds();
    const auto wall_before = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    cpu += ProcessCpuSeconds() - cpu_before;
    wall += std::chrono::duration<double>(SteadyClock::now() - wall_before).count();
  }
  return 100.0 * cpu / wall;
}

// 32 admitted devices gone silent, each with its reader polling and its writer
// started and idle: CPU of the whole process over 5 s, in percent of one core.
void BM_Idle32(benchmark::State& state) {
  GroupPanel panel(kGroupDevices);
  if (!panel.AdmitAll()) return state.SkipWithError("devices were not admitted");
  const std::uint8_t report[] = {0x04, 0x00, 0x00};
  zek::SendFrameToGroup(nullptr, panel.Members(), *zek::BuildHidDataFrame(0, report));
  zek::DrainWriters(panel.Members(), std::chrono::seconds(5));
  for (const auto& device : panel.devices) device->SetFaults({.silent = true});
  const double cpu_percent = ProcessCpuPercentOverFiveSeconds(state);
  panel.loop.Dispatcher()->RunPending();
  state.counters["cpu_percent"] = cpu_percent;
}

// What Idle/32 cannot go below: 32 bare threads repeating the readers' pattern on a
// silent device (a 20 ms timed wait, then a 1 ms sleep) and nothing else.
void BM_IdleFloor32(benchmark::State& state) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kGroupDevices; ++i) {
    threads.emplace_back([&stop] {
      std::mutex mutex;
      std::condition_variable never;
      while (!stop) {
        {
          std::unique_lock lock(mutex);
          never.wait_for(lock, zek::kIoWaitLimit, [&] { return stop.load(); });
        }
        std::this_thread::sleep_for(zek::kReaderSleepAfterEmptyRead);
      }
    });
  }
  const double cpu_percent = ProcessCpuPercentOverFiveSeconds(state);
  stop = true;
  for (std::thread& thread : threads) thread.join();
  state.counters["cpu_percent"] = cpu_percent;
}

// Registered by name, without an iteration count or a real-time flag (which the
// library would add to the names): each body is timed by its own counters and runs
// long enough for one run to count.
const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Group/Mirror/32", BM_GroupMirror)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Group/MirrorOneStalled/32", BM_GroupMirrorOneStalled)
      ->Unit(benchmark::kMillisecond);
  for (const int devices : {1, kGroupDevices}) {
    benchmark::RegisterBenchmark(
        ("Group/ScriptWrite/" + std::to_string(devices)).c_str(),
        [devices](benchmark::State& state) { GroupScriptWrite(state, devices); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("HandOver/32", BM_HandOver32)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Idle/32", BM_Idle32)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("IdleFloor/32", BM_IdleFloor32)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
