// Whether a hidraw node can be opened for reading and writing, checked before the
// engine opens it: a node the user may not open is an error that says how to
// grant access, never a device that stays silent.
#pragma once

#include <optional>
#include <string>

namespace zek::lnx {

// Opens path read-write and closes it again: 0, or the errno of the failure.
using NodeOpenProbe = int (*)(const char* path);
int SystemNodeOpenProbe(const char* path);

// nullopt when the node opens; otherwise the cause, naming the udev rule file
// when permission is what is missing.
std::optional<std::string> NodeAccessProblem(const std::string& path,
                                             NodeOpenProbe probe = SystemNodeOpenProbe);

}  // namespace zek::lnx
