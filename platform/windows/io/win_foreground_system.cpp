#include "platform/windows/io/win_foreground_system.h"

#include <memory>
#include <utility>
#include <vector>

namespace zek::win {
namespace {

// The instance whose event hook is set; UI thread only.
WinForegroundSystem* g_watching = nullptr;

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

std::uint32_t ProcessOfWindow(HWND window) {
  DWORD pid = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &pid);
  return pid;
}

}  // namespace

WinForegroundSystem::~WinForegroundSystem() {
  Unwatch();
}

std::uint32_t WinForegroundSystem::CurrentProcessId() {
  return GetCurrentProcessId();
}

std::optional<std::uint32_t> WinForegroundSystem::IntegrityLevel(std::uint32_t pid) {
  // Limited query rights are all the token needs. A refusal at any step is left
  // to the caller, which reads it as a sign of elevation.
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return std::nullopt;
  HANDLE raw_token = nullptr;
  if (!OpenProcessToken(process.get(), TOKEN_QUERY, &raw_token)) return std::nullopt;
  const UniqueHandle token(raw_token);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenIntegrityLevel, nullptr, 0, &size);
  if (size < sizeof(TOKEN_MANDATORY_LABEL)) return std::nullopt;
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(token.get(), TokenIntegrityLevel, buffer.data(), size, &size)) {
    return std::nullopt;
  }
  const PSID sid = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
  const UCHAR count = *GetSidSubAuthorityCount(sid);
  if (count == 0) return std::nullopt;
  // The level is the SID's last sub-authority (S-1-16-level).
  return static_cast<std::uint32_t>(*GetSidSubAuthority(sid, count - 1u));
}

bool WinForegroundSystem::Watch(std::function<void(std::uint32_t)> changed) {
  if (g_watching != nullptr) return false;
  // Out of context, the events come through this thread's message loop, modal loops
  // included; our own windows are reported too, so the return to the panel is seen.
  hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnEvent, 0, 0,
                          WINEVENT_OUTOFCONTEXT);
  if (hook_ == nullptr) return false;
  changed_ = std::move(changed);
  g_watching = this;
  return true;
}

void WinForegroundSystem::Unwatch() {
  if (hook_ == nullptr) return;
  UnhookWinEvent(hook_);
  hook_ = nullptr;
  changed_ = nullptr;
  if (g_watching == this) g_watching = nullptr;
}

std::uint32_t WinForegroundSystem::ForegroundProcessId() {
  return ProcessOfWindow(GetForegroundWindow());
}

void CALLBACK WinForegroundSystem::OnEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG, LONG,
                                           DWORD, DWORD) {
  WinForegroundSystem* self = g_watching;
  if (self == nullptr || hook != self->hook_ || event != EVENT_SYSTEM_FOREGROUND) return;
  // Never let an exception cross into the system's callback.
  try {
    if (self->changed_) self->changed_(ProcessOfWindow(window));
  } catch (...) {
  }
}

}  // namespace zek::win
