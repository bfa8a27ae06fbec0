// Loading a script file into the script table: the one call behind the window's
// "打开脚本文件" action, once the operator has chosen a file and it has been read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/message_boxes.h"
#include "script/script_table.h"

namespace zek {

// One row of the script list: 指令, 参数1 … 参数3, 注释. The argument columns are
// empty for a line without a command.
struct TScriptRow {
  std::string command;
  std::array<std::string, kScriptArgumentCount> arguments;
  std::string note;
};

enum class ScriptLoadStatus {
  Loaded,       // every line passed; rows holds one row per line
  LinesFailed,  // some lines failed their check; the list is emptied
  TooLong,      // refused before anything changed; the list keeps its rows
};

struct TScriptLoad {
  ScriptLoadStatus status = ScriptLoadStatus::Loaded;
  std::vector<TScriptRow> rows;
  // The load added a row with a command. A load never disables writing.
  bool enablesWrite = false;

  // Whether the list's rows are to be replaced by rows (possibly by none).
  bool ReplacesList() const { return status != ScriptLoadStatus::TooLong; }
};

// Decodes and checks the file, shows a box per faulty line, and fills the table:
// one entry per line, then the end marker. A file of more than kMaxScriptLines
// lines is refused with a warning box and changes nothing.
//
// Throws ScriptConversionError (check.h) for an argument that is not an integer:
// the load stops there, the table keeps the lines before it and gets no end
// marker, and the list keeps its rows.
TScriptLoad LoadScript(std::span<const std::uint8_t> file_bytes, TScriptTable& table,
                       MessageBoxes& boxes);

}  // namespace zek
