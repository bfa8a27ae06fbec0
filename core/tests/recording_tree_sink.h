// A DeviceTreeSink that keeps device nodes as the window does (each bound to its
// entry by a weak reference) and records every call that changes the tree.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/dev_para.h"
#include "core/device_engine.h"
#include "core/device_tree_sink.h"

namespace zek::fakes {

class RecordingTreeSink final : public DeviceTreeSink {
 public:
  struct Node {
    std::weak_ptr<TDevPara> entry;
    std::string serial;  // of its device when the node was added
  };

  void Attach(const DeviceEngine* engine) { engine_ = engine; }

  void AddDeviceNode(int index) override;
  bool HasDeviceNode(int index) const override;
  void DeleteNodesOfRemovedDevices() override;
  void SelectDeviceNode(int index) override;
  void RefreshTreeImages() override;
  void RefreshDeviceNode(int index) override;
  void RepaintTree() override;
  void ClearTree() override;
  void ShowScriptWritten(std::string_view text) override;

  // "add 0", "select 0", "images", "refresh 1", "delete", "clear", "repaint", "box <text>".
  std::vector<std::string> calls;
  std::vector<Node> nodes;
  std::weak_ptr<TDevPara> selected;
  std::function<void(int index)> onRefresh;

 private:
  int NodeOf(int index) const;
  const DeviceEngine* engine_ = nullptr;
};

}  // namespace zek::fakes
