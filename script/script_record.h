// One instruction as the device stores it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "script/script_table.h"

namespace zek {

inline constexpr std::size_t kScriptRecordSize = 8;
using TScriptRecord = std::array<std::uint8_t, kScriptRecordSize>;

// The record of an entry whose cmd is a keyword; nullopt for any other entry
// (blank, comment and failed lines give no record).
std::optional<TScriptRecord> EncodeScriptRecord(const TScript& entry);

}  // namespace zek
