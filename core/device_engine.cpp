#include "core/device_engine.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/device_messages.h"
#include "core/hid_discovery.h"
#include "core/report_hand_over.h"
#include "core/senders.h"
#include "protocol/messages.h"

namespace zek {

class DeviceEngine::ReportTarget final : public DeviceReportTarget {
 public:
  explicit ReportTarget(DeviceEngine& engine) : engine_(engine) {}
  void ApplyDeviceReport(std::string_view serial, const THIDbuffer& data) override {
    engine_.ApplyDeviceReport(serial, data);
  }

 private:
  DeviceEngine& engine_;
};

DeviceEngine::DeviceEngine(DeviceEngineSeams seams, DeviceTreeSink& tree, StatusTimer& timer)
    : enumerate_(seams.enumerateDevices ? std::move(seams.enumerateDevices)
                                        : HidApiEnumerator(seams.hidApi)),
      make_port_(std::move(seams.makePort)),
      clock_(seams.clock ? std::move(seams.clock) : std::make_shared<SystemClock>()),
      raise_priority_(std::move(seams.raiseThreadPriority)),
      dispatcher_(std::move(seams.dispatcher)),
      auth_text_(seams.authExpectedText),
      tree_(tree),
      timer_(timer),
      report_target_(std::make_shared<ReportTarget>(*this)) {
  if (!make_port_) throw std::invalid_argument("DeviceEngine needs a port factory");
  if (!dispatcher_) throw std::invalid_argument("DeviceEngine needs a UI dispatcher");
  device_gone_ =
      std::make_shared<ReconcileRequest>(dispatcher_, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) ReaderFoundDeviceGone();
      });
}

DeviceEngine::~DeviceEngine() {
  report_target_.reset();
  alive_.reset();
  StopAllDevices();
}

std::shared_ptr<TDevPara> DeviceEngine::EntryAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return entries_[static_cast<std::size_t>(index)];
}

int DeviceEngine::IndexOf(const TDevPara* entry) const {
  if (entry == nullptr) return -1;
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [entry](const auto& e) { return e.get() == entry; });
  return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
}

int DeviceEngine::IndexOfSerial(std::string_view serial) const {
  const auto found = std::find_if(devices_.begin(), devices_.end(), [serial](const auto& d) {
    return d.SerialNumberString == serial;
  });
  return found == devices_.end() ? -1 : static_cast<int>(found - devices_.begin());
}

void DeviceEngine::SetCurDevPara(std::shared_ptr<TDevPara> entry) {
  cur_dev_para_ = IndexOf(entry.get()) >= 0 ? std::move(entry) : nullptr;
}

void DeviceEngine::SetDeviceChangeHandler(std::function<void()> handler) {
  device_change_ = std::move(handler);
}

void DeviceEngine::ReaderFoundDeviceGone() {
  if (device_change_) {
    device_change_();
  } else {
    ReconcileDevices();
  }
}

void DeviceEngine::InitDevPara(TDevPara* entry, THIDdeviceInfo info) {
  if (entry == nullptr) return;
  StopDeviceThread(entry);  // an entry never has two readers
  entry->thread = THIDthread::Create(make_port_(), clock_, raise_priority_);
  entry->thread->SetHIDcallback(MakeDeviceReportHandler(dispatcher_, report_target_));
  entry->thread->SetDeviceGoneHandler([request = std::weak_ptr<ReconcileRequest>(device_gone_)] {
    if (const std::shared_ptr<ReconcileRequest> live = request.lock()) live->Request();
  });
  entry->bleName = info.ProductString;
  entry->thread->SetActiveDevice(std::move(info));
  entry->thread->HIDOpenDevice();
  entry->repeatCount = 0;
  entry->isRunScript = false;
  entry->autoScript = false;
  entry->stepMouse = kDefaultStepMouse;
  entry->stepTouch = kDefaultStepTouch;
  entry->passkey = 0;
  entry->vid = kDefaultBleVid;
  entry->pid = kDefaultBlePid;
  entry->rand = {0, 0};
}

std::shared_ptr<TDevPara> DeviceEngine::AppendDevice(THIDdeviceInfo info) {
  devices_.push_back(info);
  entries_.push_back(std::make_shared<TDevPara>());
  InitDevPara(entries_.back().get(), std::move(info));
  return entries_.back();
}

void DeviceEngine::FormCreateDeviceStep() {
  StopAllDevices();
  devices_.clear();
  entries_.clear();
  cur_dev_para_ = nullptr;
  cur_sub_ = kAllSlots;
  for (THIDdeviceInfo& info : enumerate_()) {
    std::shared_ptr<TDevPara> entry = AppendDevice(std::move(info));
    if (!cur_dev_para_) cur_dev_para_ = std::move(entry);
  }
}

void DeviceEngine::CompleteStartup() {
  if (entries_.empty()) return;
  for (int i = 0; i < Count(); ++i) {
    TDevPara* entry = entries_[static_cast<std::size_t>(i)].get();
    tree_.AddDeviceNode(i);
    CmdQueryAuth(entry);
    if (entry == cur_dev_para_.get()) tree_.SelectDeviceNode(i);
    tree_.RefreshTreeImages();
  }
  timer_.SetEnabled(true);
}

void DeviceEngine::Timer1Timer() {
  if (entries_.empty()) {
    timer_.SetEnabled(false);
    return;
  }
  for (const std::shared_ptr<TDevPara>& entry : entries_) {
    if (entry->admitted) {
      CmdQueryStatus(entry.get());
    } else {
      CmdQueryAuth(entry.get());
    }
  }
}

void DeviceEngine::StopAllDevices() {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) StopDeviceThread(it->get());
}

void DeviceEngine::FormCloseDeviceStep() {
  StopAllDevices();
}

void DeviceEngine::StopStatusTimer() {
  timer_.SetEnabled(false);
}

void DeviceEngine::ApplyDeviceReport(std::string_view serial, const THIDbuffer& data) {
  const int index = IndexOfSerial(serial);
  if (index < 0) return;
  // Held across the sink's calls, which may pump messages and change the table.
  const std::shared_ptr<TDevPara> entry = entries_[static_cast<std::size_t>(index)];
  const std::uint8_t code = data[kMsgCodeOffset];
  if (code == kMsgAuth) {
    HandleAuthMessage(*entry, data, auth_text_);
    return;
  }
  if (!entry->admitted) return;
  switch (code) {
    case kMsgStatus:
      ApplyStatusMessage(*entry, DecodeStatus(data));
      tree_.RefreshDeviceNode(index);
      break;
    case kMsgConfig:
      ApplyConfigMessage(*entry, DecodeConfig(data));
      tree_.RefreshDeviceNode(index);
      break;
    case kMsgScriptWritten:
      if (!script_answer_ || !script_answer_(serial, data)) {
        tree_.ShowScriptWritten(ScriptWrittenText(data));
      }
      break;
    default:
      break;
  }
}

}  // namespace zek
