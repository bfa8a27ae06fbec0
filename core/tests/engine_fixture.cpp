#include "core/tests/engine_fixture.h"

#include <algorithm>

#include "common/utf.h"

namespace zek::fakes {

void EngineTest::SetUp() {
  ResetFakeHidApi();
}

void EngineTest::TearDown() {
  Finish();
}

void EngineTest::Finish() {
  engine_.reset();
  EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  ui_.RunPending();  // what readers posted for the engine that is gone: dropped
}

std::string EngineTest::SerialOf(const std::string& label) {
  return label.substr(0, label.find('#'));
}

std::string EngineTest::PathOf(const std::string& label) {
  return "\\\\?\\hid#vid_1a86&pid_2107&mi_01#" + label + "#{4d1e55b2}";
}

std::shared_ptr<FakeDevice> EngineTest::Plug(const std::string& label) {
  FakeInterface iface;
  iface.path = Utf8ToUtf16(PathOf(label));
  iface.serial = Utf8ToUtf16(SerialOf(label));
  FakeHidApi().interfaces.push_back(iface);
  auto device = bus_->Add(PathOf(label));
  devices_[label] = device;
  return device;
}

void EngineTest::Unplug(const std::string& label) {
  const std::u16string path = Utf8ToUtf16(PathOf(label));
  std::erase_if(FakeHidApi().interfaces, [&](const FakeInterface& i) { return i.path == path; });
  bus_->Remove(PathOf(label));
}

std::shared_ptr<FakeDevice> EngineTest::Device(const std::string& label) const {
  return devices_.at(label);
}

DeviceEngine& EngineTest::Start() {
  DeviceEngineSeams seams;
  seams.hidApi = MakeFakeHidApi();
  seams.makePort = bus_->Factory();
  seams.dispatcher = ui_.Dispatcher();
  seams.clock = clock_;
  seams.authExpectedText = auth_.expectedText;
  engine_ = std::make_unique<DeviceEngine>(std::move(seams), sink_, timer_);
  sink_.Attach(engine_.get());
  engine_->FormCreateDeviceStep();
  engine_->CompleteStartup();
  return *engine_;
}

std::vector<std::string> EngineTest::TableSerials() const {
  std::vector<std::string> serials;
  for (const THIDdeviceInfo& info : engine_->HIDDeviceList()) {
    serials.push_back(info.SerialNumberString);
  }
  return serials;
}

std::shared_ptr<TDevPara> EngineTest::EntryOf(const std::string& serial) const {
  return engine_->EntryAt(engine_->IndexOfSerial(serial));
}

}  // namespace zek::fakes
