#include "tools/us_layout.h"

#include <string_view>

namespace zek {
namespace {

using namespace std::string_view_literals;

// HID Keyboard page usages.
constexpr std::uint8_t kUsageA = 0x04;
constexpr std::uint8_t kUsage1 = 0x1E;  // 1 … 9 follow, then 0
constexpr std::uint8_t kUsage0 = 0x27;
constexpr std::uint8_t kUsageSpace = 0x2C;

// Keys of the main block after Space, in usage order (0x2D …), unshifted and
// shifted; usage 0x32 (Non-US #) types nothing on a US layout.
constexpr std::uint8_t kUsageMinus = 0x2D;
constexpr std::string_view kPunctuation = "-=[]\\\0;'`,./"sv;
constexpr std::string_view kShiftedPunctuation = "_+{}|\0:\"~<>?"sv;
// Shift with the digit row, 1 … 9 then 0.
constexpr std::string_view kShiftedDigits = "!@#$%^&*()";

}  // namespace

std::optional<UsKeyStroke> UsKeyStrokeOf(char c) {
  if (c >= 'a' && c <= 'z')
    return UsKeyStroke{static_cast<std::uint8_t>(kUsageA + (c - 'a')), false};
  if (c >= 'A' && c <= 'Z')
    return UsKeyStroke{static_cast<std::uint8_t>(kUsageA + (c - 'A')), true};
  if (c == '0') return UsKeyStroke{kUsage0, false};
  if (c >= '1' && c <= '9')
    return UsKeyStroke{static_cast<std::uint8_t>(kUsage1 + (c - '1')), false};
  if (c == ' ') return UsKeyStroke{kUsageSpace, false};
  if (c == '\0') return std::nullopt;
  if (const auto at = kShiftedDigits.find(c); at != std::string_view::npos) {
    return UsKeyStroke{static_cast<std::uint8_t>(kUsage1 + at), true};
  }
  if (const auto at = kPunctuation.find(c); at != std::string_view::npos) {
    return UsKeyStroke{static_cast<std::uint8_t>(kUsageMinus + at), false};
  }
  if (const auto at = kShiftedPunctuation.find(c); at != std::string_view::npos) {
    return UsKeyStroke{static_cast<std::uint8_t>(kUsageMinus + at), true};
  }
  return std::nullopt;
}

}  // namespace zek
