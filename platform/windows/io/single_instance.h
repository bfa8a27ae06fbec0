// The single-instance rule of the process start.
#pragma once

#include <string_view>

#include "common/texts.h"

namespace zek::win {

enum class InstanceStart {
  kFirst,           // go on: this process owns the mutex until it ends
  kAlreadyRunning,  // end now, creating no window
};

// Creates or opens the named mutex and tries to take it without waiting. When
// another process holds it, that process's main window, if it has one yet, is
// shown (SW_SHOW: a minimised window stays minimised) and brought to the front.
// A mutex left abandoned by a process that died counts as free.
InstanceStart ClaimSingleInstance(std::string_view mutex_name = texts::kSingleInstanceMutex,
                                  std::string_view window_class = texts::kMainWindowClass);

}  // namespace zek::win
