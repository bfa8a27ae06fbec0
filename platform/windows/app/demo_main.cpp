// zek-panel-demo.exe [--devices N]: the panel with N simulated devices (2 unless
// asked) in place of hid.dll, and a second window showing what their Bluetooth
// hosts see.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/app/demo_host_view.h"
#include "platform/windows/app/panel_program.h"
#include "platform/windows/wide_text.h"
#include "protocol/frame.h"
#include "sim/demo_devices.h"
#include "sim/sim_hid_api.h"
#include "sim/sim_hid_port.h"

namespace {

using zek::sim::SimDevice;

constexpr std::chrono::seconds kStatusInterval{5};

// One line on standard output when the panel has written its first CmdQueryAuth,
// so that a start-up benchmark sees when the panel began to talk to its devices.
// Without a standard output (started from the desktop) nothing is written.
class AnnouncingPort final : public zek::HidPort {
 public:
  explicit AnnouncingPort(std::shared_ptr<zek::HidPort> port) : port_(std::move(port)) {}
  void Open(const std::string& path) override { port_->Open(path); }
  void Close() override { port_->Close(); }
  bool IsOpen() const override { return port_->IsOpen(); }
  bool Read(zek::THIDreport& report, std::size_t length, std::chrono::milliseconds limit) override {
    return port_->Read(report, length, limit);
  }
  std::int32_t Write(const zek::THIDreport& report, std::chrono::milliseconds limit) override {
    const std::int32_t written = port_->Write(report, limit);
    if (written > 0 && report[zek::kFrameCodeOffset] == zek::kCmdQueryAuth &&
        !announced_.exchange(true)) {
      constexpr std::string_view kLine = "zek-panel-demo: first CmdQueryAuth\n";
      DWORD count = 0;
      WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), kLine.data(), static_cast<DWORD>(kLine.size()),
                &count, nullptr);
    }
    return written;
  }
  bool GetInputReport(const zek::THIDreport& report) override {
    return port_->GetInputReport(report);
  }

 private:
  static inline std::atomic<bool> announced_{false};
  std::shared_ptr<zek::HidPort> port_;
};

zek::HidPortFactory AnnouncingPortFactory() {
  return [make = zek::sim::MakeSimHidPortFactory()]() -> std::shared_ptr<zek::HidPort> {
    return std::make_shared<AnnouncingPort>(make());
  };
}

// A refused command line, like every other error of the demo: one box.
constexpr int kBadCommandLine = 2;

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  for (int i = 1; arguments != nullptr && i < count; ++i) {
    result.push_back(zek::win::Narrow(arguments[i]));
  }
  LocalFree(arguments);
  return result;
}

std::vector<std::shared_ptr<SimDevice>> PlugDemoDevices(int count) {
  std::vector<std::shared_ptr<SimDevice>> devices = zek::sim::MakeDemoDevices(count);
  for (const auto& device : devices) {
    zek::sim::TheSimBus().Plug(device);
    device->StartStatusStream({.interval = kStatusInterval, .count = 0, .numbered = false});
  }
  return devices;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    std::string error;
    const auto options = zek::sim::ParseDemoOptions(CommandLineArguments(), error);
    if (!options) {
      zek::win::ShowFatalError(error.c_str());
      return kBadCommandLine;
    }
    const auto devices = PlugDemoDevices(options->devices);
    zek::win::DemoHostView host_view(devices);
    const int code = zek::win::RunPanelProgram(
        {.api = zek::sim::SimHidApi(),
         .makePort = AnnouncingPortFactory(),
         .groupFileName = zek::win::kDemoGroupFileName},
        [&host_view](zek::win::MainWindow& window) { host_view.Create(window.handle()); });
    for (const auto& device : devices) device->StopStatusStream();
    return code;
  } catch (const std::exception& error) {
    zek::win::ShowFatalError(error.what());
    return 1;
  }
}
