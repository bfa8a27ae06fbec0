// sim.hosts: what each virtual host of the simulated devices holds, so that a
// client checks the effect of its requests.
#pragma once

#include "tools/serve/session.h"

namespace zek::serve {

// The response to a sim.hosts call (its result or its error).
Json SimHosts(Session& session, const Call& call);

}  // namespace zek::serve
