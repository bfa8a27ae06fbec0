// One script file's bytes, as the open dialog hands them over: decoding (byte-order
// marks, UTF-16), the loader with its line check, then the encoder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/message_boxes.h"
#include "common/utf.h"
#include "fuzz/fuzz_check.h"
#include "script/check.h"
#include "script/fields.h"
#include "script/keywords.h"
#include "script/loader.h"
#include "script/script_frames.h"
#include "script/script_text.h"

namespace zek::fuzz {
namespace {

constexpr std::uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t kUtf16LeBom[] = {0xFF, 0xFE};
constexpr std::uint8_t kUtf16BeBom[] = {0xFE, 0xFF};
constexpr std::size_t kRecordBytes = 8;
constexpr std::size_t kFrameIndexOffset = kFramePayloadOffset;

class CountedBoxes : public MessageBoxes {
 public:
  void ShowMessage(std::string_view caption, std::string_view text, BoxIcon) override {
    Require(!caption.empty() && !text.empty(), "boxes: caption and text");
    ++shown;
  }
  int shown = 0;
};

Bytes WithBom(std::span<const std::uint8_t> bom, const std::string& text) {
  Bytes bytes(bom.begin(), bom.end());
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

Bytes Utf16WithBom(std::span<const std::uint8_t> bom, std::u16string_view units, bool big_endian) {
  Bytes bytes(bom.begin(), bom.end());
  for (char16_t unit : units) {
    const auto high = static_cast<std::uint8_t>(unit >> 8);
    const auto low = static_cast<std::uint8_t>(unit);
    bytes.push_back(big_endian ? high : low);
    bytes.push_back(big_endian ? low : high);
  }
  return bytes;
}

// The decoded text is well-formed, and the same text behind each byte-order mark
// decodes to itself.
void CheckDecoding(std::span<const std::uint8_t> file_bytes) {
  const std::string text = DecodeScriptText(file_bytes);
  Require(IsWellFormedUtf8(text), "decoding: well-formed UTF-8");
  const std::u16string units = Utf8ToUtf16(text);
  Require(DecodeScriptText(WithBom(kUtf8Bom, text)) == text, "decoding: UTF-8 with its mark");
  Require(DecodeScriptText(Utf16WithBom(kUtf16LeBom, units, false)) == text,
          "decoding: UTF-16LE with its mark");
  Require(DecodeScriptText(Utf16WithBom(kUtf16BeBom, units, true)) == text,
          "decoding: UTF-16BE with its mark");
}

// Frame rules of a script write: numbered from 0, seven records in every frame but
// the last, which has fewer; each frame's check byte right. Returns the records.
std::size_t CheckFrames(const std::vector<TFrame>& frames) {
  std::size_t records = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const TFrame& frame = frames[i];
    Require(
        frame[kFrameReportIdOffset] == kFrameReportId && frame[kFrameCodeOffset] == kCmdWriteScript,
        "frames: report ID 0, CmdWriteScript");
    const std::size_t n = frame[kFrameLengthOffset];
    Require(n >= 1 && (n - 1) % kRecordBytes == 0, "frames: index plus whole records");
    const std::size_t k = (n - 1) / kRecordBytes;
    const bool last = i + 1 == frames.size();
    Require(last ? k < kRecordsPerScriptFrame : k == kRecordsPerScriptFrame,
            "frames: full frames, then one with fewer records");
    Require(frame[kFrameIndexOffset] == static_cast<std::uint8_t>(i), "frames: numbered from 0");
    const std::size_t check_at = kFramePayloadOffset + n;
    Require(XorOf(std::span(frame).subspan(kFrameCodeOffset, check_at - kFrameCodeOffset)) ==
                frame[check_at],
            "frames: check byte");
    records += k;
  }
  return records;
}

// Records up to and including the first "end", as the walk sends them.
std::size_t RecordsToSend(const TScriptLines& lines) {
  std::size_t records = 0;
  for (const TScript& entry : lines) {
    if (entry.cmd.empty()) continue;
    ++records;
    if (entry.cmd == kScriptEndKeyword) break;
  }
  return records;
}

bool IsTrimmedNote(std::string_view note) {
  return TrimScriptText(note) == note && note.find_first_of("\r\n") == std::string_view::npos;
}

// A row of the script list: a known command with three decimal arguments, or no
// command and empty argument columns; a trimmed note of one line.
void CheckRow(const TScriptRow& row) {
  if (row.command.empty()) {
    for (const std::string& argument : row.arguments) {
      Require(argument.empty(), "row: no arguments without a command");
    }
  } else {
    Require(ScriptOpcodes.Find(row.command).has_value(), "row: a known command");
    for (const std::string& argument : row.arguments) {
      const std::optional<std::int32_t> value = ParseScriptInteger(argument);
      Require(value && std::to_string(*value) == argument, "row: arguments in decimal");
    }
  }
  Require(IsWellFormedUtf8(row.note) && IsTrimmedNote(row.note), "row: a trimmed one-line note");
}

void CheckLoad(std::span<const std::uint8_t> file_bytes) {
  const std::size_t lines = SplitScriptLines(DecodeScriptText(file_bytes)).size();
  // One table for every input: each load that gets past the line limit empties it
  // first, and a refused one is checked without reading it.
  static const auto table = std::make_unique<TScriptTable>();
  CountedBoxes boxes;
  TScriptLoad load;
  try {
    load = LoadScript(file_bytes, *table, boxes);
  } catch (const ScriptConversionError& error) {
    Require(IsWellFormedUtf8(error.what()), "stopped load: a well-formed box text");
    Require(!table->IsCompleteScript() && BuildScriptFrames(*table).empty(),
            "stopped load: nothing to write");
    // Without an end marker the walk still ends at the table's last entry.
    Require(
        CheckFrames(WalkScriptFrames(table->ScriptLines())) == RecordsToSend(table->ScriptLines()),
        "stopped load: the walk sends what the table holds");
    return;
  }
  switch (load.status) {
    case ScriptLoadStatus::TooLong:
      Require(lines > kMaxScriptLines && boxes.shown == 1 && load.rows.empty(),
              "too long: refused with one box");
      return;
    case ScriptLoadStatus::LinesFailed:
      Require(lines <= kMaxScriptLines && boxes.shown > 0 && load.rows.empty() &&
                  BuildScriptFrames(*table).empty(),
              "failed lines: a box each, no rows, nothing to write");
      return;
    case ScriptLoadStatus::Loaded:
      break;
  }
  Require(boxes.shown == 0 && load.rows.size() == lines && table->IsCompleteScript(),
          "loaded: no box, a row per line, a complete table");
  Require(table->ScriptLines()[lines].cmd == kScriptEndKeyword,
          "loaded: end marker after the lines");
  for (const TScriptRow& row : load.rows) CheckRow(row);
  const std::vector<TFrame> frames = BuildScriptFrames(*table);
  Require(!frames.empty(), "loaded: at least one frame");
  Require(CheckFrames(frames) == RecordsToSend(table->ScriptLines()),
          "loaded: a record per command up to the first end");
}

}  // namespace
}  // namespace zek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::span<const std::uint8_t> file_bytes(bytes, size);
  zek::fuzz::CheckDecoding(file_bytes);
  zek::fuzz::CheckLoad(file_bytes);
  return 0;
}
