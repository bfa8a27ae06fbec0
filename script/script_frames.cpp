#include "script/script_frames.h"

#include <array>
#include <cstdint>

#include "script/script_record.h"

namespace zek {
namespace {

// Script frame, a CmdWriteScript frame carrying k records (0 ≤ k ≤ 7):
//   offset  width  meaning
//   0       1      report ID 0
//   1       1      0x45
//   2       1      payload length 1 + 8k
//   3       1      frame index: 0 for the first frame of a write, then 1, 2, …
//   4       8k     k script records
//   4+8k    1      check byte: XOR of offsets 1 … 3+8k
//   5+8k …         zero
// BuildFrame writes offsets 0 … 2, the check byte and the zeros; this file
// lays out the payload (offsets 3 …).
constexpr std::size_t kPayloadIndexOffset = 0;
constexpr std::size_t kPayloadFirstRecordOffset = 1;
constexpr std::size_t kFullPayloadSize =
    kPayloadFirstRecordOffset + kRecordsPerScriptFrame * kScriptRecordSize;
static_assert(kFullPayloadSize == kMaxFramePayload);

class ScriptFrameWriter {
 public:
  void Add(const TScriptRecord& record) {
    const std::size_t at = kPayloadFirstRecordOffset + records_ * kScriptRecordSize;
    std::copy(record.begin(), record.end(), payload_.begin() + at);
    if (++records_ == kRecordsPerScriptFrame) Flush();
  }
  // The final frame, sent also when it holds no record.
  std::vector<TFrame> Finish() {
    Flush();
    return std::move(frames_);
  }

 private:
  void Flush() {
    payload_[kPayloadIndexOffset] = index_++;
    const std::size_t size = kPayloadFirstRecordOffset + records_ * kScriptRecordSize;
    frames_.push_back(BuildFrame(kCmdWriteScript, std::span(payload_).first(size)));
    records_ = 0;
  }

  std::array<std::uint8_t, kFullPayloadSize> payload_{};
  std::size_t records_ = 0;
  std::uint8_t index_ = 0;
  std::vector<TFrame> frames_;
};

}  // namespace

std::vector<TFrame> WalkScriptFrames(const TScriptLines& lines) {
  ScriptFrameWriter writer;
  for (const TScript& entry : lines) {
    if (const std::optional<TScriptRecord> record = EncodeScriptRecord(entry)) writer.Add(*record);
    if (entry.cmd == kScriptEndKeyword) break;
  }
  return writer.Finish();
}

std::vector<TFrame> BuildScriptFrames(const TScriptTable& table) {
  if (!table.IsCompleteScript()) return {};
  return WalkScriptFrames(table.ScriptLines());
}

TFrame BuildRestoreDefaultScriptFrame() {
  const std::uint8_t payload[] = {0};  // frame index 0, no record
  return BuildFrame(kCmdWriteScript, payload);
}

}  // namespace zek
