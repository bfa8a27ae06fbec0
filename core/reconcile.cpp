// Hot-plug: the table and the tree follow a fresh enumeration, devices being
// recognised by their serial number alone.
#include <algorithm>

#include "core/device_engine.h"
#include "core/hid_discovery.h"
#include "core/senders.h"

namespace zek {
namespace {

bool ListsSerial(const THIDDeviceList& list, const std::string& serial) {
  return std::any_of(list.begin(), list.end(),
                     [&serial](const THIDdeviceInfo& d) { return d.SerialNumberString == serial; });
}

}  // namespace

void DeviceEngine::ReconcileDevices() {
  const THIDDeviceList present = enumerate_();
  const bool removed = RemoveVanishedDevices(present);
  if (AddNewDevices(present)) timer_.SetEnabled(true);
  if (entries_.empty()) {
    tree_.ClearTree();
  } else {
    if (removed) tree_.DeleteNodesOfRemovedDevices();
    CompleteTree();
  }
  tree_.RepaintTree();
}

// Both lists shrink together, so index i stays the same device in both.
bool DeviceEngine::RemoveVanishedDevices(const THIDDeviceList& present) {
  bool removed = false;
  for (std::size_t i = 0; i < devices_.size();) {
    if (ListsSerial(present, devices_[i].SerialNumberString)) {
      ++i;
      continue;
    }
    devices_.erase(devices_.begin() + static_cast<std::ptrdiff_t>(i));
    const std::shared_ptr<TDevPara> entry = entries_[i];
    StopDeviceThread(entry.get());
    if (cur_dev_para_ == entry) cur_dev_para_ = nullptr;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    removed = true;
  }
  return removed;
}

// A serial number already in the table, duplicates within the enumeration
// included, is never added again.
bool DeviceEngine::AddNewDevices(const THIDDeviceList& present) {
  bool added = false;
  for (const THIDdeviceInfo& info : present) {
    if (ListsSerial(devices_, info.SerialNumberString)) continue;
    std::shared_ptr<TDevPara> entry = AppendDevice(info);
    if (!cur_dev_para_) cur_dev_para_ = std::move(entry);
    tree_.RefreshTreeImages();
    added = true;
  }
  return added;
}

// Nodes for the entries that have none yet: the devices just added.
void DeviceEngine::CompleteTree() {
  for (int i = 0; i < Count(); ++i) {
    if (tree_.HasDeviceNode(i)) continue;
    TDevPara* entry = entries_[static_cast<std::size_t>(i)].get();
    tree_.AddDeviceNode(i);
    CmdQueryAuth(entry);
    if (entry == cur_dev_para_.get()) tree_.SelectDeviceNode(i);
  }
}

}  // namespace zek
