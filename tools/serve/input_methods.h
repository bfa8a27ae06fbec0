// The session's input.* methods.
#pragma once

#include "tools/serve/session.h"

namespace zek::serve {

// false when call.method is no input method.
bool CallInputMethod(Session& session, const Call& call, const Respond& respond);

}  // namespace zek::serve
