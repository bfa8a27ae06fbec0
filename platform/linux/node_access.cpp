/*
 * Tells whether a hidraw node opens read-write and, when it fails with EACCES or EPERM, explains
 * why from the rule files and group membership. CheckNodeAccess runs the probe first and calls
 * inspect only on a permission failure, so the facts are gathered just when the message needs
 * them. NodeAccessProblem keeps only the text.
 */
#include "platform/linux/node_access.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zek::lnx {
namespace {

// Both bits must be set: a node with group read alone counts as not in the rule's group.
constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;

bool Exists(const char* path) {
  struct stat status {};
  return ::stat(path, &status) == 0;
}

// The effective group is checked first, because the supplementary list from getgroups need not
// contain it.
bool ProcessInGroup(gid_t group) {
  if (::getegid() == group) return true;
  // Called with zero, getgroups returns only the count. On an error, or when there are no
  // supplementary groups, the answer is false.
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int filled = ::getgroups(count, groups.data());
  if (filled <= 0) return false;
  // The second call may fill fewer entries than first counted, so only the filled part is
  // searched.
  groups.resize(static_cast<std::size_t>(filled));
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Causes are checked in order: a missing rule first, then a node the rule has not reached, then a
// user outside the group. The last message covers the case where all three facts hold.
std::string PermissionReason(const PermissionFacts& facts) {
  if (facts.installedRule.empty()) {
    return std::string("the udev rule is not installed (") + kPackagedRulePath +
           "): install it (see the README), then unplug and re-plug the device";
  }
  if (!facts.nodeInRuleGroup) {
    return "the udev rule " + facts.installedRule +
           " has not been applied to this device: unplug and re-plug it";
  }
  if (!facts.userInRuleGroup) {
    return "the udev rule " + facts.installedRule +
           " admits the active local session (not SSH, cron or another VT) and group " +
           kRuleGroup + ", which this login is not in: add the user to " + kRuleGroup +
           " and log in again";
  }
  return "the udev rule " + facts.installedRule + " is installed and this login is in group " +
         kRuleGroup + ": unplug and re-plug the device";
}

}  // namespace

int SystemNodeOpenProbe(const char* path) {
  const int fd = ::open(path, O_RDWR | O_CLOEXEC);
  // errno is taken straight from the failed open; on success the descriptor is closed again so the
  // probe holds nothing.
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

PermissionFacts SystemPermissionInspect(const char* node) {
  PermissionFacts facts;
  // The local path comes first, so a rule under /etc wins over the packaged one when both exist.
  for (const char* rule : {kLocalRulePath, kPackagedRulePath}) {
    if (Exists(rule)) {
      facts.installedRule = rule;
      break;
    }
  }
  const group* const rule_group = ::getgrnam(kRuleGroup);
  struct stat status {};
  // If the group is unknown or the node cannot be stat'ed, nodeInRuleGroup stays false and the
  // message reads as a rule not yet applied.
  if (rule_group != nullptr && ::stat(node, &status) == 0) {
    facts.nodeInRuleGroup = status.st_gid == rule_group->gr_gid &&
                            (status.st_mode & kGroupReadWrite) == kGroupReadWrite;
  }
  facts.userInRuleGroup = rule_group != nullptr && ProcessInGroup(rule_group->gr_gid);
  return facts;
}

std::optional<AccessProblem> CheckNodeAccess(const std::string& path, NodeOpenProbe probe,
                                             PermissionInspect inspect) {
  const int error = probe(path.c_str());
  if (error == 0) return std::nullopt;
  // For example, ENOENT gives permission false and a cause of "cannot open <path>: " followed by
  // strerror's text, with no rule advice.
  AccessProblem problem{"cannot open " + path + ": ", error == EACCES || error == EPERM};
  if (problem.permission) {
    problem.cause += "permission denied; " + PermissionReason(inspect(path.c_str()));
  } else {
    problem.cause += std::strerror(error);
  }
  return problem;
}

std::optional<std::string> NodeAccessProblem(const std::string& path, NodeOpenProbe probe,
                                             PermissionInspect inspect) {
  const std::optional<AccessProblem> problem = CheckNodeAccess(path, probe, inspect);
  if (!problem) return std::nullopt;
  return problem->cause;
}

}  // namespace zek::lnx
