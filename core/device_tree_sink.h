// How the engine updates the device tree. The window's behaviour implements it;
// tests record the calls. Indexes are indexes of the device table at the time of
// the call.
#pragma once

#include <string_view>

#include "protocol/hid_report.h"
#include "protocol/messages.h"

namespace zek {

class DeviceTreeSink {
 public:
  virtual ~DeviceTreeSink() = default;
  // Appends a device node bound to table entry `index`, with its three slot nodes.
  virtual void AddDeviceNode(int index) = 0;
  virtual bool HasDeviceNode(int index) const = 0;
  // Deletes, with their slot nodes, the device nodes whose entry has left the
  // table, without touching the freed entries.
  virtual void DeleteNodesOfRemovedDevices() = 0;
  virtual void SelectDeviceNode(int index) = 0;
  virtual void RefreshTreeImages() = 0;
  virtual void RefreshDeviceNode(int index) = 0;
  virtual void RepaintTree() = 0;
  virtual void ClearTree() = 0;
  // The information box a MsgScriptWritten asks for (caption "脚本").
  virtual void ShowScriptWritten(std::string_view text) = 0;
};

}  // namespace zek
