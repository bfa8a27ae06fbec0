#include "ui/tests/panel_sim_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "core/hid_thread.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"

namespace zek::uitest {

std::vector<std::uint8_t> MemoryScriptFiles::ReadShared(const std::string& utf8_path) {
  const auto found = files.find(utf8_path);
  if (found == files.end()) throw std::runtime_error(std::string(kMissingText));
  return found->second;
}

void MemoryScriptFiles::Put(const std::string& path, std::string_view text) {
  files[path] = std::vector<std::uint8_t>(text.begin(), text.end());
}

void PanelSimTest::SetUp() {
  sim::TheSimBus().Reset();
  ASSERT_EQ(THIDthread::LiveCount(), 0) << "a reader of an earlier test is still running";
}

void PanelSimTest::TearDown() {
  if (panel_) panel_->FormClose();
  panel_.reset();
  EXPECT_TRUE(THIDthread::WaitUntilNoneLive()) << "a stopped reader never ended";
  sim::TheSimBus().Reset();
}

std::shared_ptr<sim::SimDevice> PanelSimTest::Plug(int number, sim::SimFaults faults) {
  auto device = sim::SimDevice::Create(number);
  device->SetFaults(faults);
  sim::SimSettings settings;
  settings.bleName = "SIM-" + std::to_string(number);
  device->SetSettings(settings);
  EXPECT_TRUE(sim::TheSimBus().Plug(device));
  devices_.push_back(device);
  return device;
}

void PanelSimTest::Unplug(const std::shared_ptr<sim::SimDevice>& device) {
  sim::TheSimBus().Unplug(device);
  std::erase(devices_, device);
}

void PanelSimTest::Create() {
  DeviceEngineSeams engine;
  engine.hidApi = sim::SimHidApi();
  engine.makePort = sim::MakeSimHidPortFactory();
  engine.dispatcher = loop_.Dispatcher();
  panel_ = std::make_unique<PanelController>(
      view_, timer_,
      PanelSeams{std::move(engine), hooks_, files_, [this] { return screen_; },
                 [this] {
                   now_ += readingCost_;
                   return now_;
                 },
                 foreground_, groupStore_});
  panel_->FormCreate();
}

void PanelSimTest::CreateServed() {
  Create();
  ASSERT_TRUE(PumpUntilServed());
  ForgetFrames();
  view_.boxes.clear();
  view_.switchChanges.clear();
}

void PanelSimTest::CreateServedGroup(int count) {
  for (int number = 1; number <= count; ++number) Plug(number);
  CreateServed();
  if (HasFatalFailure()) return;
  for (std::size_t d = 0; d < devices_.size(); ++d) view_.CheckNode(*panel_, DeviceNode(d), true);
}

std::shared_ptr<TDevPara> PanelSimTest::EntryOf(const sim::SimDevice& device) const {
  return panel_->Engine().EntryAt(panel_->Engine().IndexOfSerial(device.Identity().serialNumber));
}

bool PanelSimTest::Served(const sim::SimDevice& device) const {
  const std::shared_ptr<TDevPara> entry = EntryOf(device);
  // The configuration is asked for after the status, so its name comes last.
  return entry && entry->admitted && entry->bleName == device.Settings().bleName;
}

bool PanelSimTest::PumpUntilServed() {
  return PumpUntil([this] {
    return std::all_of(devices_.begin(), devices_.end(),
                       [this](const auto& device) { return Served(*device); });
  });
}

void PanelSimTest::Deliver(const sim::SimDevice& device, const THIDbuffer& message) {
  panel_->Engine().ApplyDeviceReport(device.Identity().serialNumber, message);
}

void PanelSimTest::Click(NodeId node, MouseButton button, ScreenPoint at) {
  panel_->TreeMouseDown(button, node, at);
}

std::vector<Bytes> PanelSimTest::Frames(const sim::SimDevice& device) {
  std::vector<Bytes> frames;
  for (const THIDreport& report : device.ReceivedFrames()) {
    const std::size_t n = std::min<std::size_t>(report[2], 57);
    frames.emplace_back(report.begin(), report.begin() + static_cast<std::ptrdiff_t>(4 + n));
  }
  return frames;
}

std::vector<std::uint8_t> PanelSimTest::Codes(const sim::SimDevice& device) {
  return device.ReceivedCodes();
}

void PanelSimTest::ForgetFrames() {
  for (const auto& device : devices_) device->ClearReceivedFrames();
}

Bytes FrameBytes(std::uint8_t code, const Bytes& payload) {
  Bytes frame{0, code, static_cast<std::uint8_t>(payload.size())};
  std::uint8_t check = code ^ static_cast<std::uint8_t>(payload.size());
  for (const std::uint8_t byte : payload) {
    frame.push_back(byte);
    check ^= byte;
  }
  frame.push_back(check);
  return frame;
}

}  // namespace zek::uitest

namespace zek::uitest {

THIDbuffer DeviceMessage(std::uint8_t code, const Bytes& payload) {
  THIDbuffer message{};
  message[0] = code;
  message[1] = static_cast<std::uint8_t>(payload.size());
  std::uint8_t check = message[0] ^ message[1];
  for (std::size_t i = 0; i < payload.size(); ++i) {
    message[2 + i] = payload[i];
    check ^= payload[i];
  }
  message[2 + payload.size()] = check;
  return message;
}

}  // namespace zek::uitest
