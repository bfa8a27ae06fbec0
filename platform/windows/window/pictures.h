// The device tree's nine pictures and the application icon, drawn with GDI when the
// window starts from the description in picture_layers.cpp; no image files.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "platform/windows/window/picture_layers.h"

namespace zek::win {

inline constexpr int kTreePictureSize = 32;  // at 96 DPI
// After the nine: a picture of background only, for a node that has none yet. A
// tree node's index must name a picture of the list; -1 would be I_IMAGECALLBACK.
inline constexpr int kTreeBlankPicture = kTreePictureCount;

// The nine pictures and the blank one, `size` pixels square, in tree image-index
// order. The caller destroys the list.
HIMAGELIST CreateTreeImageList(int size);

// The application icon, `size` pixels square. The caller destroys it.
HICON CreateAppIcon(int size);

}  // namespace zek::win
