// zek-tool.exe's console control handler. Ctrl+C, Ctrl+Break, the console window
// closed, signing out and shutting down all end the process once the handlers
// have run; this one first lets go of every key and button the tool's commands
// hold on any device (ReleaseHeldInput, within kReleaseLimit).
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace zek {

// Releases, then returns FALSE so that the system's own handler ends the process
// as before. Never lets an exception out.
BOOL WINAPI ReleaseInputOnConsoleEnd(DWORD event);

// Installs the handler for this process; false when the system refused it.
bool InstallConsoleRelease();

}  // namespace zek
#endif
