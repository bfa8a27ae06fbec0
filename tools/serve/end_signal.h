// The session's end by signal: SIGINT and SIGTERM (on Windows Ctrl+C, Ctrl+Break,
// the console closed, signing out, shutting down) end the session as its input's
// end does, with every request cancelled, then the process.
#pragma once

namespace zek::serve {

class Session;

// Before any other thread starts (they inherit the blocked signals on POSIX).
// Once per process; later calls do nothing.
void InstallEndSignals();
// The session a signal ends; null: none (the signal then lets go of what a
// command holds, ReleaseHeldInput, and ends the process with exit 1).
void SetSignalledSession(Session* session);

}  // namespace zek::serve
