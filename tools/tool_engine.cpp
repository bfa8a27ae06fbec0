#include "tools/tool_engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zek {
namespace {

// Readers end within one read (20 ms) of being stopped; this bounds the wait.
constexpr std::chrono::milliseconds kReaderEndLimit{2000};
constexpr std::chrono::milliseconds kReaderEndPoll{2};

void WaitForReadersToEnd() {
  const auto deadline = std::chrono::steady_clock::now() + kReaderEndLimit;
  while (THIDthread::LiveCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kReaderEndPoll);
  }
}

}  // namespace

void ToolTree::AddDeviceNode(int index) {
  if (engine_ != nullptr) nodes_.push_back(engine_->EntryAt(index));
}

bool ToolTree::HasDeviceNode(int index) const {
  if (engine_ == nullptr) return false;
  const std::shared_ptr<TDevPara> entry = engine_->EntryAt(index);
  return std::any_of(nodes_.begin(), nodes_.end(),
                     [&entry](const auto& node) { return node.lock() == entry; });
}

void ToolTree::DeleteNodesOfRemovedDevices() {
  std::erase_if(nodes_, [this](const auto& node) {
    const std::shared_ptr<TDevPara> entry = node.lock();
    return !entry || engine_ == nullptr || engine_->IndexOf(entry.get()) < 0;
  });
}

ToolEngine::ToolEngine(const ToolDeviceBackend& backend, DeviceEnumerator enumerate)
    : log_(std::make_shared<ReportLog>(loop_.WakeFunction())) {
  DeviceEngineSeams seams;
  seams.enumerateDevices = std::move(enumerate);
  seams.makePort = [make = backend.makePort, log = log_]() -> std::shared_ptr<HidPort> {
    return std::make_shared<LoggingHidPort>(make(), log);
  };
  seams.dispatcher = loop_.Dispatcher();
  engine_ = std::make_unique<DeviceEngine>(std::move(seams), tree_, timer_);
  tree_.Bind(engine_.get());
  reconcile_ = std::make_shared<ReconcileRequest>(
      loop_.Dispatcher(), [engine = engine_.get()] { engine->ReconcileDevices(); });
  if (backend.watchChanges) {
    watch_ = backend.watchChanges([request = reconcile_] { request->Request(); });
  }
}

ToolEngine::~ToolEngine() {
  watch_.reset();
  reconcile_.reset();
  engine_->FormCloseDeviceStep();
  engine_.reset();
  WaitForReadersToEnd();
}

void ToolEngine::Start() {
  engine_->FormCreateDeviceStep();
  engine_->CompleteStartup();
}

}  // namespace zek
