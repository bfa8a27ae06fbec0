// Start-up of zek-panel-demo.exe under Wine: the time from launching
// `wine zek-panel-demo.exe` to the panel's first CmdQueryAuth (the demo writes one
// line to standard output when it has written that frame to a simulated device),
// and the resident memory of the Wine process then and once it has settled.
//
// Needs the windows build of the demo and a Wine session (bench/demo_startup.sh
// does both). The demo is looked for at ZEK_DEMO_EXE, or at its place in the
// windows build tree under the current directory. Wine's server is started by an
// untimed launch first, so the figures are those of a warm start.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr char kDefaultDemo[] = "build/windows/platform/windows/app/zek-panel-demo.exe";
constexpr char kAnnouncement[] = "zek-panel-demo: first CmdQueryAuth";
constexpr int kAnnouncementWaitMs = 60'000;
constexpr auto kSettle = std::chrono::seconds(2);
constexpr auto kStopLimit = std::chrono::seconds(10);
constexpr auto kStopPoll = std::chrono::milliseconds(10);
constexpr double kKibPerMib = 1024.0;

std::string DemoPath() {
  const char* path = std::getenv("ZEK_DEMO_EXE");
  return path != nullptr ? path : kDefaultDemo;
}

// VmRSS of a process in KiB; nullopt when it cannot be read.
std::optional<long> ResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(4096, '\n');
  }
  return std::nullopt;
}

// `wine <demo>` with its standard output on a pipe. The wine script execs its
// loader, so the child's pid is the Windows process's own.
class DemoRun {
 public:
  explicit DemoRun(const std::string& demo) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string wine = "wine";
    std::string exe = demo;
    char* argv[] = {wine.data(), exe.data(), nullptr};
    if (posix_spawnp(&pid_, "wine", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~DemoRun() {
    Stop();
    if (out_ >= 0) close(out_);
  }
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;

  pid_t Pid() const { return pid_; }

  // Reads the demo's output until the announcement; false at its end or after a
  // generous limit.
  bool WaitForAnnouncement() {
    if (pid_ < 0) return false;
    std::string seen;
    const auto give_up = SteadyClock::now() + std::chrono::milliseconds(kAnnouncementWaitMs);
    while (seen.find(kAnnouncement) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(give_up - SteadyClock::now());
      if (left.count() <= 0) return false;
      pollfd ready{out_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[256];
      const ssize_t count = read(out_, buffer, sizeof(buffer));
      if (count <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
  }

  // Wine ends the process on SIGTERM; the wineserver releases what it held (the
  // single-instance mutex reads as abandoned, which the next start takes as free).
  void Stop() {
    if (pid_ < 0) return;
    kill(pid_, SIGTERM);
    const auto give_up = SteadyClock::now() + kStopLimit;
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (SteadyClock::now() > give_up) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(kStopPoll);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

void BM_DemoStartupToFirstQueryAuth(benchmark::State& state) {
  const std::string demo = DemoPath();
  if (access(demo.c_str(), R_OK) != 0) {
    state.SkipWithError("no zek-panel-demo.exe: build the windows preset or set ZEK_DEMO_EXE");
    return;
  }
  if (std::getenv("WINEPREFIX") == nullptr || std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no Wine session: source scripts/wine-env && start_wine_session");
    return;
  }
  {
    DemoRun warm_up(demo);
    if (!warm_up.WaitForAnnouncement()) {
      state.SkipWithError("the demo never announced its first CmdQueryAuth");
      return;
    }
  }

  double rss_at_auth_kib = 0;
  double rss_settled_kib = 0;
  for (auto _ : state) {
    const auto launched = SteadyClock::now();
    DemoRun run(demo);
    if (!run.WaitForAnnouncement()) {
      state.SkipWithError("the demo never announced its first CmdQueryAuth");
      break;
    }
    const auto announced = SteadyClock::now();
    state.SetIterationTime(std::chrono::duration<double>(announced - launched).count());
    rss_at_auth_kib += static_cast<double>(ResidentKib(run.Pid()).value_or(0));
    std::this_thread::sleep_for(kSettle);
    rss_settled_kib += static_cast<double>(ResidentKib(run.Pid()).value_or(0));
  }
  const double runs = static_cast<double>(state.iterations());
  if (runs > 0) {
    state.counters["rss_at_auth_MiB"] = rss_at_auth_kib / runs / kKibPerMib;
    state.counters["rss_settled_MiB"] = rss_settled_kib / runs / kKibPerMib;
  }
}
// Each launch costs the settle time on top: a few runs tell enough.
BENCHMARK(BM_DemoStartupToFirstQueryAuth)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
