#include "core/report_hand_over.h"

#include <utility>

#include "protocol/messages.h"

namespace zek {

void HandleDeviceReport(const THIDdeviceInfo& dev, const THIDbuffer& data, UiDispatcher& dispatcher,
                        const std::weak_ptr<DeviceReportTarget>& target) {
  if (CheckDeviceMessage(data) != MessageCheck::Valid) return;
  dispatcher.Post([target, serial = dev.SerialNumberString, data] {
    if (auto alive = target.lock()) alive->ApplyDeviceReport(serial, data);
  });
}

THIDcallBack MakeDeviceReportHandler(std::shared_ptr<UiDispatcher> dispatcher,
                                     std::weak_ptr<DeviceReportTarget> target) {
  return [dispatcher = std::move(dispatcher), target = std::move(target)](const THIDdeviceInfo& dev,
                                                                          const THIDbuffer& data) {
    HandleDeviceReport(dev, data, *dispatcher, target);
  };
}

}  // namespace zek
