// The notices that Windows took the keyboard away from the panel's hooks: the
// session's changes (lock, unlock, switch, remote connect and disconnect), which
// WTSRegisterSessionNotification has the system send to the window as
// WM_WTSSESSION_CHANGE, and a switch of the input desktop (the secure desktop of
// Ctrl+Alt+Del or a UAC prompt), which an out-of-context WinEvent hook reports
// through the message loop of the thread that set it.
//
// UI thread only.
#pragma once

#include <windows.h>

#include <functional>

namespace zek::win {

class SessionNotice {
 public:
  // Registers `window` for the session's changes and watches the desktop switches;
  // `desktop_switched` runs on this thread for each. Either may be refused (an old
  // Windows without the session service, a second notice): the other stays.
  SessionNotice(HWND window, std::function<void()> desktop_switched);
  ~SessionNotice();
  SessionNotice(const SessionNotice&) = delete;
  SessionNotice& operator=(const SessionNotice&) = delete;

  bool SessionRegistered() const { return registered_; }
  bool DesktopWatched() const { return hook_ != nullptr; }

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                               LONG child, DWORD thread, DWORD time);

  HWND window_;
  HMODULE wtsapi_ = nullptr;
  bool registered_ = false;
  HWINEVENTHOOK hook_ = nullptr;
  std::function<void()> desktop_switched_;
};

}  // namespace zek::win
