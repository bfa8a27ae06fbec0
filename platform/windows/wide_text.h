// Win32's W functions take UTF-16 as wchar_t; the panel's texts are UTF-8. The
// conversions at the edge of the Windows layer.
#pragma once

#include <string>
#include <string_view>

#include "common/utf.h"

namespace zek::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide characters are UTF-16 units");

inline std::wstring Wide(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

inline std::string Narrow(std::wstring_view utf16) {
  return Utf16ToUtf8(std::u16string(utf16.begin(), utf16.end()));
}

}  // namespace zek::win
