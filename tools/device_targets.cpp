#include "tools/device_targets.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/no_device_hint.h"
#include "tools/tool_message.h"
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

// One device of the run: named by its path once discovery has listed it, so that
// devices with the same serial, or with none, are each a target of their own.
struct Target {
  std::string serial;
  std::optional<std::string> path;  // none: no device carries the serial named
  std::size_t position = 0;         // 1-based, in discovery order (as "devices" lists)
  std::string label;                // what each of its lines starts with
};

struct TargetResult {
  std::string label;
  std::string name;  // the device's Bluetooth name, once admitted
  std::ostringstream out;
  std::ostringstream err;
  int exit = kToolOk;
};

void PrintPrefixed(const std::string& text, const std::string& label, std::ostream& stream) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) stream << label << ": " << line << '\n';
}

// --all: every device attached. --serial: every device with each serial, or the
// serial alone when none has it (its target then reports it missing).
std::vector<Target> FindTargets(const ToolDeviceBackend& backend, const DeviceOptions& options) {
  const THIDDeviceList all = backend.enumerate();
  std::vector<Target> targets;
  const auto add_matching = [&](const std::optional<std::string>& serial) {
    bool found = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (serial && all[i].SerialNumberString != *serial) continue;
      targets.push_back({all[i].SerialNumberString, all[i].SymLink, i + 1, {}});
      found = true;
    }
    if (!found && serial) targets.push_back({*serial, std::nullopt, 0, {}});
  };
  if (options.all) {
    add_matching(std::nullopt);
  } else {
    for (const std::string& serial : options.serials) add_matching(serial);
  }
  // The serial tells a target apart unless it is empty or repeats: then the
  // device's position too, "SERIAL#N".
  for (Target& target : targets) {
    const auto same = std::count_if(targets.begin(), targets.end(), [&target](const Target& t) {
      return t.serial == target.serial;
    });
    std::ostringstream label;
    label << target.serial;
    if (target.path && (target.serial.empty() || same > 1)) label << '#' << target.position;
    target.label = label.str();
  }
  return targets;
}

DeviceOptions ForTarget(DeviceOptions options, const Target& target) {
  options.all = false;
  options.serials = {target.serial};
  options.serial = target.serial;
  options.path = target.path;
  return options;
}

}  // namespace

bool NamesSeveralTargets(const DeviceOptions& options) {
  return options.all || options.serials.size() > 1;
}

bool SerialNamesSeveralDevices(const ToolDeviceBackend& backend, const DeviceOptions& options) {
  if (!options.serial || !backend.enumerate) return false;
  const THIDDeviceList all = backend.enumerate();
  return std::count_if(all.begin(), all.end(), [&options](const THIDdeviceInfo& d) {
           return d.SerialNumberString == *options.serial;
         }) > 1;
}

int RunOnTargets(const ToolDeviceBackend& backend, const DeviceOptions& options,
                 const TargetRun& run, std::ostream& out, std::ostream& err) {
  if (!backend.enumerate || !backend.makePort) {
    err << "zek-tool: this build reaches no devices\n";
    return kToolBadInput;
  }
  const std::vector<Target> targets = FindTargets(backend, options);
  if (targets.empty()) return NoDeviceFound(err);
  if (targets.size() == 1) return run(backend, ForTarget(options, targets.front()), out, err);

  const auto platform = std::make_shared<SharedPlatform>(backend);
  platform->StartWatching();
  const ToolDeviceBackend shared = platform->Backend();
  std::vector<std::unique_ptr<TargetResult>> results;
  std::vector<std::thread> threads;
  for (const Target& target : targets) {
    results.push_back(std::make_unique<TargetResult>());
    TargetResult* result = results.back().get();
    result->label = target.label;
    threads.emplace_back([&shared, &options, &run, &target, result] {
      // Nothing may cross the thread's edge: a failure is this target's error line.
      try {
        DeviceOptions one = ForTarget(options, target);
        one.admitted = [result](const std::string& name) { result->name = name; };
        result->exit = run(shared, one, result->out, result->err);
      } catch (const std::exception& e) {
        result->err << "zek-tool: device " << target.serial << ": " << e.what() << '\n';
        result->exit = kToolRefused;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  platform->StopWatching();

  int worst = kToolOk;
  for (const auto& result : results) {
    // The name ties the serial --serial needs to the device the operator renamed.
    const std::string label = result->name.empty()
                                  ? result->label
                                  : result->label + " (" + PrintableName(result->name) + ")";
    PrintPrefixed(result->out.str(), label, out);
    PrintPrefixed(result->err.str(), label, err);
    worst = std::max(worst, result->exit);
  }
  return worst;
}

}  // namespace zek
