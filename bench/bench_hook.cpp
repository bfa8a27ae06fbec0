// Hook: the latency of one captured event, from the entry of the hook
// procedure the system calls to the report handed to the panel's sender,
// with a sender that accepts at once. Low-level hooks that take too long are
// skipped by the system, so the goal is p99 under 20 µs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "direct/forwarding.h"
#include "direct/input_messages.h"

namespace zek {
namespace {

using Clock = std::chrono::steady_clock;

// A system that installs every hook and calls the installed procedure
// directly, as Windows does.
class InstantHookSystem : public HookSystem {
 public:
  THookHandle SetHook(int id, THookProcedure proc, TModuleHandle, std::uint32_t) override {
    procs_[id == kHookKeyboardLowLevel ? 0 : 1] = proc;
    return static_cast<THookHandle>(id);
  }
  std::intptr_t CallNextHook(THookHandle, int, std::uintptr_t, std::intptr_t) override { return 0; }
  bool Unhook(THookHandle) override { return true; }
  bool GetKeyboardState(TKeyboardState& state) override {
    state.fill(0);
    return true;
  }
  TModuleHandle ModuleInstance() override { return 0x400000; }
  std::uint32_t CurrentThreadId() override { return 1; }

  THookProcedure Keyboard() const { return procs_[0]; }
  THookProcedure Mouse() const { return procs_[1]; }

 private:
  std::array<THookProcedure, 2> procs_{};
};

// Direct control on, keyboard and mouse forwarded, one device selected; the
// sender copies the report and notes when it got it.
class InstantEnv : public ForwardingEnv {
 public:
  bool KeyboardChecked() const override { return true; }
  bool MouseChecked() const override { return true; }
  bool TouchChecked() const override { return false; }
  bool DirectOn() const override { return true; }
  void SwitchDirectOff() override {}
  void SetStatusText(std::string_view) override {}
  TScreenSize ScreenSize() const override { return {1920, 1080}; }
  std::optional<ForwardTarget> SelectedTarget() const override { return ForwardTarget{device_, 0}; }
  void SendReport(const ForwardTarget&, std::span<const std::uint8_t> report) override {
    handedAt = Clock::now();
    std::copy(report.begin(), report.end(), last.begin());
    benchmark::DoNotOptimize(last);
  }

  Clock::time_point handedAt;
  std::array<std::uint8_t, ReportBytes::kCapacity> last{};

 private:
  std::shared_ptr<int> device_ = std::make_shared<int>(0);
};

struct Rig {
  InstantHookSystem system;
  EmulHid hid;
  InstantEnv env;
  DirectControl control{hid, env};
  TComponentOwner owner{system};

  Rig() {
    control.CreateHooks(owner);
    control.SwitchOn();
  }
};

void ReportPercentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) {
    return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
}

double MicrosSince(Clock::time_point entry, Clock::time_point handed) {
  return std::chrono::duration<double, std::micro>(handed - entry).count();
}

// Alternate press and release of "A": every event changes the key table and
// sends a keyboard report.
void HookKeyboard(benchmark::State& state) {
  Rig rig;
  TKbdLlHookStruct record;
  record.scanCode = 0x1E;
  std::vector<double> micros;
  micros.reserve(1 << 20);
  bool release = false;
  for (auto _ : state) {
    record.flags = release ? kLlkhfUp : 0;
    record.time += 8;
    const Clock::time_point entry = Clock::now();
    const std::intptr_t result = rig.system.Keyboard()(0, release ? kWmKeyUp : kWmKeyDown,
                                                       reinterpret_cast<std::intptr_t>(&record));
    benchmark::DoNotOptimize(result);
    micros.push_back(MicrosSince(entry, rig.env.handedAt));
    release = !release;
  }
  ReportPercentiles(state, micros);
}

// Relative moves 26 ms of event time apart, so every move sends a mouse report.
void HookMouseMove(benchmark::State& state) {
  Rig rig;
  TMsLlHookStruct record;
  record.pt = {500, 500};
  record.time = 1000;
  // A click gives the moves their reference point.
  rig.system.Mouse()(0, kWmLButtonDown, reinterpret_cast<std::intptr_t>(&record));
  rig.system.Mouse()(0, kWmLButtonUp, reinterpret_cast<std::intptr_t>(&record));
  std::vector<double> micros;
  micros.reserve(1 << 20);
  std::int32_t dx = 1;
  for (auto _ : state) {
    record.pt.x = 500 + dx;
    record.time += kPointerReportInterval;
    const Clock::time_point entry = Clock::now();
    const std::intptr_t result =
        rig.system.Mouse()(0, kWmMouseMove, reinterpret_cast<std::intptr_t>(&record));
    benchmark::DoNotOptimize(result);
    micros.push_back(MicrosSince(entry, rig.env.handedAt));
    dx = -dx;
  }
  ReportPercentiles(state, micros);
}

}  // namespace
}  // namespace zek

BENCHMARK(zek::HookKeyboard)->Name("Hook/keyboard");
BENCHMARK(zek::HookMouseMove)->Name("Hook/mouse_move");
