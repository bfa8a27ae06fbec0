// Group control: the devices the operator checked in the tree, kept by serial number
// (across restarts too: GroupMemory writes Serials() after each change). The selected device leads
// and gets what it always got; every other checked device that can be reached gets the same, to the
// lead's slot choice. Nothing checked: nothing changes anywhere.
//
// A device that cannot be reached (refused, or not yet answered) cannot be checked.
// A checked device pulled out leaves the sends at once; plugged in again and
// admitted under the same serial number it is a member again. The same holds for
// the serials restored from the last run: they join as their devices are admitted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/device_engine.h"
#include "ui/group_file.h"

namespace zek {

class DeviceGroup {
 public:
  explicit DeviceGroup(const DeviceEngine& engine) : engine_(engine) {}

  // The operator checked (or unchecked) the device of table position index. The
  // membership that results: checking a device that cannot be reached is refused.
  bool SetChecked(int index, bool checked);
  // The device is checked and can be reached now: its box shows checked.
  bool IsMember(const TDevPara* entry) const;
  // The members in the table that can be reached now, in table order.
  std::vector<std::shared_ptr<TDevPara>> Members() const;
  // Members() without the lead.
  std::vector<std::shared_ptr<TDevPara>> MembersBesides(const TDevPara* lead) const;
  // The serial number of the entry; empty when it is not in the table.
  std::string SerialOf(const TDevPara* entry) const;

  // The operator's commands over the whole tree. Every device that can be reached
  // joins; nothing stays, not even a remembered device not attached; the devices
  // that can be reached flip, and a remembered one not attached stays remembered.
  void CheckAll();
  void UncheckAll();
  void InvertChecks();

  // Every serial checked, attached or not: what is kept across restarts.
  const GroupSerials& Serials() const { return serials_; }
  // The serials kept from the last run; the change handler does not run.
  void Restore(GroupSerials serials) { serials_ = std::move(serials); }
  // Runs after every change of Serials() by the operator.
  void SetChangeHandler(std::function<void()> on_change) { on_change_ = std::move(on_change); }

 private:
  // The serial of every device in the table that can be reached now.
  std::vector<std::string> ServedSerials() const;
  void Changed(const GroupSerials& before);

  const DeviceEngine& engine_;
  GroupSerials serials_;
  std::function<void()> on_change_;
};

}  // namespace zek
