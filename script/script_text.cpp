#include "script/script_text.h"

#include <algorithm>
#include <array>

#include "common/utf.h"

namespace zek {
namespace {

constexpr std::array<std::uint8_t, 3> kUtf8Bom = {0xEF, 0xBB, 0xBF};
constexpr std::array<std::uint8_t, 2> kUtf16LeBom = {0xFF, 0xFE};
constexpr std::array<std::uint8_t, 2> kUtf16BeBom = {0xFE, 0xFF};

template <std::size_t N>
bool StartsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& prefix) {
  return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

std::string DecodeUtf16(std::span<const std::uint8_t> bytes, bool big_endian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint8_t first = bytes[i];
    const std::uint8_t second = bytes[i + 1];
    units += static_cast<char16_t>(big_endian ? (first << 8 | second) : (second << 8 | first));
  }
  return Utf16ToUtf8(units);
}

}  // namespace

std::string DecodeScriptText(std::span<const std::uint8_t> file_bytes) {
  if (StartsWith(file_bytes, kUtf8Bom)) return SanitizeUtf8(file_bytes.subspan(kUtf8Bom.size()));
  if (StartsWith(file_bytes, kUtf16LeBom)) {
    return DecodeUtf16(file_bytes.subspan(kUtf16LeBom.size()), false);
  }
  if (StartsWith(file_bytes, kUtf16BeBom)) {
    return DecodeUtf16(file_bytes.subspan(kUtf16BeBom.size()), true);
  }
  return SanitizeUtf8(file_bytes);
}

std::vector<std::string_view> SplitScriptLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace zek
