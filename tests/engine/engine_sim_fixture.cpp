#include "tests/engine/engine_sim_fixture.h"

#include <algorithm>
#include <thread>

#include "core/hid_thread.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"

namespace zek::enginetest {

bool EngineSimTest::WaitWithoutPumping(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void TreeLog::AddDeviceNode(int index) {
  nodes.push_back(engine_->EntryAt(index));
}

bool TreeLog::HasDeviceNode(int index) const {
  const std::shared_ptr<TDevPara> entry = engine_->EntryAt(index);
  return std::any_of(nodes.begin(), nodes.end(),
                     [&](const std::weak_ptr<TDevPara>& node) { return node.lock() == entry; });
}

void TreeLog::DeleteNodesOfRemovedDevices() {
  std::erase_if(nodes, [&](const std::weak_ptr<TDevPara>& node) {
    const std::shared_ptr<TDevPara> entry = node.lock();
    return !entry || engine_->IndexOf(entry.get()) < 0;
  });
}

void TreeLog::SelectDeviceNode(int index) {
  selected = engine_->EntryAt(index);
}

void TreeLog::RefreshDeviceNode(int index) {
  ++refreshes[engine_->HIDDeviceList().at(static_cast<std::size_t>(index)).SerialNumberString];
  if (onRefresh) onRefresh(index);
}

void EngineSimTest::SetUp() {
  sim::TheSimBus().Reset();
  ASSERT_EQ(THIDthread::LiveCount(), 0) << "a reader of an earlier test is still running";
}

void EngineSimTest::TearDown() {
  sim::TheSimBus().SetChangeListener(nullptr);
  if (engine_) engine_->FormCloseDeviceStep();
  engine_.reset();
  engine_view_ = nullptr;
  EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  sim::TheSimBus().Reset();
}

std::shared_ptr<sim::SimDevice> EngineSimTest::PlugDevice(int number, sim::SimFaults faults) {
  auto device = sim::SimDevice::Create(number);
  device->SetFaults(faults);
  sim::SimSettings settings;
  settings.bleName = "SIM-" + std::to_string(number);  // unlike the product string
  device->SetSettings(settings);
  EXPECT_TRUE(sim::TheSimBus().Plug(device));
  return device;
}

void EngineSimTest::StartEngine() {
  DeviceEngineSeams seams;
  seams.hidApi = sim::SimHidApi();
  seams.makePort = sim::MakeSimHidPortFactory();
  seams.dispatcher = loop_.Dispatcher();
  engine_ = std::make_unique<DeviceEngine>(std::move(seams), tree_, timer_);
  engine_view_ = engine_.get();
  // As WM_DEVICECHANGE: posted, handled later on the UI thread.
  sim::TheSimBus().SetChangeListener([dispatcher = loop_.Dispatcher(), this] {
    dispatcher->Post([this] {
      if (engine_) engine_->ReconcileDevices();
    });
  });
  engine_->FormCreateDeviceStep();
  engine_->CompleteStartup();
}

std::shared_ptr<TDevPara> EngineSimTest::EntryOf(const sim::SimDevice& device) const {
  return engine_->EntryAt(engine_->IndexOfSerial(device.Identity().serialNumber));
}

bool EngineSimTest::Served(const sim::SimDevice& device) const {
  const std::shared_ptr<TDevPara> entry = EntryOf(device);
  const auto refreshed = tree_.refreshes.find(device.Identity().serialNumber);
  return entry && entry->admitted && refreshed != tree_.refreshes.end() && refreshed->second >= 2 &&
         entry->bleName == device.Settings().bleName;
}

bool EngineSimTest::PumpUntilServed(const std::vector<std::shared_ptr<sim::SimDevice>>& devices) {
  return PumpUntil([&] {
    return std::all_of(devices.begin(), devices.end(), [&](const auto& d) { return Served(*d); });
  });
}

}  // namespace zek::enginetest
