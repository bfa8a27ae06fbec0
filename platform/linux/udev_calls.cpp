/*
 * Fills the hot-plug monitor's table of calls with libudev's own functions and the system's poll,
 * the table the product uses where tests put a fake.
 */
#include "platform/linux/udev_calls.h"

namespace zek::lnx {

UdevCalls SystemUdevCalls() {
  UdevCalls calls;
  calls.new_context = udev_new;
  calls.unref_context = udev_unref;
  calls.new_monitor = udev_monitor_new_from_netlink;
  calls.match_subsystem = udev_monitor_filter_add_match_subsystem_devtype;
  calls.enable_receiving = udev_monitor_enable_receiving;
  calls.monitor_fd = udev_monitor_get_fd;
  calls.receive_device = udev_monitor_receive_device;
  calls.unref_device = udev_device_unref;
  calls.unref_monitor = udev_monitor_unref;
  calls.poll = ::poll;
  return calls;
}

}  // namespace zek::lnx
