// Reading what the operator typed into a settings dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zek {

// Without leading and trailing spaces and control characters (codes 0 … 32).
std::string_view TrimBlanks(std::string_view text);

// A 32-bit signed decimal integer: an optional "+" or "-", then decimal digits,
// nothing else; nullopt for anything else, the empty text and overflow included.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text);

// The passkey as the operator will type it on the host: decimal, zeros prepended
// up to six digits.
std::string PasskeyDigits(std::int32_t passkey);

}  // namespace zek
