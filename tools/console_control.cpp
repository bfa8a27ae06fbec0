#include "tools/console_control.h"

#include "tools/held_input.h"

namespace zek {

BOOL WINAPI ReleaseInputOnConsoleEnd(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      try {
        static_cast<void>(ReleaseHeldInput(kReleaseLimit));
      } catch (...) {
        // The process ends all the same; what could be released was.
      }
      break;
    default:
      break;
  }
  return FALSE;
}

bool InstallConsoleRelease() {
  return SetConsoleCtrlHandler(ReleaseInputOnConsoleEnd, TRUE) != FALSE;
}

}  // namespace zek
