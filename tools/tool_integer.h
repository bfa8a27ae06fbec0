// The integers of zek-tool's arguments are written as in a script: an optional
// "+" or "-", then decimal digits, or hex digits after "$", "0x", "0X", "x" or
// "X" (script/fields.h owns the rule); nothing else: no blanks, no second sign.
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
