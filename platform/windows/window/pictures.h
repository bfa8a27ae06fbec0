// The device tree's nine pictures and the application icon, drawn with GDI when the
// window starts from the description in picture_layers.cpp; no image files.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "platform/windows/window/picture_layers.h"

namespace zek::win {

inline constexpr int kTreePictureSize = 32;  // at 96 DPI

// The nine pictures, `size` pixels square, in tree image-index order. The caller
// destroys the list.
HIMAGELIST CreateTreeImageList(int size);

// The application icon, `size` pixels square. The caller destroys it.
HICON CreateAppIcon(int size);

}  // namespace zek::win
