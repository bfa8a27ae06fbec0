#include "tools/serve/serve_engine.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "protocol/messages.h"

namespace zek::serve {
namespace {

// How long the engine's thread sleeps at most between looks at the table.
constexpr std::chrono::milliseconds kObserveTick{50};
// How long Start waits for the first enumeration; past it, requests may find
// devices missing that the engine adds a moment later.
constexpr std::chrono::milliseconds kStartLimit{5000};

}  // namespace

std::string_view AuthName(AuthState state) {
  switch (state) {
    case AuthState::kAdmitted:
      return "admitted";
    case AuthState::kRefused:
      return "refused";
    case AuthState::kSilent:
      return "silent";
    case AuthState::kPending:
      break;
  }
  return "pending";
}

std::string_view SlotStateName(const SlotView& slot) {
  if (slot.connected && slot.secured) return "connected";
  if (slot.connected) return "connecting";
  return "idle";
}

ServeEngine::ServeEngine(const ToolDeviceBackend& backend, ToolWaits waits, EventSink events)
    : waits_(waits),
      events_(std::move(events)),
      tool_(std::make_unique<ToolEngine>(backend, backend.enumerate)) {
  wake_ = tool_->Loop().WakeFunction();
  tool_->Engine().SetScriptAnswerHandler([this](std::string_view serial, const THIDbuffer& data) {
    events_("script.written",
            Json{{"serial", std::string(serial)}, {"text", ScriptWrittenText(data)}});
    return false;  // the tree records it as ever
  });
}

ServeEngine::~ServeEngine() {
  Stop();
}

void ServeEngine::Start() {
  thread_ = std::thread([this] {
    // Nothing may leave the thread: a fault ends the engine, and requests then
    // find their devices gone.
    try {
      Run();
    } catch (const std::exception& e) {
      std::cerr << "zek-tool: serve: engine stopped: " << e.what() << '\n';
    } catch (...) {
      std::cerr << "zek-tool: serve: engine stopped\n";
    }
    std::lock_guard lock(mutex_);
    views_.clear();
    started_ = true;
    changed_.notify_all();
  });
  // Requests find the devices attached at start: the first enumeration is in the
  // table before the first request is read.
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, kStartLimit, [this] { return started_; });
}

void ServeEngine::Stop() {
  stopping_ = true;
  if (wake_) wake_();
  if (thread_.joinable()) thread_.join();
  {
    // The copies of the entries hold the readers' ports: freed before the close
    // waits for the readers to end.
    std::lock_guard lock(mutex_);
    views_.clear();
  }
  // The readers and writers end with the engine, on this thread now that its own
  // has ended.
  tool_.reset();
}

void ServeEngine::Run() {
  tool_->Start();
  auto nextPoll = Clock::now() + kPollInterval;
  Observe();
  while (!stopping_) {
    tool_->Loop().RunUntil(
        [this] {
          Observe();
          return stopping_.load();
        },
        std::min(nextPoll, Clock::now() + kObserveTick));
    if (Clock::now() >= nextPoll) {
      // Status to the admitted, CmdQueryAuth again to those not yet admitted.
      tool_->Engine().Timer1Timer();
      nextPoll = Clock::now() + kPollInterval;
    }
  }
  // The close, on the thread that ran the engine.
  tool_->Engine().FormCloseDeviceStep();
}

std::vector<DeviceView> ServeEngine::Snapshot() {
  const DeviceEngine& engine = tool_->Engine();
  const ReportLog& log = tool_->Log();
  const auto now = Clock::now();
  std::map<const TDevPara*, Seen> seen;
  std::vector<DeviceView> views;
  for (int i = 0; i < engine.Count(); ++i) {
    const std::shared_ptr<TDevPara> entry = engine.EntryAt(i);
    const THIDdeviceInfo& info = engine.HIDDeviceList()[static_cast<std::size_t>(i)];
    auto known = seen_.find(entry.get());
    Seen first = known != seen_.end() ? known->second
                                      : Seen{nextGeneration_++, now, tool_->Log().Mark(), false};
    DeviceView view;
    view.serial = info.SerialNumberString;
    view.path = info.SymLink;
    view.name = entry->bleName;
    view.generation = first.generation;
    // Admitted once the status and configuration that admission asks for are
    // applied too: a request then finds the device's own slots and name.
    if (entry->admitted && entry->thread && !first.ready) {
      first.ready = log.FindPosted(view.path, kMsgStatus, first.mark).has_value() &&
                    log.FindPosted(view.path, kMsgConfig, first.mark).has_value();
      if (first.ready) {
        tool_->Loop().Dispatcher()->RunPending();
        view.name = entry->bleName;
      }
    }
    seen[entry.get()] = first;
    if (entry->admitted && entry->thread && first.ready) {
      view.auth = AuthState::kAdmitted;
    } else if (!entry->thread) {
      view.auth = AuthState::kRefused;
    } else {
      view.auth = now - first.since >= waits_.admission ? AuthState::kSilent : AuthState::kPending;
    }
    for (std::int32_t slot = 0; slot < std::clamp(entry->subs, 0, kSlotCount); ++slot) {
      const auto k = static_cast<std::size_t>(slot);
      view.slots.push_back({slot, entry->connected[k], entry->secured[k], entry->rssi[k]});
    }
    if (view.auth == AuthState::kAdmitted) {
      const auto old = std::find_if(views_.begin(), views_.end(), [&view](const DeviceView& v) {
        return v.generation == view.generation;
      });
      view.handle =
          old != views_.end() && old->handle ? old->handle : std::make_shared<TDevPara>(*entry);
    }
    views.push_back(std::move(view));
  }
  seen_ = std::move(seen);
  return views;
}

void ServeEngine::Observe() {
  std::vector<DeviceView> views = Snapshot();
  std::vector<std::pair<std::string_view, Json>> events;
  const auto previous = [this](std::uint64_t generation) -> const DeviceView* {
    for (const DeviceView& v : views_) {
      if (v.generation == generation) return &v;
    }
    return nullptr;
  };
  for (const DeviceView& old : views_) {
    const bool stays = std::any_of(views.begin(), views.end(), [&old](const DeviceView& v) {
      return v.generation == old.generation;
    });
    if (!stays) events.emplace_back("device.removed", Json{{"serial", old.serial}});
  }
  for (const DeviceView& view : views) {
    const DeviceView* old = previous(view.generation);
    if (!old) {
      events.emplace_back("device.added", Json{{"serial", view.serial}, {"path", view.path}});
    }
    const AuthState before = old ? old->auth : AuthState::kPending;
    if (view.auth != before) {
      if (view.auth == AuthState::kAdmitted) {
        events.emplace_back("device.admitted", Json{{"serial", view.serial}});
      } else if (view.auth == AuthState::kRefused || view.auth == AuthState::kSilent) {
        events.emplace_back("device.refused",
                            Json{{"serial", view.serial}, {"reason", AuthName(view.auth)}});
      }
    }
    if (!old) continue;
    for (const SlotView& slot : view.slots) {
      const auto k = static_cast<std::size_t>(slot.slot);
      // The first status only tells what is; a change is what differs from it.
      if (k >= old->slots.size()) continue;
      const SlotView& was = old->slots[k];
      if (SlotStateName(was) != SlotStateName(slot)) {
        events.emplace_back("host.changed", Json{{"serial", view.serial},
                                                 {"slot", slot.slot},
                                                 {"state", SlotStateName(slot)},
                                                 {"rssi", slot.rssi}});
      }
    }
  }
  // Told before requests can see the change, so that a response never comes
  // before the event of what it shows.
  for (auto& [method, params] : events) events_(method, std::move(params));
  {
    std::lock_guard lock(mutex_);
    views_ = std::move(views);
    started_ = true;
  }
  changed_.notify_all();
}

std::vector<DeviceView> ServeEngine::Devices() const {
  std::lock_guard lock(mutex_);
  return views_;
}

std::optional<DeviceView> ServeEngine::Find(std::string_view serial) const {
  std::lock_guard lock(mutex_);
  for (const DeviceView& view : views_) {
    if (view.serial == serial) return view;
  }
  return std::nullopt;
}

bool ServeEngine::AwaitDecided(Clock::time_point deadline) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [this] {
    return std::none_of(views_.begin(), views_.end(),
                        [](const DeviceView& v) { return v.auth == AuthState::kPending; });
  });
}

std::optional<DeviceView> ServeEngine::AwaitDecided(std::string_view serial,
                                                    Clock::time_point deadline) const {
  std::unique_lock lock(mutex_);
  std::optional<DeviceView> found;
  changed_.wait_until(lock, deadline, [&] {
    found.reset();
    for (const DeviceView& view : views_) {
      if (view.serial == serial) found = view;
    }
    return !found || found->auth != AuthState::kPending;
  });
  return found;
}

bool ServeEngine::RunOnEngine(std::function<void(DeviceEngine&)> fn,
                              std::chrono::milliseconds limit) {
  struct Done {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
  };
  const auto done = std::make_shared<Done>();
  tool_->Loop().Dispatcher()->Post([this, fn = std::move(fn), done] {
    fn(tool_->Engine());
    std::lock_guard lock(done->mutex);
    done->done = true;
    done->ran.notify_all();
  });
  std::unique_lock lock(done->mutex);
  return done->ran.wait_for(lock, limit, [&done] { return done->done; });
}

bool ServeEngine::WaitFor(const std::function<bool()>& ready, Clock::time_point deadline) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, ready);
}

}  // namespace zek::serve
