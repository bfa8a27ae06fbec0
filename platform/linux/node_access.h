// Whether a hidraw node can be opened for reading and writing, checked before the
// engine opens it: a node the user may not open is an error that says how to
// grant access, never a device that stays silent.
#pragma once

#include <optional>
#include <string>

#include "core/device_backend.h"

namespace zek::lnx {

// Where the udev rule is installed: by the package (and cmake --install), and by
// hand. The first that exists is the one udev uses.
inline constexpr const char* kPackagedRulePath = "/lib/udev/rules.d/70-zek.rules";
inline constexpr const char* kLocalRulePath = "/etc/udev/rules.d/70-zek.rules";
// The group the rule gives the nodes to, for users outside the active local session.
inline constexpr const char* kRuleGroup = "plugdev";

// Opens path read-write and closes it again: 0, or the errno of the failure.
using NodeOpenProbe = int (*)(const char* path);
int SystemNodeOpenProbe(const char* path);

// What decides why permission is missing.
struct PermissionFacts {
  std::string installedRule;     // the rule file in use; empty when none is installed
  bool nodeInRuleGroup = false;  // the node belongs to the rule's group, which may read and write
  bool userInRuleGroup = false;  // this process is a member of that group
};
using PermissionInspect = PermissionFacts (*)(const char* node);
PermissionFacts SystemPermissionInspect(const char* node);

// nullopt when the node opens; otherwise the cause. When permission is what is
// missing it names the rule file and the likely reason: the rule is not
// installed, the device was plugged in before it was, or this login is neither
// the active local session (what uaccess serves) nor in the rule's group.
std::optional<std::string> NodeAccessProblem(const std::string& path,
                                             NodeOpenProbe probe = SystemNodeOpenProbe,
                                             PermissionInspect inspect = SystemPermissionInspect);
// The same, marked as a permission problem when the open failed with EACCES or
// EPERM: zek-tool's exit code for it differs from that of a failing device.
std::optional<AccessProblem> CheckNodeAccess(const std::string& path,
                                             NodeOpenProbe probe = SystemNodeOpenProbe,
                                             PermissionInspect inspect = SystemPermissionInspect);

}  // namespace zek::lnx
