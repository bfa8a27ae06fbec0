// The device engine against simulated devices: the hand-over of reports to the UI
// thread under steady traffic, the cost of one frame, the CPU of idle readers, and
// a whole script write to a device that takes 1 ms per frame.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_sim_panel.h"
#include "common/bytes.h"
#include "common/message_boxes.h"
#include "core/device_engine.h"
#include "core/hid_thread.h"
#include "core/queued_ui_dispatcher.h"
#include "core/senders.h"
#include "direct/forwarding.h"
#include "direct/hook_container.h"
#include "direct/input_messages.h"
#include "protocol/commands.h"
#include "protocol/messages.h"
#include "script/loader.h"
#include "script/script_frames.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"

namespace {

using zek::bench::PreciseTimedWaits;
using zek::bench::SimPanel;
using zek::bench::SteadyClock;
using zek::sim::SimDevice;

constexpr int kDevices = 3;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
      .count();
}

// Offsets in a status report as read, report ID first: the loop count carries the
// sequence number of a numbered stream.
constexpr std::size_t kReadCodeOffset = 1;
constexpr std::size_t kReadLoopCountOffset = 5;
constexpr std::size_t kSequenceRoom = 65536;

// When each numbered status report left a reader's Read, by device path.
struct ReadStamps {
  std::map<std::string, std::vector<std::int64_t>> byPath;
};

// A SimHidPort that stamps every status report it reads, on the reader thread.
class StampingPort final : public zek::HidPort {
 public:
  explicit StampingPort(ReadStamps& stamps) : stamps_(stamps) {}
  void Open(const std::string& path) override {
    inner_.Open(path);
    const auto found = stamps_.byPath.find(path);
    slots_ = found == stamps_.byPath.end() ? nullptr : &found->second;
  }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  bool Read(zek::THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override {
    if (!inner_.Read(report, length, limit)) return false;
    if (slots_ != nullptr && report[kReadCodeOffset] == zek::kMsgStatus) {
      (*slots_)[zek::GetLe16(&report[kReadLoopCountOffset])] = NowNs();
    }
    return true;
  }
  std::int32_t Write(const zek::THIDreport& report, std::chrono::milliseconds limit) override {
    return inner_.Write(report, limit);
  }
  bool GetInputReport(const zek::THIDreport& report) override {
    return inner_.GetInputReport(report);
  }

 private:
  ReadStamps& stamps_;
  zek::sim::SimHidPort inner_;
  std::vector<std::int64_t>* slots_ = nullptr;
};

double PercentileUs(std::vector<std::int64_t>& samples_ns, double fraction) {
  if (samples_ns.empty()) return 0;
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(samples_ns.size() - 1));
  std::nth_element(samples_ns.begin(), samples_ns.begin() + static_cast<std::ptrdiff_t>(at),
                   samples_ns.end());
  return static_cast<double>(samples_ns[at]) / 1000.0;
}

// Three devices each sending 1000 status reports per second. p50_us / p99_us: from
// the report leaving the reader's Read to its being applied on the UI thread;
// device_p99_us: from the device queueing it, reader wake-up included.
void BM_HandOver(benchmark::State& state) {
  constexpr std::uint32_t kReportsPerDevice = 3000;  // 3 s of traffic
  ReadStamps read_stamps;
  std::vector<std::vector<std::int64_t>> queued(kDevices, std::vector<std::int64_t>(kSequenceRoom));
  for (int i = 0; i < kDevices; ++i) {
    read_stamps.byPath[zek::sim::MakeSimIdentity(i + 1).path].assign(kSequenceRoom, 0);
  }
  SimPanel panel(kDevices, {},
                 [&read_stamps] { return std::make_shared<StampingPort>(read_stamps); });
  if (!panel.AdmitAll()) return state.SkipWithError("devices were not admitted");

  std::vector<std::int64_t> from_read;
  std::vector<std::int64_t> from_queue;
  std::vector<int> device_of_index(kDevices);
  for (int d = 0; d < kDevices; ++d) {
    device_of_index[static_cast<std::size_t>(panel.engine->IndexOfSerial(
        panel.devices[static_cast<std::size_t>(d)]->Identity().serialNumber))] = d;
  }
  panel.tree.onRefresh = [&](int index) {
    const std::int64_t now = NowNs();
    const int d = device_of_index[static_cast<std::size_t>(index)];
    const auto sequence = static_cast<std::size_t>(panel.Entry(index)->repeatCount);
    const std::string& path =
        panel.engine->HIDDeviceList()[static_cast<std::size_t>(index)].SymLink;
    from_read.push_back(now - read_stamps.byPath.at(path)[sequence]);
    from_queue.push_back(now - queued[static_cast<std::size_t>(d)][sequence]);
  };

  for (auto _ : state) {
    from_read.clear();
    from_queue.clear();
    for (int d = 0; d < kDevices; ++d) {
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
    const auto expected = static_cast<std::size_t>(kDevices) * kReportsPerDevice;
    if (!panel.loop.PumpUntil([&] { return from_read.size() >= expected; })) {
      return state.SkipWithError("reports were lost");
    }
    for (const auto& device : panel.devices) device->WaitStatusStreamDone();
  }
  state.counters["reports"] = static_cast<double>(from_read.size());
  state.counters["p50_us"] = PercentileUs(from_read, 0.50);
  state.counters["p99_us"] = PercentileUs(from_read, 0.99);
  state.counters["max_us"] = PercentileUs(from_read, 1.0);
  state.counters["device_p99_us"] = PercentileUs(from_queue, 0.99);
}
BENCHMARK(BM_HandOver)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One keyboard CmdHidData frame through SendFrame to a device that takes it at once.
void BM_SendFrame(benchmark::State& state) {
  SimPanel panel(1, {});
  if (!panel.AdmitAll()) return state.SkipWithError("device was not admitted");
  const std::uint8_t report[] = {0x01, 0x02, 0x00, 0x04, 0, 0, 0, 0, 0};
  const zek::TFrame frame = *zek::BuildHidDataFrame(0, report);
  zek::TDevPara* entry = panel.Entry(0);
  for (auto _ : state) zek::SendFrame(entry, frame);
  const auto host = panel.devices[0]->Host(0);
  if (host.keyboardReports != static_cast<std::int32_t>(state.iterations())) {
    state.SkipWithError("frames were lost");
  }
}
BENCHMARK(BM_SendFrame)->Unit(benchmark::kMicrosecond);

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The process's CPU over 5 s per iteration while the caller's threads run, in
// percent of one core.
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

// Three devices that never answer, their readers polling: CPU of the whole process
// over 5 s, in percent of one core.
void BM_Idle(benchmark::State& state) {
  SimPanel panel(kDevices, {.silent = true});
  // Past the readers' first pass, which waits for the port to be opened.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double cpu_percent = ProcessCpuPercentOverFiveSeconds(state);
  panel.loop.Dispatcher()->RunPending();
  state.counters["cpu_percent"] = cpu_percent;
}
BENCHMARK(BM_Idle)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// What BM_Idle cannot go below on this machine: three bare threads repeating the
// readers' pattern on a silent device (a 20 ms timed wait, then a 1 ms sleep) and
// doing nothing else.
void BM_IdleWakeupFloor(benchmark::State& state) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kDevices; ++i) {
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
BENCHMARK(BM_IdleWakeupFloor)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

class NoBoxes final : public zek::MessageBoxes {
 public:
  void ShowMessage(std::string_view, std::string_view, zek::BoxIcon) override {}
};

std::vector<zek::TFrame> LargestScriptFrames() {
  std::string text;
  for (std::size_t i = 0; i < zek::kMaxScriptLines; ++i) text += "keydown 4\r\n";
  auto table = std::make_unique<zek::TScriptTable>();
  NoBoxes boxes;
  zek::LoadScript(std::vector<std::uint8_t>(text.begin(), text.end()), *table, boxes);
  return zek::BuildScriptFrames(*table);
}

// The largest script (890 lines and the end record: 891 records, 128 frames) written
// to a device that takes 1 ms per frame. ms: the whole write.
void BM_ScriptWrite(benchmark::State& state) {
  const std::vector<zek::TFrame> frames = LargestScriptFrames();
  if (frames.size() != 128) return state.SkipWithError("the script did not give 128 frames");
  SimPanel panel(1, {});
  if (!panel.AdmitAll()) return state.SkipWithError("device was not admitted");
  panel.devices[0]->SetFaults({.frameTime = std::chrono::milliseconds(1)});
  zek::TDevPara* entry = panel.Entry(0);
  const PreciseTimedWaits precise;
  double total_ms = 0;
  for (auto _ : state) {
    const auto start = SteadyClock::now();
    for (const zek::TFrame& frame : frames) zek::SendFrame(entry, frame);
    total_ms += std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    state.PauseTiming();
    const int boxes = panel.tree.boxes;
    const bool answered = panel.loop.PumpUntil([&] { return panel.tree.boxes > boxes; });
    state.ResumeTiming();
    if (!answered || panel.devices[0]->StoredScript().size() != zek::kScriptTableSize) {
      return state.SkipWithError("the device did not store the whole script");
    }
  }
  state.counters["ms"] = total_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScriptWrite)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

// Direct control's hooks as the system calls them: the installed procedure, at once.
class DirectHookSystem final : public zek::HookSystem {
 public:
  zek::THookHandle SetHook(int id, zek::THookProcedure proc, zek::TModuleHandle,
                           std::uint32_t) override {
    (id == zek::kHookKeyboardLowLevel ? keyboard : mouse) = proc;
    return static_cast<zek::THookHandle>(id);
  }
  std::intptr_t CallNextHook(zek::THookHandle, int, std::uintptr_t, std::intptr_t) override {
    return 0;
  }
  bool Unhook(zek::THookHandle) override { return true; }
  bool GetKeyboardState(zek::TKeyboardState& state) override {
    state.fill(0);
    return true;
  }
  zek::TModuleHandle ModuleInstance() override { return 0x400000; }
  std::uint32_t CurrentThreadId() override { return 1; }

  zek::THookProcedure keyboard = nullptr;
  zek::THookProcedure mouse = nullptr;
};

// Keyboard and mouse forwarded to slot 0 of one device, through SendFrame as the
// panel sends them.
class DeviceEnv final : public zek::ForwardingEnv {
 public:
  explicit DeviceEnv(std::shared_ptr<zek::TDevPara> device) : device_(std::move(device)) {}
  bool KeyboardChecked() const override { return true; }
  bool MouseChecked() const override { return true; }
  bool TouchChecked() const override { return false; }
  bool DirectOn() const override { return true; }
  void SwitchDirectOff() override {}
  void SetStatusText(std::string_view) override {}
  zek::TScreenSize ScreenSize() const override { return {1920, 1080}; }
  std::optional<zek::ForwardTarget> SelectedTarget() const override {
    return zek::ForwardTarget{std::shared_ptr<void>(device_), 0};
  }
  void SendReport(const zek::ForwardTarget&, std::span<const std::uint8_t> report) override {
    if (const std::optional<zek::TFrame> frame = zek::BuildHidDataFrame(0, report)) {
      zek::SendFrame(device_.get(), *frame);
    }
  }

 private:
  std::shared_ptr<zek::TDevPara> device_;
};

// The longest hook callback while the selected device has stopped taking writes:
// every report costs kSendAttempts writes that each wait out kIoWaitLimit. The
// events cycle through the kinds of callback: a key (one report each way) and the
// keypad mouse under Ctrl+Shift (a keyboard and a mouse report). Windows drops a
// hook whose callback runs past LowLevelHooksTimeout (at most 1000 ms).
// max_ms: the longest callback; margin_ms: what is left of the 1000 ms.
void BM_HookCallbackDeviceStalled(benchmark::State& state) {
  constexpr double kLowLevelHooksTimeoutMs = 1000;
  constexpr std::uint32_t kScanA = 0x1E, kScanCtrl = 0x1D, kScanShift = 0x2A, kScanPad8 = 0x48;
  struct Event {
    std::uint32_t scan;
    bool release;
  };
  constexpr Event kCycle[] = {{kScanA, false},     {kScanA, true},     {kScanCtrl, false},
                              {kScanShift, false}, {kScanPad8, false}, {kScanPad8, true},
                              {kScanShift, true},  {kScanCtrl, true}};
  SimPanel panel(1, {});
  if (!panel.AdmitAll()) return state.SkipWithError("device was not admitted");
  panel.devices[0]->SetFaults({.stallWrites = true});
  DirectHookSystem system;
  zek::EmulHid hid;
  DeviceEnv env(panel.engine->EntryAt(0));
  zek::DirectControl control(hid, env);
  std::vector<double> millis;
  {
    zek::TComponentOwner owner(system);
    control.CreateHooks(owner);
    control.SwitchOn();
    std::size_t next = 0;
    zek::TKbdLlHookStruct record;
    for (auto _ : state) {
      const Event& event = kCycle[next++ % std::size(kCycle)];
      record.scanCode = event.scan;
      record.flags = event.release ? zek::kLlkhfUp : 0;
      record.time += 8;
      const auto start = SteadyClock::now();
      const std::intptr_t result =
          system.keyboard(0, event.release ? zek::kWmKeyUp : zek::kWmKeyDown,
                          reinterpret_cast<std::intptr_t>(&record));
      millis.push_back(
          std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
      benchmark::DoNotOptimize(result);
    }
    control.SwitchOff();
  }
  std::sort(millis.begin(), millis.end());
  state.counters["p50_ms"] = millis[millis.size() / 2];
  state.counters["max_ms"] = millis.back();
  state.counters["margin_ms"] = kLowLevelHooksTimeoutMs - millis.back();
}
BENCHMARK(BM_HookCallbackDeviceStalled)
    ->Name("Hook/callback_one_device_stalled")
    ->Iterations(16)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
