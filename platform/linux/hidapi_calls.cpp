#include "platform/linux/hidapi_calls.h"

namespace zek::lnx {

HidapiCalls SystemHidapiCalls() {
  HidapiCalls calls;
  calls.enumerate = hid_enumerate;
  calls.free_enumeration = hid_free_enumeration;
  calls.open_path = hid_open_path;
  calls.close = hid_close;
  calls.write = hid_write;
  calls.read_timeout = hid_read_timeout;
  calls.get_input_report = hid_get_input_report;
  return calls;
}

std::unique_lock<std::mutex> LockHidapiProcessState() {
  // Never destroyed: a detached writer may close a handle during static destruction.
  static std::mutex* const process_state = new std::mutex;
  return std::unique_lock(*process_state);
}

}  // namespace zek::lnx
