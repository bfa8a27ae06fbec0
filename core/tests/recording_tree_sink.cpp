#include "core/tests/recording_tree_sink.h"

#include <algorithm>

namespace zek::fakes {

int RecordingTreeSink::NodeOf(int index) const {
  const std::shared_ptr<TDevPara> entry = engine_->EntryAt(index);
  if (!entry) return -1;
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    if (nodes[n].entry.lock() == entry) return static_cast<int>(n);
  }
  return -1;
}

void RecordingTreeSink::AddDeviceNode(int index) {
  calls.push_back("add " + std::to_string(index));
  nodes.push_back(
      {engine_->EntryAt(index),
       engine_->HIDDeviceList().at(static_cast<std::size_t>(index)).SerialNumberString});
}

bool RecordingTreeSink::HasDeviceNode(int index) const {
  return NodeOf(index) >= 0;
}

void RecordingTreeSink::DeleteNodesOfRemovedDevices() {
  calls.push_back("delete");
  std::erase_if(nodes, [this](const Node& node) {
    const std::shared_ptr<TDevPara> entry = node.entry.lock();
    return !entry || engine_->IndexOf(entry.get()) < 0;
  });
}

void RecordingTreeSink::SelectDeviceNode(int index) {
  calls.push_back("select " + std::to_string(index));
  selected = engine_->EntryAt(index);
}

void RecordingTreeSink::RefreshTreeImages() {
  calls.push_back("images");
}

void RecordingTreeSink::RefreshDeviceNode(int index) {
  calls.push_back("refresh " + std::to_string(index));
  if (onRefresh) onRefresh(index);
}

void RecordingTreeSink::RepaintTree() {
  calls.push_back("repaint");
}

void RecordingTreeSink::ClearTree() {
  calls.push_back("clear");
  nodes.clear();
  selected.reset();
}

void RecordingTreeSink::ShowScriptWritten(std::string_view text) {
  calls.push_back("box " + std::string(text));
}

}  // namespace zek::fakes
