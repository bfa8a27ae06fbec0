// The primary screen's size, which touch mode maps the pointer onto.
#pragma once

#include "direct/forwarding_env.h"

namespace zek::win {

// SM_CXSCREEN × SM_CYSCREEN, in pixels.
TScreenSize PrimaryScreenSize();

}  // namespace zek::win
