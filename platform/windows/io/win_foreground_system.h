// The foreground system over the desktop: the foreground-change notice is an
// out-of-context WinEvent hook (EVENT_SYSTEM_FOREGROUND), delivered through the
// message loop of the thread that set it, so on the UI thread; the integrity level
// is read from the process's token.
#pragma once

#include <windows.h>

#include "direct/foreground_system.h"

namespace zek::win {

class WinForegroundSystem final : public ForegroundSystem {
 public:
  WinForegroundSystem() = default;
  // Removes the event hook when it is set.
  ~WinForegroundSystem() override;
  WinForegroundSystem(const WinForegroundSystem&) = delete;
  WinForegroundSystem& operator=(const WinForegroundSystem&) = delete;

  std::uint32_t CurrentProcessId() override;
  std::optional<std::uint32_t> IntegrityLevel(std::uint32_t pid) override;
  // One instance watches at a time (the event procedure reaches it through a
  // module-level reference); false for a second one, or when the system refuses.
  bool Watch(std::function<void(std::uint32_t pid)> changed) override;
  void Unwatch() override;
  std::uint32_t ForegroundProcessId() override;

  // The event hook while watching; null otherwise.
  HWINEVENTHOOK EventHook() const { return hook_; }

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                               LONG child, DWORD thread, DWORD time);

  HWINEVENTHOOK hook_ = nullptr;
  std::function<void(std::uint32_t)> changed_;
};

}  // namespace zek::win
