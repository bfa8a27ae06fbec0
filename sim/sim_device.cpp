#include "sim/sim_device.h"

#include <algorithm>

#include "common/bytes.h"
#include "core/hid_port.h"
#include "protocol/frame.h"
#include "protocol/messages.h"
#include "sim/sim_hid_api.h"
#include "sim/xxtea_encrypt.h"

namespace zek::sim {

namespace {

using Clock = std::chrono::steady_clock;

// CmdHidData: command byte 0x10 | slot mask (bit k: slot k); 0x1F reaches every slot.
constexpr std::uint8_t kHidDataFirstCode = 0x10;
constexpr std::uint8_t kHidDataLastCode = 0x1F;
constexpr std::uint8_t kHidDataSlotMask = 0x0F;

// CmdWriteScript payload: 0 frame index | 1 … 8k k records of 8 bytes, k <= 7.
constexpr std::size_t kScriptIndexOffset = 0;
constexpr std::size_t kScriptRecordsOffset = 1;
constexpr std::size_t kScriptRecordSize = 8;
constexpr std::size_t kScriptRecordsPerFrame = 7;
constexpr std::uint8_t kScriptEndOpcode = 0xFF;

constexpr std::size_t kAuthShortLength = 45;  // one byte short of the cipher
constexpr std::size_t kDatetimeLength = 16;
constexpr std::size_t kBleNameLength = 16;
constexpr std::uint8_t kScriptRunningState = 2;
constexpr std::uint8_t kScriptStoppedState = 0;
constexpr std::uint8_t kCheckByteFault = 0x01;
constexpr std::size_t kRandOffset = 6;  // SystemID bytes 6 and 7 are the CmdReset key

// Device message, the 60 data bytes of one input report:
//   offset  width  meaning
//   0       1      message code
//   1       1      payload length n
//   2       n      payload
//   2+n     1      check byte: XOR of offsets 0 … 1+n
THIDbuffer Message(std::uint8_t code, std::span<const std::uint8_t> payload) {
  THIDbuffer message{};
  const std::size_t n = std::min(payload.size(), kMaxMessagePayload);
  message[kMsgCodeOffset] = code;
  message[kMsgLengthOffset] = static_cast<std::uint8_t>(n);
  std::copy_n(payload.begin(), n, message.begin() + kMsgPayloadOffset);
  message[kMsgPayloadOffset + n] = XorOf(std::span<const std::uint8_t>(message).first(n + 2));
  return message;
}

std::uint8_t RssiByte(std::int32_t dbm) {
  return dbm == 0 ? 0 : static_cast<std::uint8_t>(std::clamp(dbm, -255, -1) + 256);
}

std::uint32_t GetLe32(const std::uint8_t* at) {
  return GetLe16(at) | (std::uint32_t{GetLe16(at + 2)} << 16);
}

template <std::size_t N>
void Put(Bytes& out, const std::array<std::uint8_t, N>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

SimDeviceIdentity MakeSimIdentity(int number) {
  const auto low = static_cast<std::uint8_t>(number);
  const auto high = static_cast<std::uint8_t>(number >> 8);
  std::string digits = std::to_string(number);
  digits.insert(0, digits.size() < 4 ? 4 - digits.size() : 0, '0');
  SimDeviceIdentity identity;
  identity.path =
      "\\\\?\\hid#vid_1a86&pid_2107#sim" + digits + "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
  identity.serialNumber = "ZEKSIM" + digits;
  // Bytes below 0x10 make the key text show its leading zeros.
  identity.systemId = {0x20, 0x24, 0x0A, 0xFF, 0x00, high, low, 0xC3};
  return identity;
}

// --- SimConnection

bool SimConnection::Read(THIDreport& report, std::size_t length, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [&] { return closed_ || !queue_.empty(); });
  if (closed_ || queue_.empty()) return false;
  const THIDbuffer message = queue_.front();
  queue_.pop_front();
  lock.unlock();
  // The read's bytes start with the report ID (0: the device numbers no reports).
  const std::size_t count = std::min(length, kReportSize);
  report[0] = 0;
  if (count > 1) std::copy_n(message.begin(), count - 1, report.begin() + 1);
  return true;
}

void SimConnection::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  queue_.clear();
  changed_.notify_all();
}

bool SimConnection::IsClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool SimConnection::IsDetached() const {
  std::lock_guard lock(mutex_);
  return detached_;
}

bool SimConnection::WaitUntil(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_until(lock, deadline, [&] { return closed_; });
}

void SimConnection::Push(const THIDbuffer& message) {
  std::lock_guard lock(mutex_);
  if (closed_ || detached_) return;
  queue_.push_back(message);
  changed_.notify_all();
}

void SimConnection::Detach() {
  std::lock_guard lock(mutex_);
  detached_ = true;
  queue_.clear();  // reads pending at the unplug fail
  changed_.notify_all();
}

// --- SimDevice

SimDevice::SimDevice(SimDeviceIdentity identity) : identity_(std::move(identity)) {}

SimDevice::~SimDevice() {
  StopStatusStream();
}

bool SimDevice::IsPlugged() const {
  std::lock_guard lock(mutex_);
  return bus_ != nullptr;
}

void SimDevice::SetSlot(int slot, SimSlot value) {
  std::lock_guard lock(mutex_);
  slots_.at(static_cast<std::size_t>(slot)) = value;
}

SimSlot SimDevice::Slot(int slot) const {
  std::lock_guard lock(mutex_);
  return slots_.at(static_cast<std::size_t>(slot));
}

void SimDevice::SetScriptState(bool running, std::uint16_t loop_count) {
  std::lock_guard lock(mutex_);
  scriptRunning_ = running;
  loopCount_ = loop_count;
}

bool SimDevice::ScriptRunning() const {
  std::lock_guard lock(mutex_);
  return scriptRunning_;
}

std::uint16_t SimDevice::LoopCount() const {
  std::lock_guard lock(mutex_);
  return loopCount_;
}

void SimDevice::SetSettings(const SimSettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
}

SimSettings SimDevice::Settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

std::vector<ScriptRecord> SimDevice::StoredScript() const {
  std::lock_guard lock(mutex_);
  return script_;
}

bool SimDevice::HasDefaultScript() const {
  std::lock_guard lock(mutex_);
  return defaultScript_;
}

int SimDevice::ResetCount() const {
  std::lock_guard lock(mutex_);
  return resetCount_;
}

VirtualHostState SimDevice::Host(int slot) const {
  std::lock_guard lock(mutex_);
  return hosts_.at(static_cast<std::size_t>(slot)).State();
}

void SimDevice::SetFaults(const SimFaults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
  scriptFramesSinceArmed_ = 0;
}

SimFaults SimDevice::Faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

std::vector<THIDreport> SimDevice::ReceivedFrames() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::uint8_t> SimDevice::ReceivedCodes() const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint8_t> codes;
  codes.reserve(received_.size());
  for (const THIDreport& frame : received_) codes.push_back(frame[kFrameCodeOffset]);
  return codes;
}

void SimDevice::ClearReceivedFrames() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

void SimDevice::SetRecording(bool on) {
  std::lock_guard lock(mutex_);
  recording_ = on;
}

THIDbuffer SimDevice::AuthMessage() const {
  std::lock_guard lock(mutex_);
  return AuthMessageLocked();
}

THIDbuffer SimDevice::StatusMessage() const {
  std::lock_guard lock(mutex_);
  return StatusMessageLocked(loopCount_);
}

THIDbuffer SimDevice::ConfigMessage() const {
  std::lock_guard lock(mutex_);
  return ConfigMessageLocked();
}

// MsgAuth payload:
//   offset  width  field
//   0       8      SystemID
//   8       2      Hardware
//   10      2      Firmware
//   12      2      Software
//   14      16     Datetime, zero-padded text
//   30      16     Cipher: XXTEA of the auth text, key = SystemID as upper-case hex
THIDbuffer SimDevice::AuthMessageLocked() const {
  Bytes payload;
  Put(payload, identity_.systemId);
  Put(payload, identity_.hardware);
  Put(payload, identity_.firmware);
  Put(payload, identity_.software);
  std::array<std::uint8_t, kDatetimeLength> datetime{};
  std::copy_n(identity_.datetime.begin(), std::min(identity_.datetime.size(), kDatetimeLength),
              datetime.begin());
  Put(payload, datetime);

  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::array<std::uint8_t, 16> key{};
  for (std::size_t i = 0; i < identity_.systemId.size(); ++i) {
    key[2 * i] = static_cast<std::uint8_t>(kHexDigits[identity_.systemId[i] >> 4]);
    key[2 * i + 1] = static_cast<std::uint8_t>(kHexDigits[identity_.systemId[i] & 0x0F]);
  }
  std::array<std::uint8_t, 16> plain{};
  std::copy(identity_.authText.begin(), identity_.authText.end(), plain.begin());
  if (faults_.auth == AuthFault::Counterfeit) plain.back() ^= 0x01;
  const Bytes cipher = XxteaEncryptBytes(plain, key);
  payload.insert(payload.end(), cipher.begin(), cipher.end());

  if (faults_.auth == AuthFault::Short) payload.resize(kAuthShortLength);
  return Message(kMsgAuth, payload);
}

// MsgStatus payload (n = 16):
//   offset  width  meaning
//   0       1      script run state: 2 running, 0 stopped
//   1       1      0
//   2       2      loop count, little-endian
//   4+4k    1      slot k state: bit 0 link up, bit 1 secured
//   5+4k    1      slot k RSSI: dBm + 256, 0 = none
//   6+4k    2      0
THIDbuffer SimDevice::StatusMessageLocked(std::uint16_t loop_count) const {
  constexpr std::size_t kRunState = 0;
  constexpr std::size_t kLoopCount = 2;
  constexpr std::size_t kSlotsOffset = 4;
  constexpr std::size_t kSlotStride = 4;
  constexpr std::size_t kSlotRssi = 1;  // after the slot's state byte
  std::array<std::uint8_t, kSlotsOffset + kSlotStride * kSimSlotCount> payload{};
  payload[kRunState] = scriptRunning_ ? kScriptRunningState : kScriptStoppedState;
  PutLe16(&payload[kLoopCount], loop_count);
  for (std::size_t k = 0; k < slots_.size(); ++k) {
    const std::size_t slot = kSlotsOffset + kSlotStride * k;
    payload[slot] = static_cast<std::uint8_t>(slots_[k].link);
    payload[slot + kSlotRssi] = RssiByte(slots_[k].rssi);
  }
  return Message(kMsgStatus, payload);
}

// MsgConfig payload (n = 23):
//   offset  width  meaning
//   0       1      run the script at power-up: 1 / 0
//   1       1      maximum mouse step
//   2       1      maximum touch step
//   3       2      Bluetooth VID, little-endian
//   5       2      Bluetooth PID, little-endian
//   7       16     Bluetooth name, UTF-8, zero-padded
THIDbuffer SimDevice::ConfigMessageLocked() const {
  constexpr std::size_t kAutoScript = 0;
  constexpr std::size_t kStepMouse = 1;
  constexpr std::size_t kStepTouch = 2;
  constexpr std::size_t kVid = 3;
  constexpr std::size_t kPid = 5;
  constexpr std::size_t kNameOffset = 7;
  std::array<std::uint8_t, kNameOffset + kBleNameLength> payload{};
  payload[kAutoScript] = settings_.autoScript ? 1 : 0;
  payload[kStepMouse] = settings_.stepMouse;
  payload[kStepTouch] = settings_.stepTouch;
  PutLe16(&payload[kVid], settings_.vid);
  PutLe16(&payload[kPid], settings_.pid);
  std::copy_n(settings_.bleName.begin(), std::min(settings_.bleName.size(), kBleNameLength),
              payload.begin() + kNameOffset);
  return Message(kMsgConfig, payload);
}

void SimDevice::Send(THIDbuffer message) {
  if (faults_.silent) return;
  if (faults_.badCheckBytes) {
    const std::size_t n = std::min<std::size_t>(message[kMsgLengthOffset], kMaxMessagePayload);
    message[kMsgPayloadOffset + n] ^= kCheckByteFault;
  }
  std::erase_if(connections_, [](const std::weak_ptr<SimConnection>& weak) {
    const auto connection = weak.lock();
    return !connection || connection->IsClosed();
  });
  for (const auto& weak : connections_) {
    if (const auto connection = weak.lock()) connection->Push(message);
  }
}

void SimDevice::SendStatus() {
  std::lock_guard lock(mutex_);
  Send(StatusMessageLocked(loopCount_));
}

// The frame's check byte is tested first; a wrong one leaves it unanswered. Setting
// payloads the device reads (any other length changes nothing):
//   CmdRunScript, CmdAutoScript  n = 1    0: 1 on, 0 off
//   CmdSetStep                   n = 2    0: mouse step | 1: touch step
//   CmdSetPasskey                n = 4    0 … 3: passkey, little-endian
//   CmdSetBleName                n <= 16  the name's UTF-8 bytes
//   CmdSetBleVidPid              n = 4    0 … 1: VID | 2 … 3: PID, little-endian
//   CmdReset                     n = 2    SystemID bytes 6 and 7 of this device
void SimDevice::HandleFrame(const THIDreport& frame) {
  if (recording_) received_.push_back(frame);
  const std::uint8_t code = frame[kFrameCodeOffset];
  const std::size_t n = frame[kFrameLengthOffset];
  if (n > kMaxFramePayload) return;
  const auto checked = std::span<const std::uint8_t>(frame).subspan(kFrameCodeOffset, n + 2);
  if (XorOf(checked) != frame[kFramePayloadOffset + n]) return;
  const auto payload = std::span<const std::uint8_t>(frame).subspan(kFramePayloadOffset, n);

  if (code >= kHidDataFirstCode && code <= kHidDataLastCode) return HandleHidData(code, payload);
  switch (code) {
    case kCmdQueryAuth:
      return Send(AuthMessageLocked());
    case kCmdQueryStatus:
      return Send(StatusMessageLocked(loopCount_));
    case kCmdQueryConfig:
      return Send(ConfigMessageLocked());
    case kCmdWriteScript:
      return HandleWriteScript(payload);
    case kCmdRunScript:
      if (n == 1) scriptRunning_ = payload[0] != 0;
      return;
    case kCmdAutoScript:
      if (n == 1) settings_.autoScript = payload[0] != 0;
      return;
    case kCmdSetStep:
      if (n == 2) {
        settings_.stepMouse = payload[0];
        settings_.stepTouch = payload[1];
      }
      return;
    case kCmdSetPasskey:
      if (n == 4) settings_.passkey = GetLe32(payload.data());
      return;
    case kCmdSetBleName:
      if (n <= kBleNameLength) settings_.bleName.assign(payload.begin(), payload.end());
      return;
    case kCmdSetBleVidPid:
      if (n == 4) {
        settings_.vid = GetLe16(&payload[0]);
        settings_.pid = GetLe16(&payload[2]);
      }
      return;
    case kCmdReset:
      // Only the rand bytes of this device's own MsgAuth restart it.
      if (n == 2 && payload[0] == identity_.systemId[kRandOffset] &&
          payload[1] == identity_.systemId[kRandOffset + 1]) {
        ++resetCount_;
        scriptRunning_ = false;
        slots_ = {};
        pendingScript_.clear();
        nextScriptFrame_ = -1;
      }
      return;
    default:
      return;
  }
}

// A write is frames 0, 1, 2, … of seven records each, ended by the first frame with
// fewer; frame 0 without any record is the restore-default request. A frame out of
// sequence abandons the write. The answer counts the records in front of the first
// end record (opcode 0xFF): the instruction lines the stored script will play.
void SimDevice::HandleWriteScript(std::span<const std::uint8_t> payload) {
  if (payload.empty() || (payload.size() - kScriptRecordsOffset) % kScriptRecordSize != 0) return;
  const std::uint8_t index = payload[kScriptIndexOffset];
  const std::size_t records = (payload.size() - kScriptRecordsOffset) / kScriptRecordSize;

  if (index == 0 && records == 0) {
    script_.clear();
    defaultScript_ = true;
    pendingScript_.clear();
    nextScriptFrame_ = -1;
    return Send(Message(kMsgScriptWritten, {}));
  }
  if (index == 0) {
    pendingScript_.clear();
    nextScriptFrame_ = 0;
  }
  if (nextScriptFrame_ < 0 || index != static_cast<std::uint8_t>(nextScriptFrame_)) {
    pendingScript_.clear();
    nextScriptFrame_ = -1;
    return;
  }
  for (std::size_t r = 0; r < records; ++r) {
    ScriptRecord record;
    std::copy_n(payload.begin() + kScriptRecordsOffset + r * kScriptRecordSize, kScriptRecordSize,
                record.begin());
    pendingScript_.push_back(record);
  }
  ++nextScriptFrame_;
  if (records == kScriptRecordsPerFrame) return;

  script_ = std::move(pendingScript_);
  pendingScript_.clear();
  defaultScript_ = false;
  nextScriptFrame_ = -1;
  const auto end = std::find_if(script_.begin(), script_.end(),
                                [](const ScriptRecord& r) { return r[0] == kScriptEndOpcode; });
  std::array<std::uint8_t, 2> lines{};
  PutLe16(lines.data(), static_cast<std::uint32_t>(end - script_.begin()));
  Send(Message(kMsgScriptWritten, lines));
}

void SimDevice::HandleHidData(std::uint8_t code, std::span<const std::uint8_t> report) {
  const std::uint8_t mask = code & kHidDataSlotMask;
  for (int slot = 0; slot < kSimSlotCount; ++slot) {
    if ((mask >> slot) & 1) hosts_[static_cast<std::size_t>(slot)].Receive(report);
  }
}

// --- Port side

std::shared_ptr<SimConnection> SimDevice::Connect() {
  std::lock_guard lock(mutex_);
  if (bus_ == nullptr) return nullptr;
  auto connection = std::make_shared<SimConnection>();
  connections_.push_back(connection);
  return connection;
}

std::int32_t SimDevice::Write(SimConnection& connection, const THIDreport& frame,
                              std::chrono::milliseconds limit) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point give_up = start + limit;
  const auto time_out = [&] {
    return connection.WaitUntil(give_up) ? kWriteTimedOut : kWriteClosed;
  };
  Clock::time_point accepted_at;
  {
    std::unique_lock lock(mutex_);
    if (connection.IsClosed()) return kWriteClosed;
    if (bus_ == nullptr || connection.IsDetached() || faults_.failWrites) return kWriteFailed;
    if (faults_.stallWrites) {
      lock.unlock();
      return time_out();
    }
    // Frames queue behind the one being accepted; one that cannot be taken before
    // the writer gives up is cancelled and does not hold up the next.
    accepted_at = std::max(start, busyUntil_) + faults_.frameTime;
    if (accepted_at > give_up) {
      lock.unlock();
      return time_out();
    }
    busyUntil_ = accepted_at;
  }
  if (accepted_at > start && !connection.WaitUntil(accepted_at)) return kWriteClosed;

  SimBus* left_bus = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (bus_ == nullptr || connection.IsDetached()) return kWriteFailed;
    const bool script_frame = frame[kFrameCodeOffset] == kCmdWriteScript;
    if (script_frame && faults_.unplugAtScriptFrame > 0 &&
        ++scriptFramesSinceArmed_ == faults_.unplugAtScriptFrame) {
      left_bus = bus_;
      DetachLocked();
    } else {
      HandleFrame(frame);
    }
  }
  if (left_bus != nullptr) {
    left_bus->Forget(this);
    return kWriteFailed;
  }
  return static_cast<std::int32_t>(kReportSize);
}

// --- Bus side

bool SimDevice::AttachTo(SimBus* bus) {
  std::lock_guard lock(mutex_);
  if (bus_ != nullptr) return false;
  bus_ = bus;
  busyUntil_ = {};
  return true;
}

void SimDevice::Detach() {
  std::lock_guard lock(mutex_);
  if (bus_ != nullptr) DetachLocked();
}

void SimDevice::DetachLocked() {
  bus_ = nullptr;
  for (const auto& weak : connections_) {
    if (const auto connection = weak.lock()) connection->Detach();
  }
  connections_.clear();
  pendingScript_.clear();
  nextScriptFrame_ = -1;
}

// --- Status stream

void SimDevice::StartStatusStream(StatusStream stream) {
  std::lock_guard control(streamControl_);
  EndStream(true);
  streamStop_ = false;
  stream_ = std::thread(&SimDevice::StreamLoop, this, std::move(stream));
}

void SimDevice::StopStatusStream() {
  std::lock_guard control(streamControl_);
  EndStream(true);
}

void SimDevice::WaitStatusStreamDone() {
  std::lock_guard control(streamControl_);
  EndStream(false);
}

void SimDevice::EndStream(bool stop) {
  if (!stream_.joinable()) return;
  if (stop) {
    std::lock_guard lock(streamWaitMutex_);
    streamStop_ = true;
    streamWake_.notify_all();
  }
  stream_.join();
}

void SimDevice::StreamLoop(StatusStream stream) {
  // Absolute deadlines: a late wake-up shortens the next wait instead of
  // shifting every later report.
  Clock::time_point next = Clock::now();
  for (std::uint32_t sequence = 0; stream.count == 0 || sequence < stream.count; ++sequence) {
    if (stream.interval.count() > 0) {
      next += stream.interval;
      std::unique_lock lock(streamWaitMutex_);
      if (streamWake_.wait_until(lock, next, [&] { return streamStop_.load(); })) return;
    } else if (streamStop_) {
      return;
    }
    if (stream.onQueue) stream.onQueue(sequence, Clock::now());
    std::lock_guard lock(mutex_);
    Send(StatusMessageLocked(stream.numbered ? static_cast<std::uint16_t>(sequence) : loopCount_));
  }
}

}  // namespace zek::sim
