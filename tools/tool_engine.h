// The device engine as zek-tool runs it: the panel's engine, readers and
// admission, with the tool's main thread as the UI thread (ToolLoop), a log of
// the wire (ReportLog) and hot-plug turned into reconciliations.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/device_engine.h"
#include "core/device_tree_sink.h"
#include "core/reconcile_request.h"
#include "core/status_timer.h"
#include "tools/report_log.h"
#include "tools/tool_backend.h"
#include "tools/tool_loop.h"

namespace zek {

// The tree the engine keeps up to date, without a window: nodes bound to entries,
// so that the engine's reconciliation asks new devices to authenticate.
class ToolTree final : public DeviceTreeSink {
 public:
  void Bind(const DeviceEngine* engine) { engine_ = engine; }

  void AddDeviceNode(int index) override;
  bool HasDeviceNode(int index) const override;
  void DeleteNodesOfRemovedDevices() override;
  void SelectDeviceNode(int) override {}
  void RefreshTreeImages() override {}
  void RefreshDeviceNode(int) override {}
  void RepaintTree() override {}
  void ClearTree() override { nodes_.clear(); }
  void ShowScriptWritten(std::string_view text) override { scriptWritten.emplace_back(text); }

  // The texts of every MsgScriptWritten applied, in order.
  std::vector<std::string> scriptWritten;

 private:
  const DeviceEngine* engine_ = nullptr;
  std::vector<std::weak_ptr<TDevPara>> nodes_;
};

// The status poll is the tool's own business: the engine's timer only records.
class ToolTimer final : public StatusTimer {
 public:
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }

 private:
  bool enabled_ = false;
};

// Readers end within one read (20 ms) of being stopped; this bounds the wait for
// them. A reader still running past it is left to end on its own, as the panel
// leaves its readers.
inline constexpr std::chrono::milliseconds kReaderEndLimit{2000};

// The readers of one engine, counted by their ports: the engine makes one port per
// reader, and a reader's port is freed with it, once its body has ended.
class EngineReaders {
 public:
  void Started();
  void Ended();
  // false when some are still running after limit.
  bool WaitUntilNone(std::chrono::milliseconds limit);

 private:
  std::mutex mutex_;
  std::condition_variable none_;
  int live_ = 0;
};

class ToolEngine {
 public:
  // enumerate: the devices this run may talk to.
  ToolEngine(const ToolDeviceBackend& backend, DeviceEnumerator enumerate);
  // Stops the readers and waits, bounded, until they have ended, so that nothing
  // of this run outlives it. Only its own: the targets of one run each have an
  // engine, and one ending does not wait for the others' readers.
  ~ToolEngine();
  ToolEngine(const ToolEngine&) = delete;
  ToolEngine& operator=(const ToolEngine&) = delete;

  // The window's creation steps: enumerate, readers, CmdQueryAuth to every device.
  void Start();

  DeviceEngine& Engine() { return *engine_; }
  ToolLoop& Loop() { return loop_; }
  ReportLog& Log() { return *log_; }
  ToolTree& Tree() { return tree_; }

 private:
  ToolLoop loop_;
  std::shared_ptr<ReportLog> log_;
  std::shared_ptr<EngineReaders> readers_ = std::make_shared<EngineReaders>();
  ToolTree tree_;
  ToolTimer timer_;
  std::unique_ptr<DeviceEngine> engine_;
  std::shared_ptr<ReconcileRequest> reconcile_;
  std::shared_ptr<void> watch_;  // destroyed first: no notification after it
};

}  // namespace zek
