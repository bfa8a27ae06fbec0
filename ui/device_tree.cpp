#include "ui/device_tree.h"

#include <algorithm>
#include <string>
#include <utility>

#include "common/texts.h"
#include "ui/device_rows.h"

namespace zek {
namespace {

constexpr std::string_view kNodeTextSeparator = "-";
constexpr std::array<std::string_view, kSlotCount> kNewSlotTexts = {"0", "1", "2"};

}  // namespace

std::string SlotText(const TDevPara& entry, int slot) {
  const auto k = static_cast<std::size_t>(slot);
  if (!entry.connected[k]) return std::string(texts::kSlotIdle);
  std::string text(entry.secured[k] ? texts::kSlotConnected : texts::kSlotConnecting);
  if (entry.rssi[k] < 0) {
    text += texts::kRssiPrefix;
    text += std::to_string(entry.rssi[k]);
    text += texts::kRssiSuffix;
  }
  return text;
}

std::string DeviceNodeText(const TDevPara& entry, std::string_view serial) {
  if (entry.bleName != texts::kDefaultBleName) return entry.bleName;
  std::string text(texts::kDefaultBleName);
  text += kNodeTextSeparator;
  text += serial;
  return text;
}

DeviceTree::DeviceTree(PanelView& view, SwitchControl& switches)
    : view_(view), switches_(switches) {}

std::shared_ptr<TDevPara> DeviceTree::EntryOf(const DeviceNode& node) const {
  std::shared_ptr<TDevPara> entry = node.entry.lock();
  if (!entry || engine_->IndexOf(entry.get()) < 0) return nullptr;
  return entry;
}

const DeviceTree::DeviceNode* DeviceTree::NodeOf(int index) const {
  const std::shared_ptr<TDevPara> wanted = engine_->EntryAt(index);
  if (!wanted) return nullptr;
  const auto found = std::find_if(nodes_.begin(), nodes_.end(), [&](const DeviceNode& node) {
    return node.entry.lock() == wanted;
  });
  return found == nodes_.end() ? nullptr : &*found;
}

DeviceTree::DeviceNode* DeviceTree::NodeOf(int index) {
  return const_cast<DeviceNode*>(std::as_const(*this).NodeOf(index));
}

void DeviceTree::ShowText(NodeId node, std::string& shown, std::string text) {
  if (text == shown) return;
  view_.SetTreeNodeText(node, text);
  shown = std::move(text);
}

void DeviceTree::ShowImages(NodeId node, ImagePair& shown, int image, int selected_image) {
  const ImagePair wanted{image, selected_image};
  if (wanted == shown) return;
  view_.SetTreeNodeImages(node, image, selected_image);
  shown = wanted;
}

std::string DeviceTree::RowText(const DeviceNode& node, const TDevPara& entry) const {
  return view_.TreeCompact() ? CompactRowText(node.name, node.serial, entry) : node.name;
}

void DeviceTree::AddDeviceNode(int index) {
  const std::shared_ptr<TDevPara> entry = engine_->EntryAt(index);
  if (!entry) return;
  const THIDdeviceInfo& info = engine_->HIDDeviceList()[static_cast<std::size_t>(index)];
  std::string text = info.ProductString;
  text += kNodeTextSeparator;
  text += info.SerialNumberString;

  DeviceNode node;
  node.entry = entry;
  node.serial = info.SerialNumberString;
  node.name = text;
  node.shown = RowText(node, *entry);
  node.node = view_.AddTreeNode(kNoNode, node.shown);
  for (std::size_t k = 0; k < node.slots.size(); ++k) {
    node.slots[k] = view_.AddTreeNode(node.node, kNewSlotTexts[k]);
    node.slot_texts[k] = kNewSlotTexts[k];
  }
  nodes_.push_back(std::move(node));
}

bool DeviceTree::HasDeviceNode(int index) const {
  return NodeOf(index) != nullptr;
}

void DeviceTree::DeleteNodesOfRemovedDevices() {
  std::erase_if(nodes_, [this](const DeviceNode& node) {
    if (EntryOf(node)) return false;
    view_.DeleteTreeNode(node.node);  // the slot nodes go with it
    return true;
  });
  ShowGroupMarks();
}

void DeviceTree::SelectDeviceNode(int index) {
  if (const DeviceNode* node = NodeOf(index)) view_.SelectTreeNode(node->node);
}

void DeviceTree::RefreshTreeImages() {
  const bool compact = view_.TreeCompact();
  for (DeviceNode& node : nodes_) {
    // Nodes of devices that just left the table wait for their pruning.
    const std::shared_ptr<TDevPara> entry = EntryOf(node);
    if (!entry) continue;
    SetImages(node, *entry);
    // The compact row's summary tells a stopped device too.
    if (compact) ShowText(node.node, node.shown, RowText(node, *entry));
  }
  ShowGroupMarks();
  ShowSelectedSerial();
}

void DeviceTree::SetImages(DeviceNode& node, const TDevPara& entry) {
  if (!entry.thread) {
    ShowImages(node.node, node.images, kImageDeviceStopped, kImageDeviceStopped);
    for (std::size_t k = 0; k < node.slots.size(); ++k) {
      ShowImages(node.slots[k], node.slot_images[k], kImageSlotMissing, kImageSlotMissing);
    }
    return;
  }
  ShowImages(node.node, node.images, kImageDevice, kImageDeviceSelected);
  const bool device_node_selected = view_.SelectedTreeNode() == node.node;
  for (std::size_t k = 0; k < node.slots.size(); ++k) {
    ImagePair& shown = node.slot_images[k];
    // A slot still connecting counts as connected for its picture.
    if (static_cast<std::int32_t>(k) >= entry.subs) {
      ShowImages(node.slots[k], shown, kImageSlotMissing, kImageSlotMissingSelected);
    } else if (entry.connected[k]) {
      ShowImages(node.slots[k], shown,
                 device_node_selected ? kImageSlotConnectedSelected : kImageSlotConnected,
                 kImageSlotConnectedSelected);
    } else {
      ShowImages(node.slots[k], shown, kImageSlotIdle, kImageSlotIdleSelected);
    }
  }
}

void DeviceTree::RefreshDeviceNode(int index) {
  DeviceNode* node = NodeOf(index);
  if (node == nullptr) return;
  const std::shared_ptr<TDevPara> entry = engine_->EntryAt(index);
  node->name = DeviceNodeText(*entry, node->serial);
  ShowText(node->node, node->shown, RowText(*node, *entry));
  ShowSlotTexts(*node, *entry);
  RefreshTreeImages();
  if (entry == engine_->CurDevPara()) ShowScriptState(*entry);
}

void DeviceTree::ShowSlotTexts(DeviceNode& node, const TDevPara& entry) {
  const int shown = std::clamp(entry.subs, 0, kSlotCount);
  for (int k = 0; k < kSlotCount; ++k) {
    const auto slot = static_cast<std::size_t>(k);
    ShowText(node.slots[slot], node.slot_texts[slot],
             k < shown ? SlotText(entry, k) : std::string(texts::kSlotDisabled));
  }
}

void DeviceTree::ShowRowTexts() {
  for (DeviceNode& node : nodes_) {
    if (const std::shared_ptr<TDevPara> entry = EntryOf(node)) {
      ShowText(node.node, node.shown, RowText(node, *entry));
    }
  }
}

std::string DeviceTree::TipText(NodeId node) const {
  for (const DeviceNode& device : nodes_) {
    if (device.node != node) continue;
    const std::shared_ptr<TDevPara> entry = EntryOf(device);
    return entry ? DeviceTipText(device.name, device.serial, *entry) : std::string();
  }
  return {};
}

void DeviceTree::ShowSelectedSerial() {
  std::string text;
  const std::shared_ptr<TDevPara> selected = engine_->CurDevPara();
  for (const DeviceNode& node : nodes_) {
    if (selected && node.entry.lock() == selected)
      text = SelectedSerialText(node.name, node.serial);
  }
  if (text == shown_serial_) return;
  view_.SetSelectedSerialText(text);
  shown_serial_ = std::move(text);
}

void DeviceTree::ShowScriptState(const TDevPara& entry) {
  // Its click handler runs and sends nothing: the switch now equals isRunScript.
  switches_.Set(Switch::Script, entry.isRunScript);
  std::string loop(texts::kLoopCountPrefix);
  loop += std::to_string(entry.repeatCount);
  view_.SetLoopCountText(loop);
}

void DeviceTree::RepaintTree() {
  view_.RepaintTree();
}

void DeviceTree::ClearTree() {
  view_.ClearTree();
  nodes_.clear();
  ShowGroupMarks();
  ShowSelectedSerial();
}

void DeviceTree::ShowScriptWritten(std::string_view text) {
  view_.ShowMessage(texts::kCaptionScript, text, BoxIcon::Information);
}

void DeviceTree::GroupCheckClicked(NodeId node, bool checked) {
  for (DeviceNode& device : nodes_) {
    if (device.node == node) {
      device.checked = checked;
      const int index = engine_->IndexOf(EntryOf(device).get());
      if (group_ != nullptr && index >= 0) group_->SetChecked(index, checked);
    } else if (checked &&
               std::find(device.slots.begin(), device.slots.end(), node) != device.slots.end()) {
      view_.SetTreeNodeChecked(node, false);
    }
  }
  ShowGroupMarks();
}

void DeviceTree::ShowGroupMarks() {
  if (group_ == nullptr) return;
  for (DeviceNode& device : nodes_) {
    const std::shared_ptr<TDevPara> entry = EntryOf(device);
    if (!entry) continue;  // waits for its pruning
    const bool member = group_->IsMember(entry.get());
    if (member == device.checked) continue;
    device.checked = member;
    view_.SetTreeNodeChecked(device.node, member);
  }
  const std::size_t count = group_->Members().size();
  if (count == shown_group_count_) return;
  shown_group_count_ = count;
  view_.SetGroupCountText(GroupCountText(count));
}

std::string GroupCountText(std::size_t members) {
  if (members == 0) return {};
  std::string text(texts::kGroupCountPrefix);
  text += std::to_string(members);
  text += texts::kGroupCountSuffix;
  return text;
}

std::optional<DeviceTree::Hit> DeviceTree::Find(NodeId node) const {
  if (node == kNoNode) return std::nullopt;
  for (const DeviceNode& device : nodes_) {
    std::int32_t slot = kAllSlots;
    if (device.node != node) {
      const auto found = std::find(device.slots.begin(), device.slots.end(), node);
      if (found == device.slots.end()) continue;
      slot = static_cast<std::int32_t>(found - device.slots.begin());
    }
    std::shared_ptr<TDevPara> entry = EntryOf(device);
    if (!entry) return std::nullopt;
    return Hit{std::move(entry), device.node, slot};
  }
  return std::nullopt;
}

std::optional<DeviceTree::Hit> DeviceTree::First() const {
  for (const DeviceNode& device : nodes_) {
    if (std::shared_ptr<TDevPara> entry = EntryOf(device)) {
      return Hit{std::move(entry), device.node, kAllSlots};
    }
  }
  return std::nullopt;
}

}  // namespace zek
