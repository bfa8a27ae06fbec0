// UTF-8 / UTF-16 conversions. Texts inside the panel are UTF-8 std::string;
// the platform layer converts at its edge.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zek {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Bytes as UTF-8, every ill-formed sequence replaced by U+FFFD (one per maximal
// ill-formed subpart, as the Unicode standard recommends).
std::string SanitizeUtf8(std::span<const std::uint8_t> bytes);
std::string SanitizeUtf8(std::string_view bytes);

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// The input is taken as sanitised UTF-8; ill-formed bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace zek
