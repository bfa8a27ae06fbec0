#include "tools/serve/end_signal.h"

#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include "tools/held_input.h"
#include "tools/serve/session.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <csignal>
#endif

namespace zek::serve {
namespace {

std::mutex& SessionMutex() {
  static auto* const mutex = new std::mutex;  // never destroyed: a signal may come late
  return *mutex;
}
Session* g_session = nullptr;

// Ends the session (releases sent) and gives the exit code; without a session,
// lets go of what the running command holds (as the console's end does on
// Windows) and ends as a command stopped before its end: exit 1.
int EndSignalled() {
  std::lock_guard lock(SessionMutex());
  try {
    if (g_session == nullptr) {
      static_cast<void>(ReleaseHeldInput(kReleaseLimit));
      return 1;
    }
    return g_session->End(true) ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

#ifndef _WIN32
pthread_t g_signal_waiter{};

// pthread_kill is async-signal-safe; the waiter blocks the signal and takes it
// with sigwait.
void ForwardToWaiter(int signal) {
  pthread_kill(g_signal_waiter, signal);
}
#endif

#ifdef _WIN32
BOOL WINAPI OnConsoleEnd(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      ExitProcess(static_cast<UINT>(EndSignalled()));
    default:
      return FALSE;
  }
}
#endif

}  // namespace

void InstallEndSignals() {
  static std::once_flag installed;
  std::call_once(installed, [] {
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleEnd, TRUE);
#else
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread waiter([set] {
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    std::_Exit(EndSignalled());
  });
  g_signal_waiter = waiter.native_handle();
  waiter.detach();
  // A thread started before the mask was set (a runtime's own, as a sanitizer's)
  // may still take the signal: its handler passes it on to the waiter.
  struct sigaction forward {};
  forward.sa_handler = ForwardToWaiter;
  sigemptyset(&forward.sa_mask);
  sigaction(SIGINT, &forward, nullptr);
  sigaction(SIGTERM, &forward, nullptr);
#endif
  });
}

void SetSignalledSession(Session* session) {
  std::lock_guard lock(SessionMutex());
  g_session = session;
}

}  // namespace zek::serve
