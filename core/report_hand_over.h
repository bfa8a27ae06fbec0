// HandleDeviceReport: the callback of every reader thread. It checks a report on
// the reader thread and carries a copy, with the device's serial number, over to
// the UI thread, where the target applies it. The reader never waits for the UI.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/hid_device_info.h"
#include "core/hid_thread.h"
#include "core/ui_dispatcher.h"
#include "protocol/hid_report.h"

namespace zek {

// What the UI thread does with a checked report; the device engine.
class DeviceReportTarget {
 public:
  virtual ~DeviceReportTarget() = default;
  virtual void ApplyDeviceReport(std::string_view serial, const THIDbuffer& data) = 0;
};

// Reader side. Drops a report whose length byte exceeds 57 or whose check byte is
// wrong; posts the others. A task that runs after the target is gone does nothing.
void HandleDeviceReport(const THIDdeviceInfo& dev, const THIDbuffer& data, UiDispatcher& dispatcher,
                        const std::weak_ptr<DeviceReportTarget>& target);

// The callback to install in a reader. It holds the dispatcher, so the dispatcher
// outlives every reader; it holds the target only weakly.
THIDcallBack MakeDeviceReportHandler(std::shared_ptr<UiDispatcher> dispatcher,
                                     std::weak_ptr<DeviceReportTarget> target);

}  // namespace zek
