// Texts of windows in UTF-8, on top of the layer's UTF-16 conversions.
#pragma once

#include <windows.h>

#include <string>

#include "platform/windows/wide_text.h"

namespace zek::win {

// The text of a window, UTF-8.
std::string WindowTextUtf8(HWND hwnd);

}  // namespace zek::win
