#include "platform/windows/window/session_notice.h"

#include "platform/windows/system_library.h"

namespace zek::win {
namespace {

// wtsapi32.dll, bound by name from System32 only: the exe imports nothing that
// Windows 7 does not ship with user32 and kernel32, and a copy planted beside the
// exe is never loaded.
constexpr wchar_t kWtsApi[] = L"wtsapi32.dll";
// NOTIFY_FOR_THIS_SESSION: the changes of the session the panel runs in.
constexpr DWORD kNotifyForThisSession = 0;
using RegisterSessionNotification = BOOL(WINAPI*)(HWND, DWORD);
using UnregisterSessionNotification = BOOL(WINAPI*)(HWND);

// The instance whose event hook is set; UI thread only.
SessionNotice* g_watching = nullptr;

template <class Function>
Function Bind(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

SessionNotice::SessionNotice(HWND window, std::function<void()> desktop_switched)
    : window_(window),
      wtsapi_(LoadSystemLibrary(kWtsApi)),
      desktop_switched_(std::move(desktop_switched)) {
  const auto register_notice =
      Bind<RegisterSessionNotification>(wtsapi_, "WTSRegisterSessionNotification");
  registered_ = register_notice != nullptr && register_notice(window_, kNotifyForThisSession);
  if (g_watching != nullptr) return;
  hook_ = SetWinEventHook(EVENT_SYSTEM_DESKTOPSWITCH, EVENT_SYSTEM_DESKTOPSWITCH, nullptr, OnEvent,
                          0, 0, WINEVENT_OUTOFCONTEXT);
  if (hook_ != nullptr) g_watching = this;
}

SessionNotice::~SessionNotice() {
  if (hook_ != nullptr) UnhookWinEvent(hook_);
  if (g_watching == this) g_watching = nullptr;
  const auto unregister =
      Bind<UnregisterSessionNotification>(wtsapi_, "WTSUnRegisterSessionNotification");
  if (registered_ && unregister != nullptr) unregister(window_);
  if (wtsapi_ != nullptr) FreeLibrary(wtsapi_);
}

void CALLBACK SessionNotice::OnEvent(HWINEVENTHOOK hook, DWORD event, HWND, LONG, LONG, DWORD,
                                     DWORD) {
  SessionNotice* self = g_watching;
  if (self == nullptr || hook != self->hook_ || event != EVENT_SYSTEM_DESKTOPSWITCH) return;
  // Never let an exception cross into the system's callback.
  try {
    if (self->desktop_switched_) self->desktop_switched_();
  } catch (...) {
  }
}

}  // namespace zek::win
