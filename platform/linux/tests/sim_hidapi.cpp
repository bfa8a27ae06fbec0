/*
 * Implements hidapi's call table over the simulated bus. Enumeration builds hid_device_info lists
 * from plugged simulated devices plus foreign records. Open maps a path to a new device connection
 * behind an opaque counter value, and write and read pass reports through that connection. All
 * bookkeeping lives in one never-destroyed State behind one mutex, whose condition variable wakes
 * both held writes and AwaitNoHidapiHandles. Tests reset it between cases, can hold writes to
 * mimic a kernel that blocks, and count open handles to check that every open was closed.
 */
#include "platform/linux/tests/sim_hidapi.h"

#include <algorithm>
#include <condition_variable>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "sim/sim_hid_api.h"

namespace zek::lnx::test {
namespace {

// Shared, so a Write or ReadTimeout in progress keeps the connection alive after Close has erased
// the handle from the map.
struct Handle {
  std::shared_ptr<sim::SimDevice> device;
  std::shared_ptr<sim::SimConnection> connection;
};

// One enumeration's records and the strings they point into.
struct Listing {
  // records point into paths and strings, so all three live and die together.
  std::vector<hid_device_info> records;
  std::vector<std::string> paths;
  std::vector<std::wstring> strings;
};

// How long a held write waits for the hold to be lifted: a hang guard.
constexpr std::chrono::seconds kHoldGuard{30};

// handles maps each opaque pointer to its connection. listings is keyed by an enumeration's first
// record so FreeEnumeration can find it. nextHandle starts nonzero, so no handle is ever null.
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  bool holdWrites = false;
  int heldWrites = 0;
  std::vector<ForeignDevice> foreign;
  std::map<hid_device*, std::shared_ptr<Handle>> handles;
  std::map<hid_device_info*, std::unique_ptr<Listing>> listings;
  std::uintptr_t nextHandle = 0x7000;
};

// Never destroyed: a device's writer thread may close its handle after the test
// that opened it, as late as the process's exit.
State& TheState() {
  static State* const state = new State;
  return *state;
}

// Widens byte by byte, which is correct only for ASCII text.
std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

hid_device_info* Enumerate(unsigned short, unsigned short) {
  auto listing = std::make_unique<Listing>();
  // The bus snapshot is taken before the state lock is acquired.
  const auto devices = sim::TheSimBus().Devices();
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const std::size_t count = devices.size() + state.foreign.size();
  // An empty bus with no foreign records returns null, as hidapi does for no devices.
  if (count == 0) return nullptr;
  // Reserved up front: the records point into these vectors.
  listing->records.resize(count);
  // Reserving first stops growth from moving the strings that data() pointers already refer to.
  // Each simulated device uses three strings and each foreign record one, so 3 * count always
  // suffices: 2 devices and 3 foreign records reserve 15 and use 9.
  listing->paths.reserve(count);
  listing->strings.reserve(3 * count);
  std::size_t i = 0;
  for (const auto& device : devices) {
    const sim::SimDeviceIdentity& id = device->Identity();
    hid_device_info& r = listing->records[i++];
    r.path = listing->paths.emplace_back(HidrawPathOf(*device)).data();
    r.vendor_id = id.vendorId;
    r.product_id = id.productId;
    r.serial_number = listing->strings.emplace_back(Wide(id.serialNumber)).data();
    r.manufacturer_string = listing->strings.emplace_back(Wide(id.manufacturer)).data();
    r.product_string = listing->strings.emplace_back(Wide(id.product)).data();
    r.release_number = id.versionNumber;
    r.usage_page = id.usagePage;
    r.usage = id.usage;
  }
  for (const ForeignDevice& f : state.foreign) {
    // Foreign paths use the record index: with 2 simulated devices, the first foreign record gets
    // /dev/hidraw92. Fields not set here keep the zeroes from resize, so the manufacturer and
    // product strings are null.
    hid_device_info& r = listing->records[i];
    r.path = listing->paths.emplace_back("/dev/hidraw9" + std::to_string(i)).data();
    r.vendor_id = f.vendorId;
    r.product_id = f.productId;
    r.usage_page = f.usagePage;
    r.usage = f.usage;
    r.serial_number = listing->strings.emplace_back(f.serial).data();
    ++i;
  }
  // Links each record to the next one. The last record keeps the null next pointer that resize
  // gave it.
  for (std::size_t k = 0; k + 1 < count; ++k) listing->records[k].next = &listing->records[k + 1];
  hid_device_info* first = listing->records.data();
  // The state owns the listing until FreeEnumeration erases it by the pointer returned here.
  state.listings[first] = std::move(listing);
  return first;
}

// Erasing a pointer that is not in the map does nothing.
void FreeEnumeration(hid_device_info* devices) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.listings.erase(devices);
}

// Returns a copy, so the caller can use the handle outside the lock, even after a concurrent
// Close.
std::shared_ptr<Handle> HandleOf(hid_device* device) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const auto found = state.handles.find(device);
  return found == state.handles.end() ? nullptr : found->second;
}

hid_device* OpenPath(const char* path) {
  for (const auto& device : sim::TheSimBus().Devices()) {
    if (HidrawPathOf(*device) != path) continue;
    auto handle = std::make_shared<Handle>(Handle{device, device->Connect()});
    // A refused connection returns null without setting errno, unlike an unknown path.
    if (!handle->connection) return nullptr;
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    auto* opaque = reinterpret_cast<hid_device*>(state.nextHandle++);
    state.handles[opaque] = std::move(handle);
    return opaque;
  }
  errno = ENOENT;
  return nullptr;
}

// An unknown or already closed handle returns without effect. The notify wakes
// AwaitNoHidapiHandles, and the connection is closed outside the lock.
void Close(hid_device* device) {
  std::shared_ptr<Handle> handle;
  {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const auto found = state.handles.find(device);
    if (found == state.handles.end()) return;
    handle = found->second;
    state.handles.erase(found);
    state.changed.notify_all();
  }
  handle->connection->Close();
}

// hidapi on hidraw writes the buffer as it is, report ID byte first.
int Write(hid_device* device, const unsigned char* data, std::size_t length) {
  {
    State& state = TheState();
    std::unique_lock lock(state.mutex);
    // While writes are held, each write counts itself and waits up to kHoldGuard. If the hold is
    // not lifted in time, the write fails with -1 without touching the device.
    if (state.holdWrites) {
      ++state.heldWrites;
      const bool lifted =
          state.changed.wait_for(lock, kHoldGuard, [&state] { return !state.holdWrites; });
      --state.heldWrites;
      if (!lifted) return -1;
    }
  }
  // The handle is looked up only after the hold ends, so a Close during the hold makes the write
  // fail. Any length other than kReportSize is rejected.
  const std::shared_ptr<Handle> handle = HandleOf(device);
  if (!handle || length != kReportSize) return -1;
  THIDreport report{};
  std::copy_n(data, length, report.begin());
  const std::int32_t written =
      handle->device->Write(*handle->connection, report, std::chrono::milliseconds(1000));
  // A device write of zero or less becomes hidapi's -1.
  return written > 0 ? written : -1;
}

// hidraw hands over the data bytes of a report without a report ID byte.
int ReadTimeout(hid_device* device, unsigned char* data, std::size_t length, int milliseconds) {
  const std::shared_ptr<Handle> handle = HandleOf(device);
  if (!handle) return -1;
  // A detached connection is an error. A read that times out returns 0, unless the connection was
  // detached during the wait.
  if (handle->connection->IsDetached()) return -1;
  THIDreport report{};
  if (!handle->connection->Read(report, kReportSize, std::chrono::milliseconds(milliseconds))) {
    return handle->connection->IsDetached() ? -1 : 0;
  }
  // At most kReportDataSize bytes are copied, starting after the report ID byte.
  const std::size_t count = std::min(length, kReportDataSize);
  std::copy_n(report.begin() + 1, count, data);
  return static_cast<int>(count);
}

// Always fails.
int GetInputReport(hid_device*, unsigned char*, std::size_t) {
  return -1;
}

}  // namespace

// The path is built from the serial number, so ZEKSIM0001 becomes /dev/hidraw-sim-ZEKSIM0001.
std::string HidrawPathOf(const sim::SimDevice& device) {
  return "/dev/hidraw-sim-" + device.Identity().serialNumber;
}

HidapiCalls SimHidapiCalls() {
  HidapiCalls calls;
  calls.enumerate = Enumerate;
  calls.free_enumeration = FreeEnumeration;
  calls.open_path = OpenPath;
  calls.close = Close;
  calls.write = Write;
  calls.read_timeout = ReadTimeout;
  calls.get_input_report = GetInputReport;
  return calls;
}

// Handles are dropped without closing their connections. Clearing holdWrites and notifying
// releases any write still held.
void ResetSimHidapi() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.foreign.clear();
  state.handles.clear();
  state.listings.clear();
  state.holdWrites = false;
  state.changed.notify_all();
}

void AddForeignDevice(ForeignDevice device) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.foreign.push_back(device);
}

int OpenHidapiHandles() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return static_cast<int>(state.handles.size());
}

bool AwaitNoHidapiHandles(std::chrono::milliseconds patience) {
  State& state = TheState();
  std::unique_lock lock(state.mutex);
  // Returns true as soon as the map is empty, or false once patience runs out.
  return state.changed.wait_for(lock, patience, [&state] { return state.handles.empty(); });
}

void HoldWrites(bool hold) {
  State& state = TheState();
  {
    std::lock_guard lock(state.mutex);
    state.holdWrites = hold;
  }
  // Notifies after the lock is released, so held writes recheck holdWrites when the hold is
  // lifted.
  state.changed.notify_all();
}

// The number of writes waiting on the hold at this moment.
int HeldWrites() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.heldWrites;
}

}  // namespace zek::lnx::test
