// The CmdWriteScript frames of a script write and of the restore-default request.
// The caller sends them, in order, to one device.
#pragma once

#include <vector>

#include "protocol/frame.h"
#include "script/script_table.h"

namespace zek {

inline constexpr std::size_t kRecordsPerScriptFrame = 7;

// Every frame of writing the table: full frames of seven records, then one final
// frame with the rest (possibly none). No frame at all for a table that is not a
// complete, checked script: writing one would send a script with lines missing.
std::vector<TFrame> BuildScriptFrames(const TScriptTable& table);

// The walk behind BuildScriptFrames, without the completeness test: records up to
// and including the first "end" entry, and never past the table's last entry.
std::vector<TFrame> WalkScriptFrames(const TScriptLines& lines);

// Frame index 0 without a record: 00 45 01 00 44.
TFrame BuildRestoreDefaultScriptFrame();

}  // namespace zek
