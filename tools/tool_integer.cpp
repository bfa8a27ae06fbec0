#include "tools/tool_integer.h"

#include <algorithm>

namespace zek {
namespace {

constexpr int kDecimalBase = 10;
constexpr int kHexBase = 16;
constexpr int kLetterDigitOffset = 10;  // 'a' and 'A' are digit 10
// Past this the value is out of every int32 range; accumulating stops growing.
constexpr std::int64_t kSaturation = std::int64_t{1} << 40;

// The digit's value in base, or -1 when it is none.
int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + kLetterDigitOffset;
  if (c >= 'A' && c <= 'F') value = c - 'A' + kLetterDigitOffset;
  return value < base ? value : -1;
}

}  // namespace

std::optional<std::int32_t> ParseToolInteger(std::string_view text, std::int32_t low,
                                             std::int32_t high) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = kDecimalBase;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = kHexBase;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    value = std::min(value * base + digit, kSaturation);
  }
  if (negative) value = -value;
  if (value < low || value > high) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace zek
