#include "ui/settings_input.h"

#include <charconv>

namespace zek {
namespace {

constexpr unsigned char kLastBlank = 32;
constexpr std::size_t kPasskeyDigits = 6;

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= kLastBlank;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::int32_t> ParseDecimalInt32(std::string_view text) {
  // from_chars takes a "-" but no "+".
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

std::string PasskeyDigits(std::int32_t passkey) {
  std::string digits = std::to_string(passkey);
  if (digits.size() < kPasskeyDigits) digits.insert(0, kPasskeyDigits - digits.size(), '0');
  return digits;
}

}  // namespace zek
