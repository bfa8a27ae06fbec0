// The pieces of one script line: trimming, fields and integer arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zek {

// Without the leading and trailing characters of codes 0 … 32.
std::string_view TrimScriptText(std::string_view text);

// The fields of a trimmed instruction part. Commas and runs of characters of codes
// 1 … 32 separate fields, blanks around a comma belonging to the separator; two
// commas with nothing between them give an empty field, and a comma at the end a
// trailing empty one. A field that begins with a double quote runs to the closing
// quote (or, unterminated, to the end) and may hold commas and blanks; a doubled
// quote inside it stands for one. Text right after a closing quote starts a new field.
std::vector<std::string> SplitScriptFields(std::string_view instruction);

// An argument: optional "+" or "-", then decimal digits, or hex digits after "$",
// "0x", "0X", "x" or "X"; the value must fit 32 bits signed. nullopt for anything
// else, the empty text included.
std::optional<std::int32_t> ParseScriptInteger(std::string_view text);

}  // namespace zek
