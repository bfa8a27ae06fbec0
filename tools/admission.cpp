#include "tools/admission.h"

#include <algorithm>

#include "core/senders.h"

namespace zek {

bool AwaitAdmission(ToolEngine& tool, const std::vector<std::shared_ptr<TDevPara>>& entries,
                    const std::function<bool()>& decided, ToolLoop::Clock::time_point deadline) {
  while (!tool.Loop().RunUntil(decided,
                               std::min(deadline, ToolLoop::Clock::now() + kAuthRetryInterval))) {
    if (ToolLoop::Clock::now() >= deadline) return false;
    for (const std::shared_ptr<TDevPara>& entry : entries) {
      if (tool.Engine().IndexOf(entry.get()) >= 0 && !entry->admitted) CmdQueryAuth(entry.get());
    }
  }
  return true;
}

}  // namespace zek
