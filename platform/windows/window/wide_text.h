// UTF-8 (the panel's texts) to and from UTF-16 (what Win32 takes), at the edge of
// the window layer.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zek::win {

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The text of a window, UTF-8.
std::string WindowTextUtf8(HWND hwnd);

}  // namespace zek::win
