#include "common/utf.h"

namespace zek {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;

bool IsContinuation(std::uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// Decodes one code point at bytes[i]; returns the bytes consumed and sets cp, or
// consumes the maximal ill-formed subpart and sets cp to U+FFFD.
std::size_t DecodeOne(std::span<const std::uint8_t> bytes, std::size_t i, char32_t& cp) {
  const std::uint8_t lead = bytes[i];
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  std::size_t length = 0;
  std::uint8_t second_low = 0x80, second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    cp = kReplacementCharacter;
    return 1;
  }
  std::size_t used = 1;
  for (; used < length; ++used) {
    if (i + used >= bytes.size()) break;
    const std::uint8_t b = bytes[i + used];
    const bool ok = used == 1 ? (b >= second_low && b <= second_high) : IsContinuation(b);
    if (!ok) break;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (used < length) cp = kReplacementCharacter;
  return used;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > kMaxCodePoint || (cp >= kSurrogateFirst && cp <= kSurrogateLast)) {
    cp = kReplacementCharacter;
  }
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string SanitizeUtf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    i += DecodeOne(bytes, i, cp);
    AppendUtf8(out, cp);
  }
  return out;
}

std::string SanitizeUtf8(std::string_view bytes) {
  return SanitizeUtf8(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= kSurrogateFirst && unit < kLowSurrogateFirst && i + 1 < text.size() &&
        text[i + 1] >= kLowSurrogateFirst && text[i + 1] <= kSurrogateLast) {
      unit = 0x10000 + ((unit - kSurrogateFirst) << 10) + (text[i + 1] - kLowSurrogateFirst);
      ++i;
    }
    AppendUtf8(out, unit);  // a lone surrogate becomes U+FFFD there
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    i += DecodeOne(bytes, i, cp);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(kSurrogateFirst + (cp >> 10));
      out += static_cast<char16_t>(kLowSurrogateFirst + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

}  // namespace zek
