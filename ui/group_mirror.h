// Direct control mirrored to the group: each report that goes to the lead goes to
// every member besides it, to the lead's slot, through the member's own writer. The
// released reports that end forwarding reach the members the same way, whatever
// ended it. A member unchecked while it may hold input hears every key and button
// released where it was driven, as the lead would.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/device_engine.h"
#include "emulhid/emul_hid.h"
#include "ui/device_group.h"

namespace zek {

class GroupMirror {
 public:
  GroupMirror(const DeviceEngine& engine, const DeviceGroup& group, const EmulHid& hid)
      : engine_(engine), group_(group), hid_(hid) {}

  // One report meant for `lead` at slot: to the lead's path when it is still in
  // the table, and to every member besides it.
  void Send(const std::shared_ptr<TDevPara>& lead, std::int32_t slot,
            std::span<const std::uint8_t> report);
  // The device was unchecked: released reports when it got any report since it
  // joined.
  void MemberLeft(const std::shared_ptr<TDevPara>& entry);

 private:
  struct Driven {
    std::weak_ptr<TDevPara> entry;
    std::int32_t slot = kAllSlots;
    bool mouseSent = false;
    bool touchSent = false;
  };
  void Remember(const std::shared_ptr<TDevPara>& member, std::int32_t slot, std::uint8_t id);
  // Records of members that left the table go: a device plugged in again starts anew.
  void ForgetVanished();

  const DeviceEngine& engine_;
  const DeviceGroup& group_;
  const EmulHid& hid_;
  std::vector<Driven> driven_;
};

}  // namespace zek
