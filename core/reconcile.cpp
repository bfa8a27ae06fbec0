// Hot-plug: the table and the tree follow a fresh enumeration, devices being
// recognised by their serial number. An entry whose device was pulled and pushed
// back in before the enumeration (its reader finds the device gone, or its path is
// no longer listed) holds a dead handle: it leaves the table as a pulled device
// would, and the device comes back as a new entry, as if both changes had been
// reconciled one after the other.
#include <algorithm>
#include <set>

#include "core/device_engine.h"
#include "core/hid_discovery.h"
#include "core/senders.h"

namespace zek {
namespace {

bool ListsSerial(const THIDDeviceList& list, const std::string& serial) {
  return std::any_of(list.begin(), list.end(),
                     [&serial](const THIDdeviceInfo& d) { return d.SerialNumberString == serial; });
}

bool ListsPath(const THIDDeviceList& list, const std::string& path) {
  return std::any_of(list.begin(), list.end(),
                     [&path](const THIDdeviceInfo& d) { return d.SymLink == path; });
}

}  // namespace

DeviceEngine::Reseating DeviceEngine::FindReseatedDevices(const THIDDeviceList& present) const {
  Reseating found;
  found.entryLeaves.assign(devices_.size(), false);
  found.comesBack.assign(present.size(), false);
  std::vector<bool> stale(devices_.size(), false);
  std::set<std::string> held;  // paths of entries whose handle still serves
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    const THIDdeviceInfo& info = devices_[i];
    const std::shared_ptr<THIDthread>& reader = entries_[i]->thread;
    stale[i] = ListsSerial(present, info.SerialNumberString) &&
               ((reader && reader->DeviceGone()) || !ListsPath(present, info.SymLink));
    if (!stale[i]) held.insert(info.SymLink);
  }
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    if (!stale[i]) continue;
    // The device under the entry's own path first; else another interface of its
    // serial that no serving entry holds. None: the entry stays, as ever for a
    // serial that several interfaces share.
    std::size_t back = present.size();
    for (std::size_t j = 0; j < present.size(); ++j) {
      const THIDdeviceInfo& candidate = present[j];
      if (found.comesBack[j] || held.contains(candidate.SymLink) ||
          candidate.SerialNumberString != devices_[i].SerialNumberString) {
        continue;
      }
      if (back == present.size() || candidate.SymLink == devices_[i].SymLink) back = j;
    }
    if (back == present.size()) continue;
    found.entryLeaves[i] = true;
    found.comesBack[back] = true;
  }
  return found;
}

void DeviceEngine::ReconcileDevices() {
  const THIDDeviceList present = enumerate_();
  const Reseating reseated = FindReseatedDevices(present);
  const bool removed = RemoveVanishedDevices(present, reseated.entryLeaves);
  if (AddNewDevices(present, reseated.comesBack)) timer_.SetEnabled(true);
  if (entries_.empty()) {
    tree_.ClearTree();
  } else {
    if (removed) tree_.DeleteNodesOfRemovedDevices();
    CompleteTree();
  }
  tree_.RepaintTree();
}

// All three lists shrink together, so index i stays the same device in each.
bool DeviceEngine::RemoveVanishedDevices(const THIDDeviceList& present, std::vector<bool> leaves) {
  bool removed = false;
  for (std::size_t i = 0; i < devices_.size();) {
    if (!leaves[i] && ListsSerial(present, devices_[i].SerialNumberString)) {
      ++i;
      continue;
    }
    devices_.erase(devices_.begin() + static_cast<std::ptrdiff_t>(i));
    leaves.erase(leaves.begin() + static_cast<std::ptrdiff_t>(i));
    const std::shared_ptr<TDevPara> entry = entries_[i];
    StopDeviceThread(entry.get());
    if (cur_dev_para_ == entry) cur_dev_para_ = nullptr;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    removed = true;
  }
  return removed;
}

// The devices back in again first; then every serial number not in the table,
// duplicates within the enumeration included, is added once.
bool DeviceEngine::AddNewDevices(const THIDDeviceList& present,
                                 const std::vector<bool>& comes_back) {
  bool added = false;
  for (const bool back : {true, false}) {
    for (std::size_t j = 0; j < present.size(); ++j) {
      const THIDdeviceInfo& info = present[j];
      if (comes_back[j] != back) continue;
      if (!back && ListsSerial(devices_, info.SerialNumberString)) continue;
      std::shared_ptr<TDevPara> entry = AppendDevice(info);
      if (!cur_dev_para_) cur_dev_para_ = std::move(entry);
      tree_.RefreshTreeImages();
      added = true;
    }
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
