#include "tools/tool_engine.h"

#include <algorithm>
#include <chrono>

namespace zek {
void EngineReaders::Started() {
  std::lock_guard lock(mutex_);
  ++live_;
}

void EngineReaders::Ended() {
  std::lock_guard lock(mutex_);
  if (--live_ == 0) none_.notify_all();
}

bool EngineReaders::WaitUntilNone(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return none_.wait_for(lock, limit, [this] { return live_ == 0; });
}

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
  seams.makePort = [make = backend.makePort, log = log_,
                    readers = readers_]() -> std::shared_ptr<HidPort> {
    auto port = std::make_unique<LoggingHidPort>(make(), log);
    readers->Started();
    return std::shared_ptr<HidPort>(port.release(), [readers](HidPort* freed) {
      delete freed;
      readers->Ended();
    });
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
  static_cast<void>(readers_->WaitUntilNone(kReaderEndLimit));
}

void ToolEngine::Start() {
  engine_->FormCreateDeviceStep();
  engine_->CompleteStartup();
}

}  // namespace zek
