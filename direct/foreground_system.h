// What direct control needs to know about the foreground window: the system's
// notice of each foreground change and a query of a process's integrity level.
// Windows keeps input aimed at a program of higher integrity (one running as
// administrator) from the low-level hooks of a program that is not.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace zek {

// Mandatory integrity levels (the last sub-authority of a token's integrity SID).
inline constexpr std::uint32_t kIntegrityLow = 0x1000;
inline constexpr std::uint32_t kIntegrityMedium = 0x2000;
inline constexpr std::uint32_t kIntegrityHigh = 0x3000;
inline constexpr std::uint32_t kIntegritySystem = 0x4000;

// What the check needs to know about processes.
class ProcessQuery {
 public:
  virtual ~ProcessQuery() = default;
  virtual std::uint32_t CurrentProcessId() = 0;
  // The integrity level of process pid; nullopt when the system refuses to open
  // the process or its token for query (as it does for an elevated one).
  virtual std::optional<std::uint32_t> IntegrityLevel(std::uint32_t pid) = 0;
};

// The system's foreground-change notice, and the process query.
class ForegroundSystem : public ProcessQuery {
 public:
  // Reports each foreground change: changed(the process of the new foreground
  // window, 0 when there is none), on the UI thread. false when the system refused.
  virtual bool Watch(std::function<void(std::uint32_t pid)> changed) = 0;
  // Stops the reports; nothing when not watching.
  virtual void Unwatch() = 0;
  // The process of the foreground window now; 0 when there is none.
  virtual std::uint32_t ForegroundProcessId() = 0;
};

// True when input to the foreground process pid bypasses our hooks: its integrity
// is above ours, or it refuses to be queried. No window, our own process and any
// process at or below our level are fine.
bool ForegroundBlindsHooks(ProcessQuery& query, std::uint32_t pid);

}  // namespace zek
