// A simulated panel device: the device side of every command frame, the messages a
// device sends back, a virtual Bluetooth host per slot, and fault modes. It sits
// behind the same HidPort and HidApi seams as real hardware (sim_hid_port.h,
// sim_hid_api.h), so the engine runs its real code paths against it.
//
// Thread-safe: ports, the bus, stream threads and tests may call it at once.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "protocol/hid_report.h"
#include "sim/virtual_host.h"
#include "zek/auth_text.h"

namespace zek::sim {

class SimBus;
class SimDevice;

inline constexpr std::uint16_t kSimVendorId = 0x1A86;
inline constexpr std::uint16_t kSimProductId = 0x2107;
inline constexpr std::uint16_t kVendorUsagePage = 0xFF00;
inline constexpr std::uint16_t kVendorUsage = 1;
inline constexpr int kSimSlotCount = 3;

// What the USB side and the authentication answer show; fixed for the device's life.
struct SimDeviceIdentity {
  std::string path{};  // interface path, as discovery lists it
  std::string manufacturer = "ZEK";
  std::string product = "ZEK device simulator";
  std::string serialNumber{};  // empty: the device has none and reading it fails
  std::uint16_t vendorId = kSimVendorId;
  std::uint16_t productId = kSimProductId;
  std::uint16_t versionNumber = 0x0100;
  std::uint16_t usagePage = kVendorUsagePage;
  std::uint16_t usage = kVendorUsage;
  std::uint16_t inputReportLength = kReportSize;  // report ID included
  std::uint16_t outputReportLength = kReportSize;
  // Authentication answer. Bytes 6 and 7 of systemId are what CmdReset must carry.
  std::array<std::uint8_t, 8> systemId{};
  std::array<std::uint8_t, 2> hardware{1, 0};
  std::array<std::uint8_t, 2> firmware{2, 0};
  std::array<std::uint8_t, 2> software{3, 0};
  std::string datetime = "2024-01-01 00:00";  // sent as 16 bytes, zero-padded
  std::array<char, 16> authText = AuthExpectedText;
};

// Identity number `number` (distinct numbers give distinct paths, serial numbers
// and system IDs).
SimDeviceIdentity MakeSimIdentity(int number);

// Slot state bits of MsgStatus: bit 0 link up, bit 1 link secured.
enum class SlotLink : std::uint8_t { Idle = 0x00, Connecting = 0x01, Connected = 0x03 };

struct SimSlot {
  SlotLink link = SlotLink::Idle;
  std::int32_t rssi = 0;  // dBm, -255 … -1; 0 = no reading

  friend bool operator==(const SimSlot&, const SimSlot&) = default;
};

struct SimSettings {
  bool autoScript = false;
  std::uint8_t stepMouse = 32;
  std::uint8_t stepTouch = 64;
  std::uint16_t vid = 2007;
  std::uint16_t pid = 2107;
  std::string bleName = "ZEK-SIM";  // at most 16 bytes
  std::uint32_t passkey = 0;

  friend bool operator==(const SimSettings&, const SimSettings&) = default;
};

enum class AuthFault {
  None,
  Counterfeit,  // the cipher does not decrypt to the auth text
  Short,        // MsgAuth with n = 45, one byte short of the cipher
};

struct SimFaults {
  AuthFault auth = AuthFault::None;
  bool silent = false;         // sends nothing at all
  bool stallWrites = false;    // writes never complete: Write times out after its limit
  bool failWrites = false;     // writes complete without transferring: Write returns 0
  bool badCheckBytes = false;  // every message goes out with its check byte off by one bit
  // Unplugs itself when the n-th CmdWriteScript frame arrives (counted from when this
  // is set; 0 = never). That frame is lost and its write fails.
  int unplugAtScriptFrame = 0;
  // Time the device takes to accept one frame; writes queue behind each other.
  std::chrono::microseconds frameTime{0};
};

using ScriptRecord = std::array<std::uint8_t, 8>;

// Status reports the device sends unasked.
struct StatusStream {
  std::chrono::microseconds interval{0};  // 0: back to back, as fast as possible
  std::uint32_t count = 0;                // 0: until stopped
  // The loop-count field carries the report's sequence number (0, 1, … modulo
  // 65536) instead of the device's loop count, so that a reader can check order.
  bool numbered = true;
  // Called on the stream thread just before report `sequence` is queued.
  std::function<void(std::uint32_t sequence, std::chrono::steady_clock::time_point)> onQueue{};
};

// One open handle on the device: its own queue of input reports. Reports reach
// every open connection; while none is open they are lost, as on the wire.
class SimConnection {
 public:
  // Waits at most `limit` for the next input report and copies its 60 bytes after
  // the report ID byte (length bytes in all, report ID included, at most 61).
  // False when closed, timed out, or the device is gone.
  bool Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit);
  // Idempotent; wakes a Read or a paced Write waiting on this connection.
  void Close();
  bool IsClosed() const;
  bool IsDetached() const;

 private:
  friend class SimDevice;
  // Waits until `deadline` unless closed first; true when it ran to the deadline.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline);
  void Push(const THIDbuffer& message);
  void Detach();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<THIDbuffer> queue_;
  bool closed_ = false;
  bool detached_ = false;  // the device was unplugged under this handle
};

class SimDevice {
 public:
  explicit SimDevice(SimDeviceIdentity identity);
  ~SimDevice();
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  static std::shared_ptr<SimDevice> Create(int number) {
    return std::make_shared<SimDevice>(MakeSimIdentity(number));
  }

  const SimDeviceIdentity& Identity() const { return identity_; }
  bool IsPlugged() const;

  // --- State, as a test sets and reads it
  void SetSlot(int slot, SimSlot value);
  SimSlot Slot(int slot) const;
  void SetScriptState(bool running, std::uint16_t loop_count);
  bool ScriptRunning() const;
  std::uint16_t LoopCount() const;
  void SetSettings(const SimSettings& settings);
  SimSettings Settings() const;
  // The script stored by the last complete CmdWriteScript; empty with the default.
  std::vector<ScriptRecord> StoredScript() const;
  bool HasDefaultScript() const;
  int ResetCount() const;  // CmdReset frames accepted
  VirtualHostState Host(int slot) const;
  void SetFaults(const SimFaults& faults);
  SimFaults Faults() const;

  // --- Every frame that reached the device (check byte right or not), in order
  std::vector<THIDreport> ReceivedFrames() const;
  std::vector<std::uint8_t> ReceivedCodes() const;
  void ClearReceivedFrames();
  // Off: frames are still handled but not kept (long benchmarks).
  void SetRecording(bool on);

  // --- Messages as the device answers now (authentication faults included; the
  // check-byte fault is applied when a message is sent)
  THIDbuffer AuthMessage() const;
  THIDbuffer StatusMessage() const;
  THIDbuffer ConfigMessage() const;

  // --- Reports sent unasked
  void SendStatus();
  // Replaces a running stream.
  void StartStatusStream(StatusStream stream);
  // Waits for the stream thread to end (at once when stopped, or after its count).
  void StopStatusStream();
  void WaitStatusStreamDone();

  // --- Port side (SimHidPort)
  // A new open handle; nullptr when the device is unplugged.
  std::shared_ptr<SimConnection> Connect();
  // One 61-byte output report through `connection`, with the fault modes and the
  // pacing applied; results as HidPort::Write.
  std::int32_t Write(SimConnection& connection, const THIDreport& frame,
                     std::chrono::milliseconds limit);

 private:
  friend class SimBus;
  using TimePoint = std::chrono::steady_clock::time_point;

  // Bus side: plugged into `bus`, or pulled out.
  bool AttachTo(SimBus* bus);
  void Detach();

  // Each takes the device lock held.
  void HandleFrame(const THIDreport& frame);
  void HandleWriteScript(std::span<const std::uint8_t> payload);
  void HandleHidData(std::uint8_t code, std::span<const std::uint8_t> report);
  void Send(THIDbuffer message);
  void DetachLocked();
  THIDbuffer AuthMessageLocked() const;
  THIDbuffer StatusMessageLocked(std::uint16_t loop_count) const;
  THIDbuffer ConfigMessageLocked() const;

  void StreamLoop(StatusStream stream);
  // With streamControl_ held: ends the stream thread, asking it to stop first or not.
  void EndStream(bool stop);

  const SimDeviceIdentity identity_;

  mutable std::mutex mutex_;
  SimBus* bus_ = nullptr;  // null while unplugged
  std::vector<std::weak_ptr<SimConnection>> connections_;
  SimFaults faults_;
  int scriptFramesSinceArmed_ = 0;
  TimePoint busyUntil_{};  // end of the frame being accepted (pacing)
  std::array<SimSlot, kSimSlotCount> slots_{};
  bool scriptRunning_ = false;
  std::uint16_t loopCount_ = 0;
  SimSettings settings_;
  std::vector<ScriptRecord> script_;
  bool defaultScript_ = true;
  std::vector<ScriptRecord> pendingScript_;
  int nextScriptFrame_ = -1;  // -1: no write in progress
  int resetCount_ = 0;
  std::array<VirtualHost, kSimSlotCount> hosts_;
  std::vector<THIDreport> received_;
  bool recording_ = true;

  std::mutex streamControl_;  // serialises starting and ending the stream thread
  std::mutex streamWaitMutex_;
  std::condition_variable streamWake_;
  std::atomic<bool> streamStop_{false};
  std::thread stream_;
};

}  // namespace zek::sim
