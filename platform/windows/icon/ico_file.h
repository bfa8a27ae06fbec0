// The .ico file format: a directory of images, each a 32-bit DIB with its mask.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/windows/icon/sample_painter.h"

namespace zek::icon {

// The bytes of an .ico holding `images` in the given order (sizes 1 .. 256).
std::vector<std::uint8_t> IcoFileBytes(std::span<const Image> images);

}  // namespace zek::icon
