// The hidapi functions the Linux backend uses, as a table: the product fills it
// from hidapi's hidraw library (SystemHidapiCalls), tests with a fake. hidapi's
// own header gives the types; only hidapi_calls.cpp links the library.
#pragma once

#include <hidapi/hidapi.h>

#include <cstddef>
#include <mutex>

namespace zek::lnx {

struct HidapiCalls {
  hid_device_info* (*enumerate)(unsigned short vendor_id, unsigned short product_id) = nullptr;
  void (*free_enumeration)(hid_device_info* devices) = nullptr;
  hid_device* (*open_path)(const char* path) = nullptr;
  void (*close)(hid_device* device) = nullptr;
  // Bytes written, -1 on failure.
  int (*write)(hid_device* device, const unsigned char* data, std::size_t length) = nullptr;
  // Bytes read, 0 after milliseconds without a report, -1 on failure.
  int (*read_timeout)(hid_device* device, unsigned char* data, std::size_t length,
                      int milliseconds) = nullptr;
  int (*get_input_report)(hid_device* device, unsigned char* data, std::size_t length) = nullptr;
};

// hidapi-hidraw's functions.
HidapiCalls SystemHidapiCalls();

// hidapi's hidraw backend keeps one error text for the whole process, which
// hid_enumerate and hid_open_path (and the hid_init they call) replace without a
// lock: two at once free the same text twice. Every such call is made holding
// this, whichever thread or engine makes it. Per-handle calls need only their
// handle's own gate (HidapiDevice).
[[nodiscard]] std::unique_lock<std::mutex> LockHidapiProcessState();

}  // namespace zek::lnx
