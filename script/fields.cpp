#include "script/fields.h"

namespace zek {
namespace {

constexpr char kComma = ',';
constexpr char kQuote = '"';
constexpr unsigned char kLastBlank = ' ';
constexpr std::uint64_t kMaxPositive = 0x7FFFFFFF;
constexpr std::uint64_t kMaxNegativeMagnitude = 0x80000000;

bool IsTrimmed(char c) {
  return static_cast<unsigned char>(c) <= kLastBlank;
}

// Blanks separate fields; NUL does not (it is only trimmed at the ends).
bool IsBlank(char c) {
  return c != '\0' && IsTrimmed(c);
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// The quoted field starting at text[i] (the opening quote); i ends behind the
// closing quote, or at the end when there is none.
std::string TakeQuotedField(std::string_view text, std::size_t& i) {
  std::string field;
  for (++i; i < text.size(); ++i) {
    if (text[i] != kQuote) {
      field += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == kQuote) {
      field += kQuote;
      ++i;
    } else {
      ++i;
      break;
    }
  }
  return field;
}

std::string TakePlainField(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && text[i] != kComma && !IsBlank(text[i])) ++i;
  return std::string(text.substr(start, i - start));
}

int DigitValue(char c, int base) {
  int value = base;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// Strips a hex prefix; returns the base of what follows.
int TakeRadixPrefix(std::string_view& digits) {
  for (std::string_view prefix : {"$", "0x", "0X", "x", "X"}) {
    if (digits.starts_with(prefix)) {
      digits.remove_prefix(prefix.size());
      return 16;
    }
  }
  return 10;
}

}  // namespace

std::string_view TrimScriptText(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsTrimmed(text[first])) ++first;
  while (last > first && IsTrimmed(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::vector<std::string> SplitScriptFields(std::string_view instruction) {
  std::vector<std::string> fields;
  std::size_t i = SkipBlanks(instruction, 0);
  while (i < instruction.size()) {
    fields.push_back(instruction[i] == kQuote ? TakeQuotedField(instruction, i)
                                              : TakePlainField(instruction, i));
    i = SkipBlanks(instruction, i);
    if (i < instruction.size() && instruction[i] == kComma) {
      if (i + 1 == instruction.size()) fields.emplace_back();
      i = SkipBlanks(instruction, i + 1);
    }
  }
  return fields;
}

std::optional<std::int32_t> ParseScriptInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const int base = TakeRadixPrefix(text);
  if (text.empty()) return std::nullopt;
  const std::uint64_t limit = negative ? kMaxNegativeMagnitude : kMaxPositive;
  std::uint64_t magnitude = 0;
  for (char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(value);
}

}  // namespace zek
