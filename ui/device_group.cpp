#include "ui/device_group.h"

namespace zek {

bool DeviceGroup::SetChecked(int index, bool checked) {
  const std::shared_ptr<TDevPara> entry = engine_.EntryAt(index);
  if (!entry) return false;
  const std::string& serial =
      engine_.HIDDeviceList()[static_cast<std::size_t>(index)].SerialNumberString;
  const GroupSerials before = serials_;
  const bool member = checked && IsServed(entry.get());
  if (member) {
    serials_.insert(serial);
  } else {
    serials_.erase(serial);
  }
  Changed(before);
  return member;
}

std::vector<std::string> DeviceGroup::ServedSerials() const {
  std::vector<std::string> serials;
  for (int i = 0; i < engine_.Count(); ++i) {
    if (IsServed(engine_.EntryAt(i).get())) {
      serials.push_back(engine_.HIDDeviceList()[static_cast<std::size_t>(i)].SerialNumberString);
    }
  }
  return serials;
}

void DeviceGroup::CheckAll() {
  const GroupSerials before = serials_;
  for (std::string& serial : ServedSerials()) serials_.insert(std::move(serial));
  Changed(before);
}

void DeviceGroup::UncheckAll() {
  const GroupSerials before = serials_;
  serials_.clear();
  Changed(before);
}

void DeviceGroup::InvertChecks() {
  const GroupSerials before = serials_;
  for (const std::string& serial : ServedSerials()) {
    if (before.contains(serial)) {
      serials_.erase(serial);
    } else {
      serials_.insert(serial);
    }
  }
  Changed(before);
}

void DeviceGroup::Changed(const GroupSerials& before) {
  if (serials_ != before && on_change_) on_change_();
}

std::string DeviceGroup::SerialOf(const TDevPara* entry) const {
  const int index = engine_.IndexOf(entry);
  if (index < 0) return {};
  return engine_.HIDDeviceList()[static_cast<std::size_t>(index)].SerialNumberString;
}

bool DeviceGroup::IsMember(const TDevPara* entry) const {
  if (serials_.empty() || !IsServed(entry)) return false;
  const int index = engine_.IndexOf(entry);
  return index >= 0 &&
         serials_.contains(
             engine_.HIDDeviceList()[static_cast<std::size_t>(index)].SerialNumberString);
}

std::vector<std::shared_ptr<TDevPara>> DeviceGroup::Members() const {
  std::vector<std::shared_ptr<TDevPara>> members;
  if (serials_.empty()) return members;
  // Index by index: the hook callbacks ask on every report.
  for (int i = 0; i < engine_.Count(); ++i) {
    const std::shared_ptr<TDevPara> entry = engine_.EntryAt(i);
    if (IsServed(entry.get()) &&
        serials_.contains(
            engine_.HIDDeviceList()[static_cast<std::size_t>(i)].SerialNumberString)) {
      members.push_back(entry);
    }
  }
  return members;
}

std::vector<std::shared_ptr<TDevPara>> DeviceGroup::MembersBesides(const TDevPara* lead) const {
  std::vector<std::shared_ptr<TDevPara>> members = Members();
  std::erase_if(members, [lead](const auto& entry) { return entry.get() == lead; });
  return members;
}

}  // namespace zek
