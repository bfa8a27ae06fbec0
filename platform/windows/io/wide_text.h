// Win32 W functions take UTF-16 as wchar_t; the panel's texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "common/utf.h"

namespace zek::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wchar_t is a UTF-16 code unit");

inline std::wstring WideText(std::string_view utf8) {
  const std::u16string utf16 = Utf8ToUtf16(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

}  // namespace zek::win
