// The one integer syntax of zek-tool's arguments:
//   [+|-] then decimal digits, or [+|-] 0x (0X) then hexadecimal digits
// and nothing else: no blanks, no second sign, no empty digit run.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zek {

// The value when text has that syntax and lies within [low, high]; nullopt
// otherwise, overflow included.
std::optional<std::int32_t> ParseToolInteger(std::string_view text, std::int32_t low,
                                             std::int32_t high);

}  // namespace zek
