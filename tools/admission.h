// The admission wait every device command shares: the engine has asked each
// device to authenticate; until each is decided the question is asked again at
// the panel's poll interval, as the panel's poll would.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/dev_para.h"
#include "tools/tool_engine.h"

namespace zek {

inline constexpr std::chrono::milliseconds kAuthRetryInterval{1000};

// Runs the loop until decided() holds (true) or deadline passes (false); each
// entry still in the table and not admitted is asked again every interval.
bool AwaitAdmission(ToolEngine& tool, const std::vector<std::shared_ptr<TDevPara>>& entries,
                    const std::function<bool()>& decided, ToolLoop::Clock::time_point deadline);

}  // namespace zek
