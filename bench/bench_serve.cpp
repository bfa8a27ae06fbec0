// zek-tool serve in-process on simulated devices whose writes take 1 ms each:
// - Serve/RoundTrip/1: an input.key request line in, its response line out, minus
//   the time the port spent writing meanwhile (the key's three frames: press,
//   release, cleared; and a status poll's when one fell in between): p50_us, p99_us;
// - Serve/Broadcast/32: one input.tap to 32 devices, from the line in to the last
//   device's first frame handed to its port: p99_us, and spread_p99_us between the
//   first device and the last;
// - Serve/MoveFlood/1: 10,000 input.move requests as fast as the client can send
//   them (a "busy" answer is sent again after its retry_after_ms): per_second
//   accepted, exact (1 when the host's pointer is the exact sum), high_water (the
//   queue's most).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "core/hid_port.h"
#include "protocol/commands.h"
#include "sim/sim_hid_api.h"
#include "tools/serve/session.h"
#include "tools/simulated_devices.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kFrameTime = 1ms;
constexpr auto kWaitLimit = 10s;

// The session's output: the id of each response line and whether it is an error,
// read from the line's fixed start ({"jsonrpc":"2.0","id":N,...) without parsing.
class ResponseSink final : public std::streambuf {
 public:
  struct Seen {
    Clock::time_point at;
    bool error;
    long retryAfterMs;
  };
  // Waits (bounded) for the response with this id.
  std::optional<Seen> Await(long id) {
    std::unique_lock lock(mutex_);
    added_.wait_for(lock, kWaitLimit, [&] { return seen_.count(id) > 0; });
    const auto it = seen_.find(id);
    if (it == seen_.end()) return std::nullopt;
    return it->second;
  }
  // The response with this id if it has come, without waiting.
  std::optional<Seen> Peek(long id) {
    std::lock_guard lock(mutex_);
    const auto it = seen_.find(id);
    if (it == seen_.end()) return std::nullopt;
    return it->second;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) Put(static_cast<char>(c));
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) Put(s[i]);
    return n;
  }

 private:
  void Put(char c) {
    if (c != '\n') {
      line_.push_back(c);
      return;
    }
    static constexpr std::string_view kIdStart = "{\"jsonrpc\":\"2.0\",\"id\":";
    if (line_.starts_with(kIdStart)) {
      const long id = std::strtol(line_.c_str() + kIdStart.size(), nullptr, 10);
      const bool error = line_.find("\"error\"") != std::string::npos;
      long retry = 0;
      if (const auto at = line_.find("\"retry_after_ms\":"); at != std::string::npos) {
        retry = std::strtol(line_.c_str() + at + 17, nullptr, 10);
      }
      std::lock_guard lock(mutex_);
      seen_[id] = {Clock::now(), error, retry};
      added_.notify_all();
    }
    line_.clear();
  }

  std::string line_;
  std::mutex mutex_;
  std::condition_variable added_;
  std::map<long, Seen> seen_;
};

// When each device's port was first handed a frame since Arm.
class PortWatch {
 public:
  void Arm() {
    std::lock_guard lock(mutex_);
    first_.clear();
    writing_ = Clock::duration::zero();
  }
  void Wrote(Clock::duration took) {
    std::lock_guard lock(mutex_);
    writing_ += took;
  }
  // The time the ports spent writing since Arm.
  Clock::duration Writing() {
    std::lock_guard lock(mutex_);
    return writing_;
  }
  void Handed(const std::string& path) {
    std::lock_guard lock(mutex_);
    first_.emplace(path, Clock::now());
  }
  std::vector<Clock::time_point> Firsts(std::size_t want) {
    const auto deadline = Clock::now() + kWaitLimit;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (first_.size() >= want || Clock::now() > deadline) {
          std::vector<Clock::time_point> at;
          for (const auto& [path, t] : first_) at.push_back(t);
          return at;
        }
      }
      std::this_thread::sleep_for(50us);
    }
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Clock::time_point> first_;
  Clock::duration writing_{};
};

// A port that tells the watch of each input-report frame before writing it.
class WatchedPort final : public zek::HidPort {
 public:
  WatchedPort(std::shared_ptr<zek::HidPort> port, PortWatch& watch)
      : port_(std::move(port)), watch_(watch) {}
  void Open(const std::string& path) override {
    path_ = path;
    port_->Open(path);
  }
  void Close() override { port_->Close(); }
  bool IsOpen() const override { return port_->IsOpen(); }
  bool Read(zek::THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override {
    return port_->Read(report, length, limit);
  }
  std::int32_t Write(const zek::THIDreport& report, std::chrono::milliseconds limit) override {
    if ((report[1] & zek::kHidDataSlotBase) == zek::kHidDataSlotBase) watch_.Handed(path_);
    const auto start = Clock::now();
    const std::int32_t written = port_->Write(report, limit);
    watch_.Wrote(Clock::now() - start);
    return written;
  }
  bool GetInputReport(const zek::THIDreport& report) override {
    return port_->GetInputReport(report);
  }

 private:
  const std::shared_ptr<zek::HidPort> port_;
  PortWatch& watch_;
  std::string path_;
};

struct Bench {
  explicit Bench(int devices) : simulated(devices) {
    zek::ToolDeviceBackend backend = simulated.Backend();
    backend.makePort = [make = backend.makePort, this] {
      return std::make_shared<WatchedPort>(make(), watch);
    };
    session = std::make_unique<zek::serve::Session>(backend, zek::serve::SessionOptions{}, out);
    session->Start();
    session->HandleLine(R"({"jsonrpc":"2.0","id":0,"method":"session.hello"})");
    sink.Await(0);
    for (const auto& device : simulated.Devices()) {
      device->SetRecording(false);
      zek::sim::SimFaults faults = device->Faults();
      faults.frameTime = kFrameTime;
      device->SetFaults(faults);
    }
  }
  ~Bench() { session.reset(); }

  zek::SimulatedDevices simulated;
  ResponseSink sink;
  std::ostream out{&sink};
  PortWatch watch;
  std::unique_ptr<zek::serve::Session> session;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  return values[at];
}

std::string Line(long id, const std::string& method, const std::string& params) {
  return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"" + method +
         "\",\"params\":" + params + "}";
}

void BM_ServeRoundTrip(benchmark::State& state) {
  zek::sim::TheSimBus().Reset();
  Bench bench(1);
  std::vector<double> us;
  long id = 1;
  for (auto _ : state) {
    bench.watch.Arm();
    const auto start = Clock::now();
    bench.session->HandleLine(Line(id, "input.key", R"({"usages":[4],"slot":0})"));
    const auto seen = bench.sink.Await(id++);
    if (!seen || seen->error) {
      state.SkipWithError("no answer");
      break;
    }
    us.push_back(std::chrono::duration<double, std::micro>(seen->at - start - bench.watch.Writing())
                     .count());
  }
  state.counters["p50_us"] = Percentile(us, 0.5);
  state.counters["p99_us"] = Percentile(us, 0.99);
}
BENCHMARK(BM_ServeRoundTrip)->Name("Serve/RoundTrip/1")->Iterations(500)->UseRealTime();

void BM_ServeBroadcast(benchmark::State& state) {
  zek::sim::TheSimBus().Reset();
  const int devices = static_cast<int>(state.range(0));
  Bench bench(devices);
  std::vector<double> last, spread;
  long id = 1;
  for (auto _ : state) {
    bench.watch.Arm();
    const auto start = Clock::now();
    bench.session->HandleLine(Line(id, "input.tap", R"({"x":1920,"y":1920,"hold_ms":0,"slot":0})"));
    const std::vector<Clock::time_point> firsts =
        bench.watch.Firsts(static_cast<std::size_t>(devices));
    const auto seen = bench.sink.Await(id++);
    if (firsts.size() != static_cast<std::size_t>(devices) || !seen || seen->error) {
      state.SkipWithError("not every device got the tap");
      break;
    }
    const auto [first, final] = std::minmax_element(firsts.begin(), firsts.end());
    last.push_back(std::chrono::duration<double, std::micro>(*final - start).count());
    spread.push_back(std::chrono::duration<double, std::micro>(*final - *first).count());
  }
  state.counters["p50_us"] = Percentile(last, 0.5);
  state.counters["p99_us"] = Percentile(last, 0.99);
  state.counters["spread_p99_us"] = Percentile(spread, 0.99);
}
BENCHMARK(BM_ServeBroadcast)->Name("Serve/Broadcast")->Arg(32)->Iterations(200)->UseRealTime();

void BM_ServeMoveFlood(benchmark::State& state) {
  zek::sim::TheSimBus().Reset();
  constexpr long kMoves = 10000;
  constexpr int kDx = 1;
  constexpr int kDy = -1;
  for (auto _ : state) {
    Bench bench(1);
    const auto before = bench.simulated.Devices()[0]->Host(0);
    const auto start = Clock::now();
    for (long id = 1; id <= kMoves; ++id) {
      const std::string line = Line(id, "input.move", R"({"dx":1,"dy":-1,"slot":0})");
      for (;;) {
        bench.session->HandleLine(line);
        // A busy answer is written before HandleLine returns: nothing to wait for.
        const auto seen = bench.sink.Peek(id);
        if (!seen || !seen->error) break;
        bench.sink.Clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(seen->retryAfterMs));
      }
    }
    const auto last = bench.sink.Await(kMoves);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto host = bench.simulated.Devices()[0]->Host(0);
    state.counters["per_second"] = static_cast<double>(kMoves) / seconds;
    state.counters["exact"] =
        last && host.x - before.x == kMoves * kDx && host.y - before.y == kMoves * kDy;
    state.counters["high_water"] =
        static_cast<double>(bench.session->Lane("ZEKSIM0001").Queue().HighWater());
  }
}
BENCHMARK(BM_ServeMoveFlood)
    ->Name("Serve/MoveFlood/1")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
