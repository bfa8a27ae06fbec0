// The reader threads' priority: they run at the highest thread priority so that
// a busy desktop never delays a device's reports.
#pragma once

namespace zek::win {

// Raises the calling thread to THREAD_PRIORITY_TIME_CRITICAL; a refusal is ignored.
void RaiseToTimeCritical();

}  // namespace zek::win
