// The script table: the last loaded script, one entry per file line plus the end
// marker, in a fixed table of 891 entries.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "script/keywords.h"

namespace zek {

// One script line. cmd is empty for a blank line, a comment-only line and a line
// that failed its check; data holds arguments 1 … 3, 0 where the line gives none.
struct TScript {
  std::string cmd;
  TScriptArguments data{};
  std::string note;
};

inline constexpr std::size_t kScriptTableSize = 891;
// The end marker takes an entry of its own.
inline constexpr std::size_t kMaxScriptLines = kScriptTableSize - 1;

using TScriptLines = std::array<TScript, kScriptTableSize>;

// ScriptLines together with whether it is a complete, checked script: a load that
// read every line, in which every line passed, with the end marker written. Only
// such a table may be written to a device. Every change through Entry() withdraws
// that status until the loader grants it again.
class TScriptTable {
 public:
  const TScriptLines& ScriptLines() const { return lines_; }
  bool IsCompleteScript() const { return complete_; }

  // Every entry back to empty cmd, zero data and empty note.
  void Empty() {
    complete_ = false;
    lines_.fill(TScript{});
  }
  // Bounds-checked: nothing ever writes beyond the table.
  TScript& Entry(std::size_t index) {
    complete_ = false;
    return lines_.at(index);
  }
  void MarkComplete() { complete_ = true; }

 private:
  TScriptLines lines_{};
  bool complete_ = false;
};

}  // namespace zek
