#include "direct/foreground_system.h"

namespace zek {

bool ForegroundBlindsHooks(ProcessQuery& query, std::uint32_t pid) {
  const std::uint32_t own_pid = query.CurrentProcessId();
  if (pid == 0 || pid == own_pid) return false;
  const std::optional<std::uint32_t> theirs = query.IntegrityLevel(pid);
  // An elevated process keeps a normal one from its token: the refusal is the sign.
  if (!theirs) return true;
  const std::optional<std::uint32_t> ours = query.IntegrityLevel(own_pid);
  return ours && *theirs > *ours;
}

}  // namespace zek
