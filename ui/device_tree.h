// The device tree: one node per device of the table, in table order, with its
// three slot nodes; texts and pictures that tell each device's and slot's state.
// Each device node holds its entry weakly, so a freed entry is never touched and
// never taken for a new device that happens to reuse its memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/device_engine.h"
#include "core/device_tree_sink.h"
#include "ui/device_group.h"
#include "ui/panel_view.h"
#include "ui/switch_control.h"

namespace zek {

// The tree's picture indexes.
enum TreeImage : int {
  kImageDeviceStopped = 0,
  kImageDevice = 1,
  kImageDeviceSelected = 2,
  kImageSlotIdle = 3,
  kImageSlotIdleSelected = 4,
  kImageSlotConnected = 5,
  kImageSlotConnectedSelected = 6,
  kImageSlotMissing = 7,
  kImageSlotMissingSelected = 8,
};

class DeviceTree final : public DeviceTreeSink {
 public:
  // A node of the tree resolved to its device: the entry (in the table), the
  // device node, and the slot (kAllSlots for the device node itself).
  struct Hit {
    std::shared_ptr<TDevPara> entry;
    NodeId deviceNode = kNoNode;
    std::int32_t slot = kAllSlots;
  };

  DeviceTree(PanelView& view, SwitchControl& switches);

  // The engine whose table the nodes are bound to; set before any other call.
  void Attach(const DeviceEngine& engine) { engine_ = &engine; }

  // DeviceTreeSink.
  void AddDeviceNode(int index) override;
  bool HasDeviceNode(int index) const override;
  void DeleteNodesOfRemovedDevices() override;
  void SelectDeviceNode(int index) override;
  void RefreshTreeImages() override;
  void RefreshDeviceNode(int index) override;
  void RepaintTree() override;
  void ClearTree() override;
  void ShowScriptWritten(std::string_view text) override;

  // Group control; the group outlives the tree. Without it the tree shows no group.
  void AttachGroup(DeviceGroup& group) { group_ = &group; }
  // The operator flipped a node's box: a device node's device joins or leaves the
  // group; a refused device's box and any slot node's box are cleared again.
  void GroupCheckClicked(NodeId node, bool checked);
  // Every device node's box as its membership is now, and the count in the status
  // bar; the view hears only of what changed (nothing while nothing is checked).
  void ShowGroupMarks();

  // The node's device and slot; nullopt for a node that is not (or no longer)
  // bound to a device of the table.
  std::optional<Hit> Find(NodeId node) const;
  // The first device node of the tree whose device is in the table.
  std::optional<Hit> First() const;

  // The view switched between the compact and the full view: every device node
  // shows the text of the view now in use.
  void ShowRowTexts();
  // A device node's tooltip: its name, serial and every slot's state; empty for
  // any other node.
  std::string TipText(NodeId node) const;

 private:
  // (picture, selected picture) as the view shows it; kUnset before the first.
  using ImagePair = std::pair<int, int>;
  static constexpr ImagePair kUnset{-1, -1};

  struct DeviceNode {
    NodeId node = kNoNode;
    std::weak_ptr<TDevPara> entry;
    std::array<NodeId, kSlotCount> slots{};
    bool checked = false;  // the box as the view shows it
    std::string serial;
    std::string name;  // the node text of the full view
    // What the view shows, so that a message that changes nothing writes nothing:
    // each write of a node repaints it, and 32 devices report every few seconds.
    std::string shown;
    std::array<std::string, kSlotCount> slot_texts;
    ImagePair images = kUnset;
    std::array<ImagePair, kSlotCount> slot_images{kUnset, kUnset, kUnset};
  };

  // The node's entry while its device is in the table; null otherwise.
  std::shared_ptr<TDevPara> EntryOf(const DeviceNode& node) const;
  const DeviceNode* NodeOf(int index) const;
  DeviceNode* NodeOf(int index);
  void SetImages(DeviceNode& node, const TDevPara& entry);
  void ShowSlotTexts(DeviceNode& node, const TDevPara& entry);
  void ShowText(NodeId node, std::string& shown, std::string text);
  void ShowImages(NodeId node, ImagePair& shown, int image, int selected_image);
  // The device node's text in the view now in use.
  std::string RowText(const DeviceNode& node, const TDevPara& entry) const;
  // The status bar's serial of the selected device, where its name hides it.
  void ShowSelectedSerial();
  // The script page follows the selected device: run switch and loop counter.
  void ShowScriptState(const TDevPara& entry);

  PanelView& view_;
  SwitchControl& switches_;
  const DeviceEngine* engine_ = nullptr;
  std::vector<DeviceNode> nodes_;
  DeviceGroup* group_ = nullptr;
  std::size_t shown_group_count_ = 0;
  std::string shown_serial_;
};

// "群控：N台设备"; empty for an empty group.
std::string GroupCountText(std::size_t members);

// "已连接  RSSI: -60dB", "正在连接", "空闲": the text of slot k of a device.
std::string SlotText(const TDevPara& entry, int slot);
// The device node's text: the Bluetooth name, or "ZEK-" + serial number while the
// device carries its default name.
std::string DeviceNodeText(const TDevPara& entry, std::string_view serial);

}  // namespace zek
