#include "platform/windows/io/thread_priority.h"

#include <windows.h>

namespace zek::win {

void RaiseToTimeCritical() {
  ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
}

}  // namespace zek::win
