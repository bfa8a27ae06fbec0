// The simulated USB bus: the SimDevices plugged in now, and the Windows HID calls
// discovery makes (SetupDi listing, CreateFileW, HidD_*, HidP_GetCaps) answered from
// them, so that the engine's real discovery runs unchanged.
//
// The HidApi functions are plain function pointers without a context argument, so
// they reach one module-level bus, TheSimBus(); tests reset it between cases.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "core/hid_api.h"
#include "sim/sim_device.h"

namespace zek::sim {

class SimBus {
 public:
  SimBus() = default;
  ~SimBus();
  SimBus(const SimBus&) = delete;
  SimBus& operator=(const SimBus&) = delete;

  // Appends the device to the listing; false when it is plugged already or another
  // device holds its path.
  bool Plug(std::shared_ptr<SimDevice> device);
  // Takes the device out of the listing; its open handles stay open but fail, as
  // after a real unplug. No effect on a device that is not plugged.
  void Unplug(const std::shared_ptr<SimDevice>& device);
  // Unplugs every device, forgets every pseudo handle, set and preparsed data, and
  // drops the listener.
  void Reset();

  std::shared_ptr<SimDevice> Find(std::string_view path) const;
  std::vector<std::shared_ptr<SimDevice>> Devices() const;  // in plug order

  // Called after every plug and unplug, outside the bus's lock, on the thread that
  // caused it — for a device that unplugs itself, the thread writing to it. A
  // listener posts the reconciliation elsewhere rather than running it there.
  void SetChangeListener(std::function<void()> listener);

  // --- Tables behind the HidApi functions (sim_hid_api.cpp)
  winapi::HANDLE OpenHandle(std::u16string_view path);
  // The plugged device behind an open handle; nullptr otherwise.
  std::shared_ptr<SimDevice> DeviceOfHandle(winapi::HANDLE handle) const;
  bool CloseHandle(winapi::HANDLE handle);
  // A snapshot of the listing, as SetupDiGetClassDevsW takes it.
  winapi::HDEVINFO CreateInterfaceSet();
  std::shared_ptr<SimDevice> SetMember(winapi::HDEVINFO set, std::size_t index) const;
  bool DestroyInterfaceSet(winapi::HDEVINFO set);
  winapi::PHIDP_PREPARSED_DATA CreatePreparsedData(const SimDevice& device);
  std::optional<winapi::HIDP_CAPS> CapsOf(winapi::PHIDP_PREPARSED_DATA data) const;
  bool FreePreparsedData(winapi::PHIDP_PREPARSED_DATA data);

  // What discovery left open; it must close everything it opens.
  std::size_t OpenHandleCount() const;
  std::size_t OpenSetCount() const;
  std::size_t PreparsedDataCount() const;

 private:
  friend class SimDevice;
  // A device that unplugged itself leaves the listing.
  void Forget(const SimDevice* device);
  void NotifyChange();

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<SimDevice>> devices_;
  std::function<void()> listener_;
  std::uintptr_t nextPseudoValue_ = 0x5100;  // never reused, so a stale handle stays unknown
  std::map<std::uintptr_t, std::shared_ptr<SimDevice>> handles_;
  std::map<std::uintptr_t, std::vector<std::shared_ptr<SimDevice>>> sets_;
  std::map<std::uintptr_t, winapi::HIDP_CAPS> preparsed_;
};

// The bus the HidApi functions and the default port factory use.
SimBus& TheSimBus();

// Every function bound, answered from TheSimBus(); both bound flags set.
HidApi SimHidApi();
// The same functions by library and name, for BindHidApi.
FunctionLookup SimFunctionLookup();
// The kernel32 part of the table (CreateFileW, CloseHandle) alone.
HidApi SimKernelApi();

}  // namespace zek::sim
