// What zek-tool says when no device is attached: what it looked for and what an
// operator can check, so that a batch file's log tells the next step.
#pragma once

#include <iosfwd>

namespace zek {

// Prints the lines, each "zek-tool: ..."; returns kToolNoDevice.
int NoDeviceFound(std::ostream& err);

}  // namespace zek
