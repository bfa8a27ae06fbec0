#include "tools/device_targets.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/zek_tool.h"

namespace zek {
namespace {

// What the targets' engines share of the platform: hot-plug is watched once and
// told to every engine, since a platform (and the simulated bus) may hold one
// listener only. Discovery and ports are the platform's own, safe from several
// threads at once (the Linux backend serialises what hidapi needs itself).
class SharedPlatform : public std::enable_shared_from_this<SharedPlatform> {
 public:
  explicit SharedPlatform(const ToolDeviceBackend& backend) : backend_(backend) {}

  void StartWatching() {
    if (!backend_.watchChanges) return;
    watch_ = backend_.watchChanges([weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->Changed();
    });
  }
  void StopWatching() { watch_.reset(); }

  ToolDeviceBackend Backend() {
    ToolDeviceBackend shared = backend_;
    if (backend_.watchChanges) {
      shared.watchChanges =
          [self = shared_from_this()](std::function<void()> changed) -> std::shared_ptr<void> {
        const int id = self->Listen(std::move(changed));
        return std::shared_ptr<void>(nullptr, [self, id](void*) { self->Unlisten(id); });
      };
    }
    return shared;
  }

 private:
  int Listen(std::function<void()> changed) {
    std::lock_guard lock(listeners_mutex_);
    listeners_.emplace(next_id_, std::move(changed));
    return next_id_++;
  }
  void Unlisten(int id) {
    std::lock_guard lock(listeners_mutex_);
    listeners_.erase(id);
  }
  // Under the lock, so that no engine hears of a change once its token is gone.
  void Changed() {
    std::lock_guard lock(listeners_mutex_);
    for (const auto& [id, changed] : listeners_) changed();
  }

  const ToolDeviceBackend& backend_;
  std::mutex listeners_mutex_;
  std::map<int, std::function<void()>> listeners_;
  int next_id_ = 0;
  std::shared_ptr<void> watch_;
};

struct TargetResult {
  std::string serial;
  std::ostringstream out;
  std::ostringstream err;
  int exit = kToolOk;
};

void PrintPrefixed(const std::string& text, const std::string& serial, std::ostream& stream) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) stream << serial << ": " << line << '\n';
}

std::vector<std::string> TargetSerials(const ToolDeviceBackend& backend,
                                       const DeviceOptions& options) {
  if (!options.all) return options.serials;
  std::vector<std::string> serials;
  for (const THIDdeviceInfo& d : backend.enumerate()) {
    if (std::find(serials.begin(), serials.end(), d.SerialNumberString) == serials.end()) {
      serials.push_back(d.SerialNumberString);
    }
  }
  return serials;
}

DeviceOptions ForTarget(DeviceOptions options, const std::string& serial) {
  options.all = false;
  options.serials = {serial};
  options.serial = serial;
  return options;
}

}  // namespace

bool NamesSeveralTargets(const DeviceOptions& options) {
  return options.all || options.serials.size() > 1;
}

int RunOnTargets(const ToolDeviceBackend& backend, const DeviceOptions& options,
                 const TargetRun& run, std::ostream& out, std::ostream& err) {
  if (!backend.enumerate || !backend.makePort) {
    err << "zek-tool: this build reaches no devices\n";
    return kToolBadInput;
  }
  const std::vector<std::string> serials = TargetSerials(backend, options);
  if (serials.empty()) {
    err << "zek-tool: no device found\n";
    return kToolBadInput;
  }
  if (serials.size() == 1) return run(backend, ForTarget(options, serials.front()), out, err);

  const auto platform = std::make_shared<SharedPlatform>(backend);
  platform->StartWatching();
  const ToolDeviceBackend shared = platform->Backend();
  std::vector<std::unique_ptr<TargetResult>> results;
  std::vector<std::thread> threads;
  for (const std::string& serial : serials) {
    results.push_back(std::make_unique<TargetResult>());
    TargetResult* result = results.back().get();
    result->serial = serial;
    threads.emplace_back([&shared, &options, &run, result] {
      // Nothing may cross the thread's edge: a failure is this target's error line.
      try {
        result->exit = run(shared, ForTarget(options, result->serial), result->out, result->err);
      } catch (const std::exception& e) {
        result->err << "zek-tool: device " << result->serial << ": " << e.what() << '\n';
        result->exit = kToolRefused;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  platform->StopWatching();

  int worst = kToolOk;
  for (const auto& result : results) {
    PrintPrefixed(result->out.str(), result->serial, out);
    PrintPrefixed(result->err.str(), result->serial, err);
    worst = std::max(worst, result->exit);
  }
  return worst;
}

}  // namespace zek
