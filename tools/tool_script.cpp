#include "tools/tool_script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>

#include "common/bytes.h"
#include "common/texts.h"
#include "script/check.h"
#include "script/keywords.h"
#include "script/loader.h"
#include "script/script_frames.h"
#include "tools/zek_tool.h"

namespace zek {
namespace {

constexpr char kColumnSeparator = '\t';
constexpr char kTabInNote = ' ';

// The panel's message boxes as "CAPTION: TEXT" lines.
class PrintedBoxes : public MessageBoxes {
 public:
  explicit PrintedBoxes(std::ostream& stream) : stream_(stream) {}
  void ShowMessage(std::string_view caption, std::string_view text, BoxIcon) override {
    stream_ << caption << ": " << text << '\n';
  }

 private:
  std::ostream& stream_;
};

std::optional<Bytes> ReadFileBytes(const std::string& utf8_path) {
  const std::u8string u8(utf8_path.begin(), utf8_path.end());
  std::ifstream file(std::filesystem::path(u8), std::ios::binary);
  if (!file) return std::nullopt;
  Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;
  return bytes;
}

struct TToolLoad {
  std::unique_ptr<TScriptTable> table = std::make_unique<TScriptTable>();
  TScriptLoad load;
  bool stopped = false;  // by an argument that is not an integer
  bool Passed() const { return !stopped && load.status == ScriptLoadStatus::Loaded; }
};

// Loads the file as the panel does; boxes go to messages. nullopt when the file
// cannot be read (reported on err).
std::optional<TToolLoad> LoadFile(const std::string& path, std::ostream& messages,
                                  std::ostream& err) {
  const std::optional<Bytes> bytes = ReadFileBytes(path);
  if (!bytes) {
    err << "zek-tool: cannot read " << path << '\n';
    return std::nullopt;
  }
  TToolLoad result;
  PrintedBoxes boxes(messages);
  try {
    result.load = LoadScript(*bytes, *result.table, boxes);
  } catch (const ScriptConversionError& error) {
    // The panel shows this in its standard error box, captioned with the app title.
    messages << texts::kAppTitle << ": " << error.what() << '\n';
    result.stopped = true;
  }
  return result;
}

// A note may hold tabs; printed as they are, each would add a column to its row.
std::string NoteColumn(std::string note) {
  std::replace(note.begin(), note.end(), kColumnSeparator, kTabInNote);
  return note;
}

// The lines a device would store: every entry with an instruction before the end
// marker, as "写入脚本完成 (N行)" counts them after a write.
std::size_t StoredLines(const TScriptTable& table) {
  std::size_t lines = 0;
  for (const TScript& entry : table.ScriptLines()) {
    if (entry.cmd == kScriptEndKeyword) break;
    if (!entry.cmd.empty()) ++lines;
  }
  return lines;
}

}  // namespace

int RunScriptCheck(const std::string& path, std::ostream& out, std::ostream& err) {
  const std::optional<TToolLoad> loaded = LoadFile(path, out, err);
  if (!loaded) return kToolBadInput;
  if (!loaded->Passed()) return kToolRefused;
  const std::size_t lines = StoredLines(*loaded->table);
  out << "ok " << lines << (lines == 1 ? " line" : " lines") << '\n';
  return kToolOk;
}

int RunScriptTable(const std::string& path, std::ostream& out, std::ostream& err) {
  const std::optional<TToolLoad> loaded = LoadFile(path, err, err);
  if (!loaded) return kToolBadInput;
  if (!loaded->Passed()) return kToolRefused;
  for (const TScriptRow& row : loaded->load.rows) {
    out << row.command;
    for (const std::string& argument : row.arguments) out << kColumnSeparator << argument;
    out << kColumnSeparator << NoteColumn(row.note) << '\n';
  }
  return kToolOk;
}

int RunScriptEncode(const std::string& path, std::ostream& out, std::ostream& err) {
  const std::optional<TToolLoad> loaded = LoadFile(path, err, err);
  if (!loaded) return kToolBadInput;
  if (!loaded->Passed()) return kToolRefused;
  for (const TFrame& frame : BuildScriptFrames(*loaded->table)) out << ToHexLower(frame) << '\n';
  return kToolOk;
}

}  // namespace zek
