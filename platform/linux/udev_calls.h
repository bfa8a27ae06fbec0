// The libudev functions the hot-plug monitor uses, as a table: the product fills
// it from libudev (SystemUdevCalls), tests with a fake over a pipe.
#pragma once

#include <libudev.h>
#include <poll.h>

namespace zek::lnx {

struct UdevCalls {
  udev* (*new_context)() = nullptr;
  udev* (*unref_context)(udev* context) = nullptr;
  udev_monitor* (*new_monitor)(udev* context, const char* name) = nullptr;
  int (*match_subsystem)(udev_monitor* monitor, const char* subsystem,
                         const char* devtype) = nullptr;
  int (*enable_receiving)(udev_monitor* monitor) = nullptr;
  int (*monitor_fd)(udev_monitor* monitor) = nullptr;
  // The next event's device; null when none is waiting (the socket does not block).
  udev_device* (*receive_device)(udev_monitor* monitor) = nullptr;
  udev_device* (*unref_device)(udev_device* device) = nullptr;
  udev_monitor* (*unref_monitor)(udev_monitor* monitor) = nullptr;
  // The wait on the monitor's socket (poll(2)), here so that tests can make it fail.
  int (*poll)(pollfd* fds, nfds_t count, int timeout) = nullptr;
};

UdevCalls SystemUdevCalls();

}  // namespace zek::lnx
