#include "script/loader.h"

#include <string_view>

#include "common/texts.h"
#include "script/check.h"
#include "script/fields.h"
#include "script/script_text.h"

namespace zek {
namespace {

constexpr std::string_view kCommentStart = "//";

TScriptRow RowOf(const TScript& entry) {
  TScriptRow row;
  row.command = entry.cmd;
  if (!entry.cmd.empty()) {
    for (std::size_t a = 0; a < kScriptArgumentCount; ++a) {
      row.arguments[a] = std::to_string(entry.data[a]);
    }
  }
  row.note = entry.note;
  return row;
}

// Fills entry line_index from one file line; false when the line failed its check.
bool LoadLine(std::string_view line, std::size_t line_index, TScript& entry, MessageBoxes& boxes) {
  std::string_view note;
  if (const std::size_t comment = line.find(kCommentStart); comment != std::string_view::npos) {
    note = TrimScriptText(line.substr(comment + kCommentStart.size()));
    line = line.substr(0, comment);
  }
  line = TrimScriptText(line);
  bool passed = true;
  if (!line.empty()) {
    const std::vector<std::string> fields = SplitScriptFields(line);
    passed = CheckScriptLine(fields, line_index, boxes);
    if (passed) {
      entry.cmd = fields[0];
      entry.data = ConvertScriptArguments(fields);
    }
  }
  entry.note = note;
  return passed;
}

}  // namespace

TScriptLoad LoadScript(std::span<const std::uint8_t> file_bytes, TScriptTable& table,
                       MessageBoxes& boxes) {
  const std::string text = DecodeScriptText(file_bytes);
  const std::vector<std::string_view> lines = SplitScriptLines(text);
  TScriptLoad load;
  if (lines.size() > kMaxScriptLines) {
    boxes.ShowMessage(texts::kCaptionScriptError, texts::kScriptTooLong, BoxIcon::Warning);
    load.status = ScriptLoadStatus::TooLong;
    return load;
  }

  table.Empty();
  bool failed = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (!LoadLine(lines[n], n, table.Entry(n), boxes)) failed = true;
  }
  table.Entry(lines.size()).cmd = kScriptEndKeyword;
  if (failed) {
    load.status = ScriptLoadStatus::LinesFailed;
    return load;
  }
  table.MarkComplete();

  load.rows.reserve(lines.size());
  for (std::size_t n = 0; n < lines.size(); ++n) {
    load.rows.push_back(RowOf(table.ScriptLines()[n]));
    if (!load.rows.back().command.empty()) load.enablesWrite = true;
  }
  return load;
}

}  // namespace zek
