// zek-tool's hex arguments: the input is one command-line argument, given to
// "message" and to "auth" as the tool's own dispatcher hands it on, to the
// hex parser beneath them, and to the tool's integer parser.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "fuzz/fuzz_check.h"
#include "tools/tool_integer.h"
#include "tools/zek_tool.h"

namespace zek::fuzz {
namespace {

bool IsHexDigit(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

void CheckParseHex(const std::string& text) {
  const std::optional<Bytes> bytes = ParseHex(text);
  const bool hex = text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), IsHexDigit);
  Require(bytes.has_value() == hex, "ParseHex: accepts exactly an even count of hex digits");
  if (!bytes) return;
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  Require(ToHexLower(*bytes) == lower, "ParseHex: round trip through ToHexLower");
}

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// The documented syntax, checked by hand: [+|-] then decimal digits, or $, 0x, 0X,
// x or X then hex digits; the value read digit by digit, nullopt past the int32 range.
std::optional<std::int64_t> ReferenceInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  bool hex = false;
  for (std::string_view prefix : {"$", "0x", "0X", "x", "X"}) {
    if (!hex && text.starts_with(prefix)) {
      hex = true;
      text.remove_prefix(prefix.size());
    }
  }
  if (text.empty()) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), hex ? IsHexDigit : IsDecimalDigit)) {
    return std::nullopt;
  }
  constexpr std::int64_t kBeyondInt32 = std::int64_t{1} << 32;
  constexpr int kDecimalBase = 10;
  constexpr int kHexBase = 16;
  constexpr int kLetterDigit = 10;  // 'a' is digit 10
  std::int64_t value = 0;
  for (char c : text) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) != 0
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + kLetterDigit;
    value = value * (hex ? kHexBase : kDecimalBase) + digit;
    if (value > kBeyondInt32) return std::nullopt;
  }
  return negative ? -value : value;
}

void CheckToolInteger(const std::string& text) {
  constexpr std::int32_t kLow = -32767;
  constexpr std::int32_t kHigh = 0xFFFF;
  const std::optional<std::int32_t> parsed = ParseToolInteger(text, kLow, kHigh);
  const std::optional<std::int64_t> reference = ReferenceInteger(text);
  const bool in_range = reference && *reference >= kLow && *reference <= kHigh;
  Require(parsed.has_value() == in_range, "ParseToolInteger: exactly the documented syntax");
  if (parsed) Require(*parsed == *reference, "ParseToolInteger: the value of the digits");
}

// The line forms that --help documents for "message" and "auth".
constexpr std::string_view kLineStarts[] = {
    "dropped: ", "ignored: code ", "status ", "slot ",  "config ", "script-written ",
    "system=",   "rand=",          "key=",    "plain=", "admit",   "refuse",
};

bool IsDocumentedLine(std::string_view line) {
  return std::any_of(std::begin(kLineStarts), std::end(kLineStarts),
                     [line](std::string_view start) { return line.starts_with(start); });
}

void CheckCommand(const char* command, const std::string& argument) {
  // After "--": an argument that looks like an option ("--help") is still the word.
  const std::vector<std::string> args = {command, "--", argument};
  std::ostringstream out, err;
  const int exit = RunZekTool(args, out, err);
  Require(exit == kToolOk || exit == kToolRefused || exit == kToolBadInput,
          "zek-tool: a documented exit code");
  Require((exit == kToolBadInput) == !err.str().empty(), "zek-tool: stderr exactly for bad input");
  Require(exit != kToolBadInput || out.str().empty(), "zek-tool: nothing printed for bad input");
  Require(exit == kToolBadInput || (!out.str().empty() && out.str().back() == '\n'),
          "zek-tool: whole lines printed");
  // A device's text inside a line must not make lines of its own.
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    Require(IsDocumentedLine(line), "zek-tool: every line a documented one");
  }
}

}  // namespace
}  // namespace zek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string argument(reinterpret_cast<const char*>(bytes), size);
  zek::fuzz::CheckParseHex(argument);
  zek::fuzz::CheckToolInteger(argument);
  zek::fuzz::CheckCommand("message", argument);
  zek::fuzz::CheckCommand("auth", argument);
  return 0;
}
